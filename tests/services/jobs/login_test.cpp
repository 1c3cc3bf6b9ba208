// The employee app's login through real HTTP: the answered user, the stored
// session row behind its token, refusals that write nothing, and a failed
// session insert.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "util/cipher.h"
#include "util/command_line.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// The one body that every refused login must get, with its accent escaped.
constexpr const char* kRefused = "{\"success\":0,\"message\":\"Login ou senha inv\\u00e1lidos\"}";

// Fixture adding a person of E1 and five users. Joana has a code and an icon, and her user's
// company differs from her person's. JL-U2 stores its digest in capitals and has a null
// flagexcluido, and JL-U3 is deleted. JL-U4 and JL-U5 share login and password.
class JobsLoginTest : public JobsTest {
protected:
    void SetUp() override {
        // A person working for the first company, with a phone and no e-mail;
        // its user has a code and an icon picture.
        Sql("insert into pessoa (pessoa_id, codigo, nome, telefonecontato, colaboradorempresa_id) values"
            " ('JL-P1', 'JL0001', 'Joana Lima', '11-5555-0101', 'E1')");
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, codigo, nome, login, senha, imagem_icone,"
            " flagexcluido) values"
            " ('JL-U1', 'JL-P1', 'E2', 'JL01', 'Joana', 'joana', '" + Md5Hex("Jl0g1nS3nha", true) + "', X'FFD8', '0'),"
            " ('JL-U2', null, 'E3', null, 'Maiúsculo', 'maiusculo', '" + Md5Hex("abc") + "', null, null),"
            " ('JL-U3', null, 'E1', null, 'Excluído', 'excluido', '" + Md5Hex("abc", true) + "', null, '1'),"
            " ('JL-U4', null, 'E1', null, 'Gêmeo A', 'gemeo', '" + Md5Hex("abc", true) + "', null, '0'),"
            " ('JL-U5', null, 'E2', null, 'Gêmeo B', 'gemeo', '" + Md5Hex("abc", true) + "', null, '0')");
        // Taken after the inserts, which add no sessions, as the base for counting new session
        // rows.
        before_ = Tokens();
    }
    void TearDown() override {
        Sql("drop trigger if exists jl_falha_sessao");
        // Removes every session the logins created while keeping the demo sessions, whose ids
        // start with TOK-.
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id not like 'TOK-%'");
        Sql("delete from usuario where usuario_id like 'JL-%'");
        Sql("delete from pessoa where pessoa_id like 'JL-%'");
    }

    static std::string Tokens() { return Scalar("select count(*) from usuariosessaotoken"); }

    // Terminal is always T1. Fields go unencoded, so the quote case reaches the server as typed.
    static HttpAnswer Login(const std::string& username, const std::string& password) {
        return Post("/zelto/jobs/login", "Content-Type: application/x-www-form-urlencoded\r\n",
                    "username=" + username + "&password=" + password + "&terminal=T1");
    }

    // The stored session row of a token, its columns joined by "|".
    static std::string SessionRow(const std::string& token) {
        // datahoralogin = curdate() yields 1 only for a login time stored as today at midnight.
        // concat_ws skips nulls, so the empty field expected below means maquina is an empty
        // string.
        return Scalar("select concat_ws('|', usuario_id, aplicativo, versao, login, maquina, conn_id,"
                      " datahoralogin = curdate(), flagwebservice, flagpersistente)"
                      " from usuariosessaotoken where usuariosessaotoken_id = '" + token + "'");
    }

    std::string before_;
};

TEST_F(JobsLoginTest, AnswersTheUserOfTheStoredToken) {
    const struct {
        const char* username;
        const char* password;
        const char* user;  // the row's members after token and horalogin
        const char* stored_login;
    } cases[] = {
        // Every column filled from the user, the person and the person's company.
        {"joana", "Jl0g1nS3nha",
         R"("usuario_id":"JL-U1","pessoa_id":"JL-P1","codigo":"JL01","nome":"Joana","empresa":"Restaurante Bom Sabor",)"
         R"("email":"naoinformado@email.invalid","telefone":"11-5555-0101","login":"JL01","empresa_id":"E1",)"
         R"("imagem_id":"JL-U1")",
         "Joana"},
        // No code, no company of the person, no phone, no icon: the fallbacks.
        {"bruno", "abc",
         R"("usuario_id":"U-BRU","pessoa_id":"P-BRU","codigo":null,"nome":"Bruno","empresa":"Todas empresas",)"
         R"("email":"bruno@bomsabor.com.br","telefone":"00-1111-2222","login":"bruno","empresa_id":"E2",)"
         R"("imagem_id":"semimagem")",
         "Bruno"},
        // A digest stored in capitals still matches, as the database compares texts.
        {"maiusculo", "abc",
         R"("usuario_id":"JL-U2","pessoa_id":null,"codigo":null,"nome":"Mai\u00fasculo","empresa":"Todas empresas",)"
         R"("email":"naoinformado@email.invalid","telefone":"00-1111-2222","login":"maiusculo","empresa_id":"E3",)"
         R"("imagem_id":"semimagem")",
         "Maiúsculo"},
    };
    // The date and the T separator, matched against the start of horalogin.
    const std::string today = Scalar("select date_format(now(), '%Y-%m-%dT')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username);
        const HttpAnswer answer = Login(c.username, c.password);
        ASSERT_EQ(answer.status, 200);
        const json reply = json::parse(answer.body);
        ASSERT_EQ(reply["data"]["usuario"].size(), 1u) << answer.body;
        const json& row = reply["data"]["usuario"][0];
        const std::string token = row["token"];
        const std::string horalogin = row["horalogin"];
        EXPECT_EQ(token.size(), 36u);
        // The database's lower() must return the token unchanged, so the token has no capitals.
        EXPECT_EQ(token, Scalar("select lower('" + token + "')"));
        EXPECT_EQ(horalogin.substr(0, today.size()), today);
        // The whole body is compared, which fixes member order and the fallbacks. For Joana, the
        // answered login is her code, and the company is her person's E1 rather than her user's
        // E2.
        EXPECT_EQ(answer.body, R"({"success":1,"data":{"usuario":[{"token":")" + token + R"(","horalogin":")" +
                                   horalogin + "\"," + c.user + "}]}}");
        // Stamped with the database server's day at midnight, named by the user's name.
        EXPECT_EQ(SessionRow(token), row["usuario_id"].get<std::string>() + "|ZeltoWeb|0|" + c.stored_login +
                                         "||0|1|1|1");
        // The answered token opens the token-checked routes.
        EXPECT_EQ(Post("/zelto/jobs/gettabelas", "Content-Type: application/x-www-form-urlencoded\r\n",
                       "tabela=unidademedida&token=" + token)
                      .body.rfind("{\"success\":1,", 0),
                  0u);
    }
    // Three successful logins, three new session rows.
    EXPECT_EQ(std::stoi(Tokens()), std::stoi(before_) + 3);
}

