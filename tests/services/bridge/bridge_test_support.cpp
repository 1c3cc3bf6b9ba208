#include "tests/services/bridge/bridge_test_support.h"

#include "services/bridge/server.h"
#include "web/app_context.h"

namespace zelto::test {

void BridgeTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("bridge", [](web::TWebAppContext& context) { context.Add<TBridgeServer>("/bridge/*"); });
}

}  // namespace zelto::test
