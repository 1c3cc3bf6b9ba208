#include "tests/services/jobs/jobs_test_support.h"

#include "services/jobs/server.h"
#include "util/text.h"
#include "web/app_context.h"

namespace zelto::test {

AppTestEnv* JobsTest::env = nullptr;

void JobsTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("jobs", [](web::TWebAppContext& context) { context.Add<TFuncionarioRestServer>("/jobs/*"); });
}

HttpAnswer JobsTest::Get(std::string_view path, std::string_view accept) {
    const std::string headers = accept.empty() ? std::string() : "Accept: " + std::string(accept) + "\r\n";
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

HttpAnswer JobsTest::Post(std::string_view path, std::string_view headers, std::string_view body) {
    return web::test::Fetch(env->Port(), "POST", path, headers, body);
}

void JobsTest::Sql(const std::string& sql) { env->Db().Execute(Utf8ToLatin1(sql)); }

std::string JobsTest::Scalar(const std::string& sql) { return Latin1ToUtf8(env->Db().Scalar(Utf8ToLatin1(sql))); }

}  // namespace zelto::test
