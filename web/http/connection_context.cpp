/*
 * Builds the handler's view of one connection: it keeps the server, the listening binding and both
 * endpoints, turning each address into text once, when the context is made.
 */
#include "web/http/connection_context.h"

namespace zelto::http {

// The binding is kept by reference, so it must outlive this context. Each address's text is
// formatted here, so its accessor returns the stored string without formatting it again.
ConnectionContext::ConnectionContext(HttpServer& server, const Binding& binding, const IpAddress& local,
                                     uint16_t local_port, const IpAddress& remote, uint16_t remote_port)
    : server_(server),
      binding_(binding),
      local_ip_(local),
      local_address_(local.ToString()),
      local_port_(local_port),
      remote_ip_(remote),
      remote_address_(remote.ToString()),
      remote_port_(remote_port) {}

}  // namespace zelto::http
