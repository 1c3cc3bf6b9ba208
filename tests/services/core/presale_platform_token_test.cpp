// The delivery platform's token: a sign-in against a stand-in of the
// platform on 127.0.0.1, the token cached and answered without another
// sign-in, and every failure answered as {"error": ...} with nothing stored.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"
#include "tests/support/stand_in_http_server.h"
#include "tests/support/temp_folder.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// The company id whose replies carry store id "900001" in these tests.
constexpr const char* kCentro = "9093BBCA-39BC-40D2-859F-17E1FC18B726";
// The only token row that SetUp and TearDown leave in place.
constexpr const char* kDemoToken = "00000083-0000-0000-0002-000000000001";
// The sign-in request must start with a POST to exactly this path.
constexpr const char* kSignInPath = "/api/cpgops-integrations/retailers/sign-in";
// Line ends and accented letters must reach the platform as they are.
constexpr const char* kLogin = "{\r\n  \"usuario\": \"loja\",\n  \"senha\": \"a\xC3\xA7\x61\xC3\xAD\"\r\n}";

// The platform's sign-in service: answers every request with the status and
// body set last and keeps what it received.
class PlatformStandIn : public test::StandInHttpServer {
public:
    // Until Answer is called, every request gets a 500, so a test that sets no answer sees a
    // failed sign-in.
    PlatformStandIn()
        : StandInHttpServer([](const Request&) {
              return StandInHttpServer::Answer{"HTTP/1.1 500 Internal Server Error", ""};
          }) {}
    void Answer(std::string status_line, std::string body) {
        // The answer is captured by value, so it stays valid after the call's arguments are gone;
        // it replaces any answer set before.
        SetResponder([answer = StandInHttpServer::Answer{std::move(status_line), std::move(body)}](const Request&) {
            return answer;
        });
    }
};

class PlatformTokenTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        // One server serves the whole suite, so its count of received requests grows from test to
        // test; tests compare against a count taken at their start.
        platform = new PlatformStandIn();
        // The URL ends in "/" and uses the port the server actually got.
        address = "http://127.0.0.1:" + std::to_string(platform->Port()) + "/";
    }
    static void TearDownTestSuite() {
        Sql(std::string("delete from integracaorappitoken where integracaorappitoken_id <> '") + kDemoToken + "';");
        // The URL setting is pointed away from this server before the server is deleted.
        Sql("update variavel set valor = 'http://127.0.0.1:1/' where nome = 'rappi-url';");
        std::filesystem::remove(LoginFile());
        delete platform;
        platform = nullptr;
    }
    void SetUp() override {
        // Only the demo store's expired token is left, so every test starts
        // without a valid one.
        Sql(std::string("delete from integracaorappitoken where integracaorappitoken_id <> '") + kDemoToken + "';");
        // This is set again for each test because the last test points the setting at an
        // unreachable port.
        Sql("update variavel set valor = '" + address + "' where nome = 'rappi-url';");
        // The login file is rewritten for each test because a test removes it.
        WriteFileBytes(LoginFile(), kLogin);
    }

    static std::string LoginFile() { return env->Folder() + "rappi-login.json"; }
    static std::string Tokens() {
        // Only unexpired tokens are counted, so the kept demo row (expired, per SetUp) leaves the
        // count at "0".
        return Scalar("select count(*) from integracaorappitoken where expiracaotoken > now()");
    }
    static std::string TokenReply(std::string_view token, int lifetime, std::string_view store_id) {
        // Builds the exact reply text with keys in the order url, accessToken, expiresIn,
        // store_id; the tests compare replies byte for byte.
        return R"({"url":")" + address + R"(","accessToken":")" + std::string(token) +
               R"(","expiresIn":)" + std::to_string(lifetime) + R"(,"store_id":")" + std::string(store_id) + "\"}";
    }

    static PlatformStandIn* platform;
    static std::string address;
};

PlatformStandIn* PlatformTokenTest::platform = nullptr;
std::string PlatformTokenTest::address;

TEST_F(PlatformTokenTest, SignsInOnceThenAnswersTheCachedToken) {
    platform->Answer("HTTP/1.1 200 OK", R"({"accessToken":"H1-TOKEN","expiresIn":3600,"tokenType":"Bearer"})");
    const size_t before = platform->Requests().size();

    EXPECT_EQ(GetText(std::string("/zelto/core/getrappitoken/") + kCentro), TokenReply("H1-TOKEN", 3600, "900001"));
    const std::vector<PlatformStandIn::Request> requests = platform->Requests();
    ASSERT_EQ(requests.size(), before + 1);
    const PlatformStandIn::Request& sign_in = requests.back();
    // rfind(prefix, 0) == 0 checks that the request head starts with the request line.
    EXPECT_EQ(sign_in.head.rfind(std::string("POST ") + kSignInPath + " HTTP/1.1\r\n", 0), 0u) << sign_in.head;
    EXPECT_NE(sign_in.head.find("Content-Type: application/json\r\n"), std::string::npos) << sign_in.head;
    // The body must equal the login file byte for byte, with its mixed line ends and its non-ASCII
    // bytes.
    EXPECT_EQ(sign_in.body, kLogin);

    // Stored with the lifetime, dropped five minutes before it runs out.
    EXPECT_EQ(Scalar("select concat(validadetoken, '|', timestampdiff(second, now(), expiracaotoken) between 3290"
                     " and 3300) from integracaorappitoken where token = 'H1-TOKEN'"),
              "3600|1");

    // Cached now: both routes answer it without signing in; a company without
    // a platform store gets an empty store id.
    HttpAnswer posted = Post("/zelto/core/rappitoken", std::string("empresa_id=") + kCentro);
    EXPECT_EQ(posted.body, TokenReply("H1-TOKEN", 3600, "900001"));
    EXPECT_EQ(GetText("/zelto/core/getrappitoken/H1-SEM-LOJA"), TokenReply("H1-TOKEN", 3600, ""));
    // Still only one sign-in after the three calls.
    EXPECT_EQ(platform->Requests().size(), before + 1);
}

