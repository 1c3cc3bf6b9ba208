// The endpoint components of the web context "zelto", mounted in one place.
#pragma once

namespace zelto::web {
class TWebAppContext;
}

namespace zelto {

// Mounts the endpoint components at their prefixes, after the static-file
// component at "/", in this order:
//   TRestauranteServer "/restaurante/*", TBridgeServer "/bridge/*",
//   TCoreServer "/core/*", TPrevendaServer "/prevenda/*",
//   TSecureServer "/secure/*", TFuncionarioRestServer "/jobs/*".
void MountEndpoints(web::TWebAppContext& context);

}  // namespace zelto
