#include "services/secure/server.h"

namespace zelto {

// Placeholder until the routes and the gate are written.
void TSecureServer::Init(const web::IWebComponentConfig& config) { TRestfulComponent::Init(config); }

void TSecureServer::Service(web::TServerContext& context, web::Request& request, web::Response& response) {
    if (AuthorizeRequest(request, response)) TRestfulComponent::Service(context, request, response);
}

bool TSecureServer::AuthorizeRequest(web::Request&, web::Response&) { return true; }

}  // namespace zelto
