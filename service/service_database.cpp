#include "service/service_database.h"

#include <stdexcept>

namespace zelto {

// The data layer's service-wide connection is not built yet: until it is,
// the service cannot start.
void OpenServiceConnection() { throw std::runtime_error("camada de dados indisponível"); }

void CloseServiceConnection() {}

}  // namespace zelto
