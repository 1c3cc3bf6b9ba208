#include "service/endpoint_mounts.h"

#include "services/bridge/server.h"
#include "services/core/server.h"
#include "services/jobs/server.h"
#include "services/prevenda/server.h"
#include "services/restaurante/server.h"
#include "services/secure/server.h"
#include "web/app_context.h"

namespace zelto {

// THE place where each endpoint class is mounted. Keep the order below: it is
// the order of the context's component list. Each endpoint, when it is built,
// adds its include above and replaces its comment line by its mount, e.g.
//   context.Add<TCoreServer>("/core/*");
void MountEndpoints(web::TWebAppContext& context) {
    context.Add<TRestauranteServer>("/restaurante/*");
    context.Add<TBridgeServer>("/bridge/*");
    context.Add<TCoreServer>("/core/*");
    context.Add<TPrevendaServer>("/prevenda/*");
    context.Add<TSecureServer>("/secure/*");
    context.Add<TFuncionarioRestServer>("/jobs/*");
}

}  // namespace zelto
