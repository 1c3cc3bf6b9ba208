// Token checks, the user reply, the token's context and the manager-app
// login, on real SQL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/endpoint_kit/request_body.h"
#include "services/endpoint_kit/session_token.h"
#include "tests/services/support/app_test_env.h"
#include "util/cipher.h"
#include "util/command_line.h"
#include "util/text.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

// Each test starts from the reset fixture with no picture-cache folder, so which pictures get
// written is visible to each test on its own.
class SessionTokenTest : public ::testing::Test {
protected:
    // One environment serves the whole suite; it is held by a raw pointer so TearDownTestSuite can
    // delete it after the last test.
    static void SetUpTestSuite() { env = new AppTestEnv("sessiontoken"); }
    static void TearDownTestSuite() {
        delete env;
        env = nullptr;
    }
    // Resetting the fixture undoes token rows added by logins and the pessoa update made by other
    // tests. Removing the img folder means every test sees picture caching happen fresh.
    void SetUp() override {
        env->ResetFixture();
        fs::remove_all(env->Folder() + "webapps/zelto/public/img");
    }
    // The database returns Latin-1 text, so the result is converted before it is compared with the
    // UTF-8 literals in these tests.
    static std::string Scalar(const std::string& sql) { return Latin1ToUtf8(env->Db().Scalar(sql)); }
    // The count stays text: refused logins compare it as a string, and accepted logins compare it
    // through std::stoi.
    static std::string TokenCount() { return Scalar("select count(*) from usuariosessaotoken"); }

    static AppTestEnv* env;
};

AppTestEnv* SessionTokenTest::env = nullptr;

