// Multipart uploads through a route: the walk's answers as a client sees them.
#include <gtest/gtest.h>

#include "tests/web/framework/support/http_client.h"
#include "tests/web/framework/support/test_server.h"

namespace zelto::web::test {
namespace {

// Each test gets a fresh folder and a started server; folder is declared first, so it is built
// before the server and destroyed after it.
class UploadTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    TestServer server;
};

// A preamble before the first delimiter, a plain field, then a file part whose content holds a
// CRLF of its own, and the closing delimiter.
const std::string kTwoParts =
    "preamble line\r\n"
    "--XyZ\r\nContent-Disposition: form-data; name=\"cnpj\"\r\n\r\n123\r\n"
    "--XyZ\r\nContent-Disposition: form-data; name=\"arquivo\"; filename=\"mov.txt\"\r\n"
    "Content-Type: text/plain\r\n\r\nlinha 1\r\nlinha 2\r\n"
    "--XyZ--\r\n";

TEST_F(UploadTest, PartsReachTheCallbackInBodyOrder) {
    // The bare and the quoted boundary parameter must give the same answer.
    for (const char* type : {"multipart/form-data; boundary=XyZ", "multipart/form-data; boundary=\"XyZ\""}) {
        SCOPED_TRACE(type);
        HttpAnswer answer = Fetch(server.Port(), "POST", "/zelto/core/upload",
                                  std::string("Content-Type: ") + type + "\r\n", kTwoParts);
        EXPECT_EQ(answer.status, 200);
        // Each part comes back as name|filename|content; the inner CRLF stays, the CRLF before the
        // next delimiter does not.
        EXPECT_EQ(answer.body, "cnpj||123;arquivo|mov.txt|linha 1\r\nlinha 2;");
    }
}

TEST_F(UploadTest, BadRequestsGoOutAtOnceAndCloseTheConnection) {
    struct {
        const char* content_type;
        std::string body;
    } cases[] = {
        {"multipart/form-data", kTwoParts},
        {"multipart/form-data; boundary=", kTwoParts},
        {"multipart/form-data; boundary=XyZ", "--XyZ--\r\n" + kTwoParts},
    };
    // The cases are no boundary parameter, an empty boundary, and a body that begins with the
    // closing delimiter.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.content_type) + " / " + c.body.substr(0, 10));
        HttpClient client("127.0.0.1", server.Port());
        HttpAnswer answer =
            client.Call("POST", "/zelto/core/upload", std::string("Content-Type: ") + c.content_type + "\r\n", c.body);
        EXPECT_EQ(answer.status_line, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(answer.body, "");
        EXPECT_FALSE(answer.HasHeader("Access-Control-Allow-Origin"));
        // Besides the empty 400 answer, the server must close the connection itself.
        EXPECT_TRUE(client.WaitClosed());
    }
    // These requests are refused before any route runs, so nothing is logged.
    EXPECT_TRUE(folder.LogLines().empty());
}

TEST_F(UploadTest, BodyWithoutBoundaryLineIsARouteFailure) {
    HttpAnswer answer = Fetch(server.Port(), "POST", "/zelto/core/upload",
                              "Content-Type: multipart/form-data; boundary=XyZ\r\n", "no parts here\r\n");
    // A body without any delimiter line gets through to the route, and the route's exception
    // becomes a 500 answer plus exactly one log line.
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body,
              "<html><body><h1>500 Internal Server Error</h1><p>Exception: Unexpected end of multipart body</p>"
              "</body></html>");
    auto lines = folder.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(" - Unexpected end of multipart body"));
}

TEST_F(UploadTest, CutOffPartIsNeverTakenForAWholeOne) {
    HttpAnswer answer = Fetch(server.Port(), "POST", "/zelto/core/upload",
                              "Content-Type: multipart/form-data; boundary=XyZ\r\n",
                              "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; filename=\"a.bin\"\r\n\r\npartial");
    // The body ends inside a part with no delimiter after it, so the partial content is never
    // handed over as a whole part.
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(folder.LogLines().size(), 1u);
}

}  // namespace
}  // namespace zelto::web::test
