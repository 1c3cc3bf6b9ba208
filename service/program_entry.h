// The program entry: reads the service names, creates the service object
// (which starts the HTTP server), runs the service application, and then
// looks after the installation: removes the old companion service, reinstalls
// on request, and installs the service when it is missing (except after a
// removal with "/uninstall").
#pragma once

#include <string>

namespace zelto {

// The service's key name: SERVICENAME, replaced by NOMEWEBSERVER when that is not empty.
extern std::string WindowsServiceName;
// NOMEWEBSERVER.
extern std::string WebServerName;

// The companion service that older installations left behind.
inline constexpr const char* kGuardianServiceName = "ZeltoPDVGuardian";

// Runs the entry on the recorded command line (util/command_line.h) and returns the exit code: 0, or 1 when the service failed to start or a step
// of the entry failed (logged as "Erro: " + message).
int RunProgramEntry();

}  // namespace zelto