// The last case puts quote-and-or text inside the token and expects false, so the token must be
// matched as a value and not spliced into the SQL.
TEST_F(SessionTokenTest, TokenOfToday) {
    const struct {
        const char* token;
        bool today;
    } cases[] = {
        {"TOK-ANA", true},
        {"TOK-ONTEM", false},       // written yesterday
        {"TOK-DEL", false},         // its user is deleted
        {"TOK-SEMUSUARIO", false},  // its user does not exist
        {"TOK-NENHUM", false},
        {"", false},
        {"TOK-ANA' or '1'='1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(IsSessionTokenOfToday(c.token), c.today);
    }
}

// The reply names the picture by its web path, and the same call writes the cached file that the
// checks below read.
TEST_F(SessionTokenTest, UserReplyWithCachedPicture) {
    const std::string expected =
        "{\"success\":true,\"data\":{\"id\":\"U-ANA\",\"login\":\"ana\",\"token\":\"TOK-ANA\","
        "\"email\":\"ana.pessoa@bomsabor.com.br\",\"empresa_id\":\"E1\",\"image\":\"/zelto/public/img/IMG-ANA.jpg\"}}";
    EXPECT_EQ(SessionUserJson("TOK-ANA"), expected);
    std::ifstream in(ImageCachePath("IMG-ANA"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The length is given explicitly because the bytes contain a zero byte, which would cut a
    // plain C string short.
    EXPECT_EQ(bytes.str(), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\xFF\xD9", 12));
    // No temporary file stays behind the renamed picture.
    size_t files = 0;
    // Exactly one entry must remain: the cached picture, with nothing left over from writing it.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(env->Folder() + "webapps/zelto/public/img"))
        ++files;
    EXPECT_EQ(files, 1u);

    // A token from yesterday still resolves; the user's own e-mail wins.
    EXPECT_EQ(SessionUserJson("TOK-ONTEM"), ReplaceAll(expected, "TOK-ANA", "TOK-ONTEM"));
    // Bruno's reply carries an empty image, and the check after it confirms that no cache file is
    // written for IMG-VAZIA.
    EXPECT_EQ(SessionUserJson("TOK-BRU"),
              "{\"success\":true,\"data\":{\"id\":\"U-BRU\",\"login\":\"bruno\",\"token\":\"TOK-BRU\","
              "\"email\":\"bruno@usuario.com\",\"empresa_id\":\"E2\",\"image\":\"\"}}");
    EXPECT_FALSE(fs::exists(ImageCachePath("IMG-VAZIA")));
}

// A file already in the cache is served as it stands, so its contents must still be the text
// written here.
TEST_F(SessionTokenTest, CachedPictureIsNotReadAgain) {
    fs::create_directories(env->Folder() + "webapps/zelto/public/img");
    std::ofstream(ImageCachePath("IMG-ANA"), std::ios::binary) << "old picture";
    EXPECT_NE(SessionUserJson("TOK-ANA").find("\"image\":\"/zelto/public/img/IMG-ANA.jpg\""), std::string::npos);
    std::ifstream in(ImageCachePath("IMG-ANA"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "old picture");
}

// A picture id containing path segments gets an empty image in the reply, and no file may appear
// under webapps from it.
TEST_F(SessionTokenTest, PictureIdThatNamesNoCacheFile) {
    env->Db().Execute("update pessoa set imagem_id = '../../evil' where pessoa_id = 'P-ANA';"
                      "insert into imagem (imagem_id, imagem) values ('../../evil', 'bytes')");
    EXPECT_NE(SessionUserJson("TOK-ANA").find("\"image\":\"\"}"), std::string::npos);
    EXPECT_FALSE(fs::exists(env->Folder() + "webapps/evil.jpg"));
}

// An empty token, a deleted user, a missing token and a token whose user is missing all give the
// same expired-token reply.
TEST_F(SessionTokenTest, ExpiredTokenReply) {
    for (const char* token : {"TOK-DEL", "TOK-NENHUM", "TOK-SEMUSUARIO", ""}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(SessionUserJson(token), "{\"success\":false,\"message\":\"Token expirado\"}");
    }
}

// SessionContext returns an empty string when the token, the user or the joined company row is
// missing. For TOK-OBR the person still resolves while the company does not.
TEST_F(SessionTokenTest, SessionContext) {
    const struct {
        const char* token;
        const char* column;
        const char* value;
    } cases[] = {
        {"TOK-ANA", "empresa_id", "E1"},  {"TOK-ANA", "usuario_id", "U-ANA"}, {"TOK-ANA", "pessoa_id", "P-ANA"},
        {"TOK-ONTEM", "empresa_id", "E1"},                                      // no date test
        {"TOK-OBR", "empresa_id", ""},    {"TOK-OBR", "pessoa_id", "P-CAI"},    // company row missing
        {"TOK-DEL", "empresa_id", ""},    {"TOK-DEL", "usuario_id", ""},        // deleted user
        {"TOK-NENHUM", "usuario_id", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.token) + " " + c.column);
        EXPECT_EQ(SessionContext(c.token, c.column), c.value);
    }
}

TEST_F(SessionTokenTest, LoginWritesATokenRow) {
    const std::string reply = SecureLogin("ana", "segredo");
    ASSERT_EQ(reply.rfind("{\"success\":true,\"data\":{\"id\":\"U-ANA\",\"login\":\"ana\",\"token\":\"", 0), 0u)
        << reply;
    // The offset 9 is the length of "token":" and 36 is the length of the token, which the next
    // line checks holds only uppercase hex digits and hyphens.
    const std::string token = reply.substr(reply.find("\"token\":\"") + 9, 36);
    for (char c : token) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << token;
    EXPECT_EQ(reply, "{\"success\":true,\"data\":{\"id\":\"U-ANA\",\"login\":\"ana\",\"token\":\"" + token +
                         "\",\"email\":\"ana.pessoa@bomsabor.com.br\",\"empresa_id\":\"E1\","
                         "\"image\":\"/zelto/public/img/IMG-ANA.jpg\"}}");
    // concat_ws joins the columns with '|'. The brackets around maquina make an empty machine show
    // up as [], and datahoralogin = curdate() prints 1 when the row is stamped today.
    EXPECT_EQ(Scalar("select concat_ws('|', usuario_id, aplicativo, versao, login, concat('[', maquina, ']'), conn_id,"
                     " datahoralogin = curdate(), flagwebservice, flagpersistente) from usuariosessaotoken"
                     " where usuariosessaotoken_id = '" + token + "'"),
              "U-ANA|ZeltoWebToken|0|Ana|[]|0|1|1|1");
    // Stamped with the database server's date: valid at once.
    EXPECT_TRUE(IsSessionTokenOfToday(token));
}

// Passwords match exactly and case-sensitively. A stored MD5 digest matches only the plain
// password, never the digest typed in, and quotes in the login or password are handled as data.
TEST_F(SessionTokenTest, LoginPasswordForms) {
    const std::string refused = "{\"success\":false,\"message\":\"Login ou senha inv\\u00e1lidos\"}";
    const std::string segredo_md5 = Md5Hex("segredo", true);
    const struct {
        const char* login;
        const char* password;
        bool accepted;
    } cases[] = {
        {"ana", "segredo", true},
        {"ana", "Segredo", false},
        {"ana", segredo_md5.c_str(), false},
        {"bruno", "abc", true},                               // stored as its MD5 digest
        {"bruno", "900150983cd24fb0d6963f7d28e17f72", false},  // the stored digest typed in
        {"bruno", "abd", false},
        {"o'brien", "it's", true},
        {"o'brien", "it", false},
        {"antigo", "segredo", false},  // deleted user
        {"ninguem", "segredo", false},
        {"ana' or '1'='1", "x' or '1'='1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " / " + c.password);
        // The row count is taken before each login: an accepted login adds exactly one token row,
        // and a refused one adds none.
        const std::string before = TokenCount();
        const std::string reply = SecureLogin(c.login, c.password);
        if (c.accepted) {
            EXPECT_EQ(reply.rfind("{\"success\":true,", 0), 0u) << reply;
            EXPECT_EQ(std::stoi(TokenCount()), std::stoi(before) + 1);
        } else {
            EXPECT_EQ(reply, refused);
            EXPECT_EQ(TokenCount(), before);
        }
    }
}

// -logsql makes SQL traces be written under Folder()/sql. Calling SetCommandLine with only the
// program name turns tracing off again.
TEST_F(SessionTokenTest, SqlTracesHoldNoPassword) {
    const char* argv[] = {"session_token_tests", "-logsql"};
    SetCommandLine(2, argv);
    SecureLogin("ana", "segredo");
    SecureLogin("bruno", "abc");
    SecureLogin("ana", "errada");
    SetCommandLine(1, argv);
    size_t traces = 0;
    for (const auto& entry : fs::directory_iterator(env->Folder() + "sql")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++traces;
        for (const std::string& secret : {std::string("segredo"), std::string("errada"), Md5Hex("segredo", true),
                                          Md5Hex("abc", true), Md5Hex("errada", true)})
            EXPECT_EQ(text.str().find(secret), std::string::npos) << entry.path() << ": " << text.str();
    }
    // At least one trace file must exist, so the search for passwords and their digests actually
    // ran. The folder is then removed so old traces are not counted later.
    EXPECT_GT(traces, 0u);
    fs::remove_all(env->Folder() + "sql");
}

// A null stream and an empty stream both give empty text. UTF-8 input is kept as it is, while
// Latin-1 bytes come back converted to UTF-8.
TEST_F(SessionTokenTest, ReadStreamText) {
    EXPECT_EQ(ReadStreamText(static_cast<std::istream*>(nullptr)), "");
    std::istringstream empty("");
    EXPECT_EQ(ReadStreamText(&empty), "");
    std::istringstream utf8("{\"complemento\":\"sem cebola, pão integral\"}");
    utf8.get();  // read from the first byte whatever was read before
    EXPECT_EQ(ReadStreamText(&utf8), "{\"complemento\":\"sem cebola, pão integral\"}");
    std::istringstream latin1("p\xE3o \xE0 moda");
    EXPECT_EQ(ReadStreamText(&latin1), "pão à moda");
}

}  // namespace
}  // namespace zelto::test
