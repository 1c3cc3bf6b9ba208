#include "tests/services/secure/manager_test_support.h"

#include "services/secure/server.h"
#include "util/text.h"
#include "util/windows1252.h"
#include "web/app_context.h"

namespace zelto::test {

AppTestEnv* ManagerAppTest::env = nullptr;

void ManagerAppTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("secure", [](web::TWebAppContext& context) { context.Add<TSecureServer>("/secure/*"); });
}

HttpAnswer ManagerAppTest::Get(std::string_view path, std::string_view headers) {
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

HttpAnswer ManagerAppTest::Post(std::string_view path, std::string_view headers, std::string_view body) {
    return web::test::Fetch(env->Port(), "POST", path, headers, body);
}

void ManagerAppTest::Sql(const std::string& sql) { env->Db().Execute(Utf8ToWindows1252(sql)); }

std::string ManagerAppTest::Scalar(const std::string& sql) {
    return Windows1252ToUtf8(env->Db().Scalar(Utf8ToWindows1252(sql)));
}

}  // namespace zelto::test
