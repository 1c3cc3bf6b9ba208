/*
 * Mounts TSecureServer on the binary's one shared environment and adds a GET that sends the
 * caller's header lines exactly as given, instead of the base class's single Accept line.
 */
#include "tests/services/secure/manager_test_support.h"

#include "services/secure/server.h"
#include "util/text.h"
#include "util/windows1252.h"
#include "web/app_context.h"

namespace zelto::test {

void ManagerAppTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("secure", [](web::TWebAppContext& context) { context.Add<TSecureServer>("/secure/*"); });
}

HttpAnswer ManagerAppTest::Get(std::string_view path, std::string_view headers) {
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

}  // namespace zelto::test
