// The manager app's gate: GET passes, other methods carry a token of today or
// log in with their headers, whatever the path; every answer carries the
// component's two headers ahead of the context's CORS headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/json/json_status.h"
#include "tests/services/secure/manager_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using nlohmann::json;

// A privileged user whose only token was written yesterday, for the GET route
// that the gate does not test.
constexpr const char* kRows = R"SQL(
insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, flagprivilegiado, flagexcluido) values
 ('J1G-U1', 'P-ANA', 'E1', 'Gerente J1', 'gerentej1', 'S3nh@J1g', '1', '0');
)SQL";

// SetUp calls TearDown first, so rows left by an interrupted run do not clash with the inserts. It
// then adds the privileged user J1G-U1 and a token for that user dated yesterday.
class ManagerGateTest : public ManagerAppTest {
protected:
    void SetUp() override {
        TearDown();
        Sql(kRows);
        // The token J1G-TOK-ONTEM is dated curdate() minus one day; the gate refuses it, yet the
        // monitor GET route below accepts it.
        Sql(SessionTokenRowsSql(
            {{"J1G-TOK-ONTEM", "J1G-U1", "Gerente J1", "ZeltoWebToken", "curdate() - interval 1 day"}}));
    }
    // Tokens are deleted before their user.
    void TearDown() override {
        Sql("delete from usuariosessaotoken where usuario_id like 'J1G-%'");
        Sql("delete from usuario where usuario_id like 'J1G-%'");
    }
};

// The expected body of a gate refusal, so each case compares the whole body and not just a flag.
std::string Refusal(const char* message) { return JsonResultMessage2(false, message); }

// Every refusal is still status 200, and the reason is carried only in the JSON body.
TEST_F(ManagerGateTest, RequestsOtherThanGetAreAnsweredByTheGateUnlessTheyCarryATokenOfToday) {
    struct Case {
        const char* method;
        const char* path;
        const char* headers;
        std::string body;
    };
    // An empty auth-token counts as not given. Yesterday's token, the TOK-DEL token and an unknown
    // token are all refused alike. A login with an empty password, or a password alone, falls back
    // to the missing-token reply. A wrong password fails the login even on an unknown path,
    // because the gate answers before any routing.
    const std::vector<Case> cases = {
        {"POST", "actions", "", Refusal("Token não informado")},
        {"POST", "actions", "auth-token: \r\n", Refusal("Token não informado")},
        {"POST", "actions", "auth-token: TOK-ONTEM\r\n", Refusal("Token inválido")},
        {"POST", "actions", "auth-token: TOK-DEL\r\n", Refusal("Token inválido")},
        {"POST", "actions", "auth-token: NAO-EXISTE\r\n", Refusal("Token inválido")},
        // A token wins over login headers, a wrong one included.
        {"POST", "actions", "auth-token: TOK-ONTEM\r\nauth-user: ana\r\nauth-pass: segredo\r\n",
         Refusal("Token inválido")},
        {"POST", "actions", "auth-user: ana\r\nauth-pass: \r\n", Refusal("Token não informado")},
        {"POST", "actions", "auth-pass: segredo\r\n", Refusal("Token não informado")},
        {"POST", "actions", "auth-user: ana\r\nauth-pass: errada\r\n", Refusal("Login ou senha inválidos")},
        {"POST", "nao/existe", "auth-user: ana\r\nauth-pass: errada\r\n", Refusal("Login ou senha inválidos")},
        // A browser's preflight carries no token.
        {"OPTIONS", "actions", "Origin: http://app.example\r\n", Refusal("Token não informado")},
        {"PUT", "nao/existe", "", Refusal("Token não informado")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " [" + c.headers + "]");
        // Fetch takes any method, which is needed for OPTIONS and PUT.
        const auto answer = web::test::Fetch(env->Port(), c.method, std::string("/zelto/secure/") + c.path, c.headers);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.body);
    }
}

TEST_F(ManagerGateTest, LoginHeadersLogInOnAnyPathWithoutRunningTheRoute) {
    // The last path is a confirm action. The check at the end sees its liberacaoremota row still
    // '0', which shows that the login answered and the route never ran.
    for (const char* path : {"actions", "login", "nao/existe", "confirmaction/00000078-0000-0000-0000-000000000001"}) {
        SCOPED_TRACE(path);
        const auto answer = Post(std::string("/zelto/secure/") + path, "auth-user: ana\r\nauth-pass: segredo\r\n");
        EXPECT_EQ(answer.status, 200);
        const json reply = json::parse(answer.body);
        EXPECT_EQ(reply["success"], true);
        EXPECT_EQ(reply["data"]["login"], "ana");
        const std::string token = reply["data"]["token"];
        // The issued token belongs to U-ANA. It is deleted each round, so the four logins leave no
        // rows behind.
        EXPECT_EQ(Scalar("select usuario_id from usuariosessaotoken where usuariosessaotoken_id = '" + token + "'"),
                  "U-ANA");
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id = '" + token + "'");
    }
    EXPECT_EQ(Scalar("select flagliberado from liberacaoremota where liberacaoremota_id = "
                     "'00000078-0000-0000-0000-000000000001'"),
              "0");
}

