#include "tests/services/prevenda/prevenda_test_support.h"

#include "services/prevenda/server.h"
#include "util/text.h"
#include "web/app_context.h"

namespace zelto::test {

AppTestEnv* PreSaleTest::env = nullptr;

void PreSaleTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("prevenda", [](web::TWebAppContext& context) { context.Add<TPrevendaServer>("/prevenda/*"); });
}

HttpAnswer PreSaleTest::Get(std::string_view path, std::string_view accept) {
    const std::string headers = accept.empty() ? std::string() : "Accept: " + std::string(accept) + "\r\n";
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

HttpAnswer PreSaleTest::Post(std::string_view path, std::string_view headers, std::string_view body) {
    return web::test::Fetch(env->Port(), "POST", path, headers, body);
}

void PreSaleTest::Sql(const std::string& sql) { env->Db().Execute(Utf8ToLatin1(sql)); }

std::string PreSaleTest::Scalar(const std::string& sql) { return Latin1ToUtf8(env->Db().Scalar(Utf8ToLatin1(sql))); }

}  // namespace zelto::test
