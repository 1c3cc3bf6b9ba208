#include "service/endpoint_mounts.h"

#include "services/bridge/server.h"
#include "services/core/server.h"
#include "services/endpoint_kit/route_table.h"
#include "services/jobs/server.h"
#include "services/prevenda/server.h"
#include "services/restaurante/server.h"
#include "services/secure/server.h"
#include "web/app_context.h"

namespace zelto {

// THE place where each endpoint class is mounted. Keep the order below: it is
// the order of the context's component list. Each endpoint, when it is built,
// adds its include above and replaces its comment line by its mount, e.g.
//   MountEndpoint<TCoreServer>(context, "/core/*");
void MountEndpoints(web::TWebAppContext& context) {
    MountEndpoint<TRestauranteServer>(context, "/restaurante/*");
    MountEndpoint<TBridgeServer>(context, "/bridge/*");
    MountEndpoint<TCoreServer>(context, "/core/*");
    MountEndpoint<TPrevendaServer>(context, "/prevenda/*");
    MountEndpoint<TSecureServer>(context, "/secure/*");
    MountEndpoint<TFuncionarioRestServer>(context, "/jobs/*");
}

}  // namespace zelto
