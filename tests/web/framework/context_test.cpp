// Context matching, the context list's 404 page and automatic sessions.
#include <gtest/gtest.h>

#include "tests/web/framework/support/http_client.h"
#include "tests/web/framework/support/test_server.h"

namespace zelto::web::test {
namespace {

const std::vector<std::string> kCrossOrigin = {"Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                                               "Access-Control-Allow-Headers"};

class ContextTest : public ::testing::Test {
protected:
    ProgramFolder folder;
};

TEST_F(ContextTest, PathsOutsideTheContextAnswerTheListPage) {
    TestServer s;
    for (const char* path : {"/", "/other/x", "/zelto", "/zeltox/core/inicio", "/ZELTO/core/inicio"}) {
        SCOPED_TRACE(path);
        HttpAnswer answer = Fetch(s.Port(), "GET", path);
        EXPECT_EQ(answer.status_line, "HTTP/1.1 404 Not Found");
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
        EXPECT_EQ(answer.body, "<html> 404 Not Found</html>");
        for (const auto& name : kCrossOrigin) EXPECT_FALSE(answer.HasHeader(name)) << name;
        EXPECT_FALSE(answer.HasHeader("Set-Cookie"));
    }
}

TEST_F(ContextTest, ContextRootBelongsToTheContext) {
    TestServer s;
    HttpAnswer answer = Fetch(s.Port(), "GET", "/zelto/");
    EXPECT_EQ(answer.status, 404);  // the static component: a folder is not a file
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "*");
    EXPECT_TRUE(answer.HasHeader("Set-Cookie"));
}

std::string SessionId(const HttpAnswer& answer) {
    std::string cookie = answer.Header("Set-Cookie");
    const std::string prefix = "IDHTTPSESSIONID=";
    if (!cookie.starts_with(prefix)) return {};
    return cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
}

TEST_F(ContextTest, SessionsPerClientAddressAndEndpoint) {
    TestServer s({"", "127.0.0.1"});  // every IPv4 address, and a second endpoint
    uint16_t all = s.Port(0), second = s.Port(1);

    HttpClient first("127.0.0.1", all);
    HttpAnswer a = first.Call("GET", "/zelto/core/inicio");
    std::string id = SessionId(a);
    ASSERT_EQ(id.size(), 15u) << a.Header("Set-Cookie");
    // No page script needs the session id: it stays out of their reach.
    EXPECT_EQ(a.Header("Set-Cookie"), "IDHTTPSESSIONID=" + id + "; Path=/; HttpOnly");
    EXPECT_EQ(a.HeaderCount("Set-Cookie"), 1u);

    std::string cookie = "Cookie: IDHTTPSESSIONID=" + id + "\r\n";
    EXPECT_FALSE(first.Call("GET", "/zelto/core/inicio", cookie).HasHeader("Set-Cookie"));
    EXPECT_FALSE(HttpClient("127.0.0.1", all).Call("GET", "/zelto/nada.txt", cookie).HasHeader("Set-Cookie"));

    // The same cookie from another client address, or to another endpoint: a new session.
    HttpAnswer other_address = HttpClient("127.0.0.1", all, "127.0.0.2").Call("GET", "/zelto/core/inicio", cookie);
    EXPECT_EQ(SessionId(other_address).size(), 15u);
    EXPECT_NE(SessionId(other_address), id);
    HttpAnswer other_endpoint = HttpClient("127.0.0.1", second).Call("GET", "/zelto/core/inicio", cookie);
    EXPECT_EQ(SessionId(other_endpoint).size(), 15u);

    // Every cookie-less request starts one; unknown ids too.
    EXPECT_NE(SessionId(Fetch(all, "GET", "/zelto/core/inicio")), id);
    EXPECT_EQ(SessionId(Fetch(all, "GET", "/zelto/core/inicio", "Cookie: IDHTTPSESSIONID=XXXXXXXXXXXXXXX\r\n")).size(),
              15u);
}

}  // namespace
}  // namespace zelto::web::test
