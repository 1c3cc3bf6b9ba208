// The employee app's token rule through real HTTP, over one route per
// refusal form: a token row of any age whose user exists and is not deleted
// opens them; every other token gets the route's own refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/refusals.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded\r\n";

// What a route answers a refused token: a 200 text, or the 500 page.
struct GatedRoute {
    const char* name;
    HttpAnswer (*call)(const std::string& token);
    int refused_status;
    const char* refused_body;
};

class JobsTokenRuleTest : public JobsTest {
protected:
    void SetUp() override {
        Sql(SessionTokenRowsSql({{"JL-TOK-2019", "U-BRU", "Bruno", "ZeltoWeb", "'2019-01-01'"}}));
    }
    void TearDown() override { Sql("delete from usuariosessaotoken where usuariosessaotoken_id like 'JL-%'"); }

    static const std::vector<GatedRoute>& Routes() {
        static const std::vector<GatedRoute> routes = {
            {"produto/id",
             [](const std::string& token) { return Post("/zelto/jobs/produto/id", kForm, "id=PR-COCA&token=" + token); },
             200, "Sess\xC3\xA3o expirada"},
            {"gettabelas",
             [](const std::string& token) {
                 return Post("/zelto/jobs/gettabelas", kForm, "tabela=unidademedida&token=" + token);
             },
             200, "{\"success\":0}"},
            {"mesas/lista",
             [](const std::string& token) { return Post("/zelto/jobs/mesas/lista", kForm, "token=" + token); },
             200, "<strong>Login ou senha inv\xC3\xA1lidos</strong>"},
            // The record routes fail instead: the framework's page, in its own code page.
            {"GET pessoa", [](const std::string& token) { return Get("/zelto/jobs/pessoa?token=" + token); },
             500, "<html><body><h1>500 Internal Server Error</h1><p>Exception: Token inv\xE1lido</p></body></html>"},
        };
        return routes;
    }
};

TEST_F(JobsTokenRuleTest, TokensOfAnyAgeOpenEveryRoute) {
    for (const char* token : {"TOK-ANA", "TOK-ONTEM", "JL-TOK-2019"}) {
        for (const GatedRoute& route : Routes()) {
            SCOPED_TRACE(std::string(token) + " on " + route.name);
            const HttpAnswer answer = route.call(token);
            EXPECT_EQ(answer.status, 200) << answer.body;
            EXPECT_NE(answer.body, route.refused_body);
        }
    }
}

TEST_F(JobsTokenRuleTest, TokensOfNoValidUserGetTheRoutesRefusal) {
    for (const RefusedToken& token : TokensOfNoValidUser()) {
        for (const GatedRoute& route : Routes()) {
            SCOPED_TRACE(std::string(token.why) + " on " + route.name);
            const size_t lines = env->LogLines().size();
            const HttpAnswer answer = route.call(token.token);
            EXPECT_EQ(answer.status, route.refused_status);
            EXPECT_EQ(answer.body, route.refused_body);
            // Only the failure reaches the log, as one line with its message.
            const auto log = env->LogLines();
            if (route.refused_status == 500) {
                ASSERT_EQ(log.size(), lines + 1);
                EXPECT_EQ(log.back().substr(19), " - Token inv\xE1lido");
            } else {
                EXPECT_EQ(log.size(), lines);
            }
        }
    }
}

TEST_F(JobsTokenRuleTest, RecordRoutesAnswerOnlyARequestThatTakesHtml) {
    for (const char* accept : {"application/json", ""}) {
        SCOPED_TRACE(accept);
        EXPECT_EQ(Get("/zelto/jobs/pessoa?token=TOK-ANA", accept).status, 404);
    }
    EXPECT_EQ(Get("/zelto/jobs/pessoa?token=TOK-ANA", "application/json, text/html;q=0.9").status, 200);
}

}  // namespace
}  // namespace zelto::test
