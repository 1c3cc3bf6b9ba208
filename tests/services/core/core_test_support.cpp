#include "tests/services/core/core_test_support.h"

#include "services/core/server.h"
#include "util/text.h"
#include "util/windows1252.h"
#include "web/app_context.h"

namespace zelto::test {

void CoreTest::SetUpTestSuite() {
    env = &SharedAppTestEnv("core", [](web::TWebAppContext& context) { context.Add<TCoreServer>("/core/*"); });
}

HttpAnswer CoreTest::Post(std::string_view path, std::string_view form_body, std::string_view accept) {
    std::string headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    // An empty `accept` sends no Accept header.
    if (!accept.empty()) headers += "Accept: " + std::string(accept) + "\r\n";
    return AppRouteTest::Post(path, headers, form_body);
}

std::string CoreTest::GetText(std::string_view path) {
    HttpAnswer answer = Get(path);
    // EXPECT rather than ASSERT, so the body comes back even after a wrong status.
    EXPECT_EQ(answer.status, 200) << path << "\n" << answer.body;
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8") << path;
    return answer.body;
}

// Both texts run in one Sql call, so `cleanup` must end with ";" for `rows` to start a new
// statement.
void CoreTest::LoadOwnRows(const char* cleanup, const char* rows) { Sql(std::string(cleanup) + rows); }

std::vector<std::string> CoreTest::Column(const nlohmann::json& reply, const char* name, const char* key) {
    std::vector<std::string> out;
    // Each row's `key` must hold a string, or get<std::string>() throws.
    for (const nlohmann::json& row : reply["data"][name]) out.push_back(row[key].get<std::string>());
    return out;
}

}  // namespace zelto::test