// Each case must get the refusal with status 200, and no case may add a session row.
TEST_F(JobsLoginTest, RefusalsWriteNothing) {
    const struct {
        const char* username;
        const char* password;
        const char* why;
    } cases[] = {
        {"bruno", "abd", "wrong password"},
        {"ninguem", "abc", "unknown user"},
        {"excluido", "abc", "deleted user"},
        {"ana", "segredo", "a password stored as plain text is not a digest"},
        {"bruno", "9098b617171e5464c43a69093fed6963", "the stored digest typed as the password"},
        {"", "", "nothing typed"},
        {"bruno' or '1'='1", "abc", "quotes in the login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const HttpAnswer answer = Login(c.username, c.password);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, kRefused);
    }
    EXPECT_EQ(Tokens(), before_);
}

// Both JL-U4 and JL-U5 match, yet one row is answered and one session is stored, for the answered
// user. A second session would add a second entry to group_concat.
TEST_F(JobsLoginTest, TwoUsersWithOneLoginAndPasswordGetOneRowAndOneToken) {
    const HttpAnswer answer = Login("gemeo", "abc");
    const json reply = json::parse(answer.body);
    ASSERT_EQ(reply["data"]["usuario"].size(), 1u) << answer.body;
    const json& row = reply["data"]["usuario"][0];
    EXPECT_EQ(Scalar("select group_concat(concat(usuariosessaotoken_id, '|', usuario_id)) from usuariosessaotoken"
                     " where usuario_id in ('JL-U4', 'JL-U5')"),
              row["token"].get<std::string>() + "|" + row["usuario_id"].get<std::string>());
}

// The trigger makes every session insert fail with its own message, which must reach the 500 body.
TEST_F(JobsLoginTest, AFailedSessionInsertAnswers500AndStoresNothing) {
    Sql("create trigger jl_falha_sessao before insert on usuariosessaotoken for each row"
        " signal sqlstate '45000' set message_text = 'sessao fora do ar'");
    const HttpAnswer answer = Login("bruno", "abc");
    EXPECT_EQ(answer.status, 500);
    EXPECT_NE(answer.body.find("sessao fora do ar"), std::string::npos) << answer.body;
    EXPECT_EQ(Tokens(), before_);
    // The login's connection comes back clean: the next login works.
    Sql("drop trigger jl_falha_sessao");
    EXPECT_EQ(Login("bruno", "abc").body.rfind("{\"success\":1,", 0), 0u);
}

// With -logsql on, the logins write SQL traces under Folder()+"sql". None may hold either
// password, their digests or the answered token.
TEST_F(JobsLoginTest, SqlTracesHoldNeitherPasswordNorToken) {
    namespace fs = std::filesystem;
    // Cleared first so that only this test's traces are read.
    fs::remove_all(Folder() + "sql");
    const char* argv[] = {"jobs_tests", "-logsql"};
    // Two arguments turn SQL tracing on; the call with one argument below leaves only the program
    // name, turning it off before the files are read.
    SetCommandLine(2, argv);
    const HttpAnswer answer = Login("joana", "Jl0g1nS3nha");
    // A failed login with a second password, which must not be traced either.
    Login("joana", "Err4daJl");
    SetCommandLine(1, argv);
    const std::string token = json::parse(answer.body)["data"]["usuario"][0]["token"];
    size_t traces = 0;
    for (const auto& entry : fs::directory_iterator(Folder() + "sql")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++traces;
        for (const std::string& secret : {std::string("Jl0g1nS3nha"), std::string("Err4daJl"),
                                          Md5Hex("Jl0g1nS3nha", true), Md5Hex("Err4daJl", true), token})
            EXPECT_EQ(text.str().find(secret), std::string::npos) << entry.path() << ": " << text.str();
    }
    // At least one trace must exist, or the scan would prove nothing.
    EXPECT_GT(traces, 0u);
    fs::remove_all(Folder() + "sql");
}

}  // namespace
}  // namespace zelto::test