TEST_F(ManagerGateTest, ATokenOfTodayReachesTheRoutes) {
    // Past the gate, /token answers the user's data, while /login answers an empty body.
    const auto user = Post("/zelto/secure/token", "auth-token: TOK-ANA\r\n");
    EXPECT_EQ(json::parse(user.body)["data"]["login"], "ana");
    EXPECT_EQ(Post("/zelto/secure/login", "auth-token: TOK-ANA\r\n").body, "");
    // Past the gate, an unknown path is the REST base's 404.
    EXPECT_EQ(Post("/zelto/secure/nao/existe", "auth-token: TOK-ANA\r\n").status, 404);
}

TEST_F(ManagerGateTest, GetPassesTheGateWithoutAnyTest) {
    // GET passes untested. /inicio answers only an Accept of text/html; with application/json the
    // same path is a 404.
    const auto home = Get("/zelto/secure/inicio", "Accept: text/html\r\n");
    EXPECT_EQ(home.status, 200);
    EXPECT_EQ(home.body, "SECURE SERVER");
    EXPECT_NE(home.Header("Content-Type").find("text/html"), std::string::npos);
    EXPECT_EQ(Get("/zelto/secure/inicio", "Accept: application/json\r\n").status, 404);
    EXPECT_EQ(Get("/zelto/secure/nao/existe").status, 404);

    // The monitor's GET route takes a token of any day when its user is privileged.
    const auto monitor = Get("/zelto/secure/getmonitorvendasempresas/semana", "auth-token: J1G-TOK-ONTEM\r\n");
    EXPECT_EQ(monitor.status, 200);
    EXPECT_NE(monitor.body.find("\"title\":\"Vendas da Semana\""), std::string::npos) << monitor.body;
    EXPECT_EQ(Get("/zelto/secure/getmonitorvendasempresas/hoje", "auth-token: TOK-ANA\r\n").body, "");
    EXPECT_EQ(Get("/zelto/secure/getmonitorvendasempresas/hoje").body, "");
}

TEST_F(ManagerGateTest, EveryAnswerCarriesTheAppHeadersAheadOfTheContextsCorsHeaders) {
    // Covers a gate refusal, a preflight, a route's answer, a GET page and a 404, so that every
    // kind of answer is checked.
    const std::vector<web::test::HttpAnswer> answers = {
        Post("/zelto/secure/actions", ""),
        web::test::Fetch(env->Port(), "OPTIONS", "/zelto/secure/actions", "Origin: http://app.example\r\n"),
        Post("/zelto/secure/token", "auth-token: TOK-ANA\r\n"),
        Get("/zelto/secure/inicio", "Accept: text/html\r\n"),
        Get("/zelto/secure/nao/existe"),
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.status_line + " " + answer.body.substr(0, 60));
        // Allow-Headers appears twice. Position is checked by first occurrence: the app's
        // Allow-Headers and Max-Age (86400 seconds) must come before the context's Allow-Origin.
        EXPECT_EQ(answer.HeaderCount("Access-Control-Allow-Headers"), 2u);
        EXPECT_EQ(answer.Header("Access-Control-Allow-Headers"), "auth-token, auth-user, auth-pass, auth-imei");
        EXPECT_EQ(answer.Header("Access-Control-Max-Age"), "86400");
        const auto names = answer.HeaderNames();
        const auto first_app = std::find(names.begin(), names.end(), "Access-Control-Allow-Headers");
        const auto max_age = std::find(names.begin(), names.end(), "Access-Control-Max-Age");
        const auto origin = std::find(names.begin(), names.end(), "Access-Control-Allow-Origin");
        ASSERT_NE(origin, names.end());
        EXPECT_LT(first_app, max_age);
        EXPECT_LT(max_age, origin);
    }
}

TEST_F(ManagerGateTest, NoLogLineHoldsTheLoginPassword) {
    // Both a right and a wrong password are posted; no log line may hold the header's name or
    // either value.
    Post("/zelto/secure/actions", "auth-user: gerentej1\r\nauth-pass: S3nh@J1g\r\n");
    Post("/zelto/secure/actions", "auth-user: gerentej1\r\nauth-pass: Err@d@J1g\r\n");
    for (const std::string& line : env->LogLines()) {
        EXPECT_EQ(line.find("auth-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("S3nh@J1g"), std::string::npos) << line;
        EXPECT_EQ(line.find("Err@d@J1g"), std::string::npos) << line;
    }
}

TEST_F(ManagerGateTest, AGateThatFailsAnswersTheComponentFailurePage) {
    // The token cannot be tested while the database cannot be reached.
    env->WriteConfig("[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\nBANCO=nada\r\nUSER=x\r\nSENHA=\r\n");
    const HttpAnswer answer = Post("/zelto/secure/actions", "auth-token: QUALQUER\r\n");
    // The config is restored before any assertion, so a failed check cannot leave later tests on
    // the broken database. The failure page must be a 500 HTML page naming TSecureServer.
    env->RestoreConfig();
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(answer.body.find("<title>500 Internal Error</title>"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("TSecureServer"), std::string::npos) << answer.body;
}

}  // namespace
}  // namespace zelto::test
