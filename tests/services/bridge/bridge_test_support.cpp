#include "tests/services/bridge/bridge_test_support.h"

#include "services/bridge/server.h"
#include "util/text.h"
#include "web/app_context.h"

namespace zelto::test {

AppTestEnv* BridgeTest::env = nullptr;

void BridgeTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("bridge", [](web::TWebAppContext& context) { context.Add<TBridgeServer>("/bridge/*"); });
}

HttpAnswer BridgeTest::Get(std::string_view path, std::string_view accept) {
    const std::string headers = accept.empty() ? std::string() : "Accept: " + std::string(accept) + "\r\n";
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

HttpAnswer BridgeTest::Post(std::string_view path, std::string_view headers, std::string_view body) {
    return web::test::Fetch(env->Port(), "POST", path, headers, body);
}

void BridgeTest::Sql(const std::string& sql) { env->Db().Execute(Utf8ToLatin1(sql)); }

std::string BridgeTest::Scalar(const std::string& sql) { return Latin1ToUtf8(env->Db().Scalar(Utf8ToLatin1(sql))); }

}  // namespace zelto::test
