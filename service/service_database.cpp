/*
 * Thin wrappers that let the service open and disconnect the shared data-layer connection.
 */
#include "service/service_database.h"

#include "data/session/shared_connection.h"

namespace zelto {

void OpenServiceConnection() { OpenSharedConnection(); }

void CloseServiceConnection() { DisconnectSharedConnection(); }

}  // namespace zelto
