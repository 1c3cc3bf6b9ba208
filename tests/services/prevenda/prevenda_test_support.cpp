#include "tests/services/prevenda/prevenda_test_support.h"

#include "services/prevenda/server.h"
#include "web/app_context.h"

namespace zelto::test {

void PreSaleTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("prevenda", [](web::TWebAppContext& context) { context.Add<TPrevendaServer>("/prevenda/*"); });
}

}  // namespace zelto::test
