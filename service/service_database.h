// The service's own use of the data layer: the service-wide connection that
// the service start opens and the service stop disconnects.
#pragma once

namespace zelto {

// Creates the service-wide connection when needed and connects it with the
// settings of section DADOS of Config.ini; raises when the connect fails.
void OpenServiceConnection();
// Disconnects the service-wide connection; it stays for the rest of the process.
void CloseServiceConnection();

}  // namespace zelto
