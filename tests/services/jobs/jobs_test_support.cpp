#include "tests/services/jobs/jobs_test_support.h"

#include "services/jobs/server.h"
#include "web/app_context.h"

namespace zelto::test {

void JobsTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("jobs", [](web::TWebAppContext& context) { context.Add<TFuncionarioRestServer>("/jobs/*"); });
}

}  // namespace zelto::test