TEST_F(PlatformTokenTest, ACachedTokenAnswersTheLifetimeStoredAtSignIn) {
    // Both tokens are still valid; the reply must carry the one that expires later, together with
    // its stored validadetoken (7200), not the time it has left.
    Sql("insert into integracaorappitoken (integracaorappitoken_id, token, expiracaotoken, validadetoken) values"
        " ('H1-T1', 'H1-CACHED', now() + interval 10 minute, 7200),"
        " ('H1-T2', 'H1-OLDER', now() + interval 5 minute, 3600);");
    const size_t before = platform->Requests().size();
    EXPECT_EQ(GetText(std::string("/zelto/core/getrappitoken/") + kCentro), TokenReply("H1-CACHED", 7200, "900001"));
    // No request reached the server, so the token came from the table.
    EXPECT_EQ(platform->Requests().size(), before);
}

TEST_F(PlatformTokenTest, AFailedSignInAnswersTheErrorAndStoresNothing) {
    struct Case {
        const char* status_line;
        const char* body;
        const char* reply;  // nullptr: any {"error": ...}
    };
    const Case cases[] = {
        {"HTTP/1.1 401 Unauthorized", R"({"message":"invalid credentials"})", R"({"error":"ERRO HTTP 401"})"},
        {"HTTP/1.1 302 Found", "", R"({"error":"ERRO HTTP 302"})"},
        {"HTTP/1.1 500 Internal Server Error", "", R"({"error":"ERRO HTTP 500"})"},
        {"HTTP/1.1 200 OK", "", R"({"error":"Nenhum dado retornado"})"},
        {"HTTP/1.1 200 OK", "<html>manutencao</html>", nullptr},
        {"HTTP/1.1 200 OK", R"({"accessToken":"H1-SEM-VALIDADE"})", nullptr},
        // A lifetime its column cannot hold, never stored clamped or cut to a whole number.
        {"HTTP/1.1 200 OK", R"({"accessToken":"H1-LONGA","expiresIn":3000000000})",
         R"({"error":"\"expiresIn\" 3000000000 fora do intervalo aceito"})"},
        {"HTTP/1.1 200 OK", R"({"accessToken":"H1-FRACAO","expiresIn":3600.5})",
         R"({"error":"\"expiresIn\" 3600.5 fora do intervalo aceito"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status_line) + " " + c.body);
        // Each case changes only the server's answer; SetUp ran once for the whole loop.
        platform->Answer(c.status_line, c.body);
        const std::string reply = GetText(std::string("/zelto/core/getrappitoken/") + kCentro);
        if (c.reply) {
            EXPECT_EQ(reply, c.reply);
        } else {
            const json parsed = json::parse(reply);
            // Size 1 means "error" is the reply's only key.
            ASSERT_EQ(parsed.size(), 1u);
            EXPECT_FALSE(parsed.at("error").get<std::string>().empty());
        }
        // Checked after every case, so a token stored by one case cannot go unnoticed by the cases
        // after it.
        EXPECT_EQ(Tokens(), "0");
    }
}

TEST_F(PlatformTokenTest, AnUnreachablePlatformOrAMissingLoginFileAnswersTheError) {
    const size_t before = platform->Requests().size();
    // Removing the login file must make the route fail before any request goes out.
    std::filesystem::remove(LoginFile());
    const json missing = json::parse(GetText(std::string("/zelto/core/getrappitoken/") + kCentro));
    // The error message names the missing file.
    EXPECT_NE(missing.at("error").get<std::string>().find("rappi-login.json"), std::string::npos) << missing;
    EXPECT_EQ(platform->Requests().size(), before);

    WriteFileBytes(LoginFile(), kLogin);
    Sql("update variavel set valor = 'http://127.0.0.1:1/' where nome = 'rappi-url';");
    EXPECT_EQ(GetText(std::string("/zelto/core/getrappitoken/") + kCentro), R"({"error":"ERRO HTTP"})");
    EXPECT_EQ(Tokens(), "0");
}

}  // namespace
}  // namespace zelto::test
