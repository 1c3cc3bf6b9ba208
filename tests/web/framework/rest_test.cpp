// REST routing through real HTTP: method, template and "Accept", placeholders
// and parameter precedence, the 404/405/500 pages byte for byte, content
// type and character set, and the logged route-handler failure.
#include <gtest/gtest.h>

#include "tests/web/framework/support/example_server.h"
#include "tests/web/framework/support/http_client.h"
#include "tests/web/framework/support/test_server.h"
#include "util/text.h"

namespace zelto::web::test {
namespace {

// Members are built in declaration order, so the folder exists before the server and is torn down
// after it. The tests read the server's log lines through folder.
class RestTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    TestServer server;
};

// One row of the routing table. headers holds raw header lines, each ending in CR LF, and they are
// appended to the request as they stand; an empty string sends no extra headers.
struct Case {
    const char* method;
    const char* path;
    const char* headers;
    std::string status_line;
    std::string content_type;
    std::string body;
};

TEST_F(RestTest, RoutingTable) {
    // Error pages go out in ISO-8859-1, while every example handler that answers through Reply
    // sets utf-8.
    const std::string html = "text/html; charset=ISO-8859-1";
    const std::string utf8 = "text/html; charset=utf-8";
    // Builds the exact 404 and 405 body. For a 404 the text is the path after "/zelto/core/"
    // followed by "*zelto": "/zelto/core/pessoa/12" gives "pessoa/12*zelto", and "/zelto/core/"
    // gives "*zelto".
    auto page = [](const std::string& head, const std::string& text) {
        return "<html><body><h1>" + head + "</h1><p>" + text + "</p></body></html>";
    };
    const Case cases[] = {
        {"GET", "/zelto/core/inicio", "", "HTTP/1.1 200 OK", utf8, "inicio"},
        {"GET", "/zelto/core/pessoa/12", "Accept: text/html\r\n", "HTTP/1.1 200 OK", utf8, "pessoa 12"},
        {"GET", "/zelto/core/pessoa/12", "Accept: text/html,application/xhtml+xml;q=0.9\r\n", "HTTP/1.1 200 OK", utf8,
         "pessoa 12"},
        {"GET", "/zelto/core/pessoa/12", "Accept: */*\r\n", "HTTP/1.1 404 Not Found", html,
         page("404 Not Found", "pessoa/12*zelto")},
        {"GET", "/zelto/core/pessoa/12", "", "HTTP/1.1 404 Not Found", html, page("404 Not Found", "pessoa/12*zelto")},
        {"GET", "/zelto/core/pessoa/12/x", "Accept: text/html\r\n", "HTTP/1.1 404 Not Found", html,
         page("404 Not Found", "pessoa/12/x*zelto")},
        {"GET", "/zelto/core/Inicio", "", "HTTP/1.1 404 Not Found", html, page("404 Not Found", "Inicio*zelto")},
        {"GET", "/zelto/core/", "", "HTTP/1.1 404 Not Found", html, page("404 Not Found", "*zelto")},
        {"GET", "/zelto/core/produtocodigo/123/", "", "HTTP/1.1 200 OK", utf8, "com barra [123]"},
        {"GET", "/zelto/core/produtocodigo/123", "", "HTTP/1.1 200 OK", utf8, "sem barra [123]"},
        {"GET", "/zelto/core/produtocodigo//", "", "HTTP/1.1 200 OK", utf8, "com barra []"},
        {"GET", "/zelto/core/produtocodigo/a%20b", "", "HTTP/1.1 200 OK", utf8, "sem barra [a b]"},
        {"POST", "/zelto/core/inicio", "", "HTTP/1.1 405 Method not allowed", html,
         page("405 Method not allowed", "This resource does not support \"POST\" requests")},
        {"OPTIONS", "/zelto/core/inicio", "", "HTTP/1.1 405 Method not allowed", html,
         page("405 Method not allowed", "This resource does not support \"OPTIONS\" requests")},
        {"DELETE", "/zelto/core/nada", "", "HTTP/1.1 404 Not Found", html, page("404 Not Found", "nada*zelto")},
        // Outside input never becomes markup.
        {"GET", "/zelto/core/%3Cscript%3Ealert(1)%3C/script%3E&x", "", "HTTP/1.1 404 Not Found", html,
         page("404 Not Found", "&lt;script&gt;alert(1)&lt;/script&gt;&amp;x*zelto")},
        // A route declared with a produced type is found only with it in "Accept", POST included.
        {"POST", "/zelto/core/mesas", "Accept: text/html\r\n", "HTTP/1.1 200 OK", utf8, "mesas"},
        {"POST", "/zelto/core/mesas", "Accept: */*\r\n", "HTTP/1.1 404 Not Found", html,
         page("404 Not Found", "mesas*zelto")},
        {"GET", "/zelto/core/pessoa/12", "Accept: application/json\r\n", "HTTP/1.1 404 Not Found", html,
         page("404 Not Found", "pessoa/12*zelto")},
        {"POST", "/zelto/core/pessoa/12", "Accept: text/html\r\n", "HTTP/1.1 405 Method not allowed", html,
         page("405 Method not allowed", "This resource does not support \"POST\" requests")},
    };
    HttpClient client("127.0.0.1", server.Port());  // one kept-alive connection for the whole table
    // Every row shares one connection, so an answer whose Content-Length disagrees with its body
    // would throw off the reads of all the rows after it.
    for (const auto& c : cases) {
        // Labels any failure with the row's method, path and headers.
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.headers);
        HttpAnswer answer = client.Call(c.method, c.path, c.headers);
        EXPECT_EQ(answer.status_line, c.status_line);
        EXPECT_EQ(answer.Header("Content-Type"), c.content_type);
        EXPECT_EQ(answer.body, c.body);
        // Every answer, error pages included, carries the CORS origin, exactly one Allow-Headers
        // and one sandbox policy; the counts catch a header added twice.
        EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(answer.HeaderCount("Access-Control-Allow-Headers"), 1u);
        EXPECT_EQ(answer.Header("Content-Security-Policy"), "sandbox");
        EXPECT_EQ(answer.HeaderCount("Content-Security-Policy"), 1u);
    }
}

// Route answers that a browser would render (typed text/html or typed not at
// all) run sandboxed, whatever they repeat of the request; answers of other
// types and the web apps' own pages do not.
TEST_F(RestTest, HtmlAnswersOfRoutesAreSandboxedAndNothingElse) {
    // Each path is paired with whether its answer must carry the sandbox policy. The
    // percent-encoded markup shows that echoed input does not change the decision.
    struct {
        const char* path;
        bool sandboxed;
    } cases[] = {
        {"/zelto/core/produtocodigo/%3Cimg%20src=x%20onerror=alert(1)%3E", true},  // no type declared
        {"/zelto/core/pessoa/%3Cb%3E", true},                                     // text/html
        {"/zelto/core/falha", true},                                              // the 500 page
        {"/zelto/core/falhajson", false},                                         // application/json
        {"/zelto/index.html", false},                                             // a static page of the apps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Accept names text/html so that the pessoa route, which is declared with that type, is
        // found.
        HttpAnswer answer = Fetch(server.Port(), "GET", c.path, "Accept: text/html\r\n");
        // On failure the message shows the Content-Type that the decision followed.
        EXPECT_EQ(answer.HasHeader("Content-Security-Policy"), c.sandboxed) << answer.Header("Content-Type");
        if (c.sandboxed) {
            EXPECT_EQ(answer.Header("Content-Security-Policy"), "sandbox");
        }
    }
    // The echoed text itself goes out unchanged.
    EXPECT_EQ(Fetch(server.Port(), "GET", "/zelto/core/produtocodigo/%3Cb%3E").body, "sem barra [<b>]");
}

TEST_F(RestTest, PlaceholdersComeAfterQueryAndFormParameters) {
    // The query's "id=7" comes first and the placeholder's "id=12" after it, so param("ID")
    // returns 7. The lookup ignores case, since "ID" finds "id".
    HttpAnswer query = Fetch(server.Port(), "GET", "/zelto/core/param/12?id=7");
    EXPECT_EQ(query.body, "id=7\nid=7\nid=12\n");
    // Without a query the placeholder is the only entry: "id=12" appears once from param and once
    // in the list.
    HttpAnswer path_only = Fetch(server.Port(), "GET", "/zelto/core/param/12");
    EXPECT_EQ(path_only.body, "id=12\nid=12\n");
    // When a form field is repeated, param returns the first value, decoded: "a=b%20c&a=d" gives
    // "b c".
    HttpAnswer form = Fetch(server.Port(), "POST", "/zelto/core/gravar?x=1",
                            "Content-Type: application/x-www-form-urlencoded\r\n", "a=b%20c&a=d");
    EXPECT_EQ(form.body, "a=b c");
}

TEST_F(RestTest, AnswerWithoutTypeOrCharsetGoesOutInLatin1) {
    // The handler sets neither a type nor a character set. ç, ã and é become single Latin-1 bytes,
    // and €, which Latin-1 lacks, becomes a question mark.
    HttpAnswer answer = Fetch(server.Port(), "GET", "/zelto/core/latin");
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(answer.body, "a\xE7\xE3o \xE9 ?");
}

TEST_F(RestTest, HandlerFailureIsLoggedAndAnswered500) {
    // The runtime_error thrown by the handler becomes a 500 page that names the exception type and
    // message, in Latin-1.
    HttpAnswer answer = Fetch(server.Port(), "GET", "/zelto/core/falha");
    EXPECT_EQ(answer.status_line, "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(answer.body,
              "<html><body><h1>500 Internal Server Error</h1><p>Exception: Token inv\xE1lido</p></body></html>");
    EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "*");
    auto lines = folder.LogLines();
    // A single failure writes exactly one log line.
    ASSERT_EQ(lines.size(), 1u);
    // "yyyy-mm-dd hh:nn:ss - " then the message (the log file is in the ANSI code page).
    EXPECT_EQ(lines[0].size(), 19 + 3 + std::string("Token inv\xE1lido").size()) << lines[0];
    EXPECT_EQ(lines[0].substr(19), " - Token inv\xE1lido");
}

TEST_F(RestTest, HandlerFailureKeepsHeadersAndContentType) {
    // Before throwing, the handler set a type, a charset, a header, status 201 and a body stream.
    // The type and header survive, while the status and body are replaced by the 500 page.
    HttpAnswer answer = Fetch(server.Port(), "GET", "/zelto/core/falhajson");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer.Header("X-Partial"), "1");
    // The page follows the kept utf-8 character set, whereas the log line below still carries the
    // Latin-1 byte.
    EXPECT_EQ(answer.body,
              "<html><body><h1>500 Internal Server Error</h1><p>EConvertError: valor inválido</p></body></html>");
    ASSERT_EQ(folder.LogLines().size(), 1u);
    EXPECT_TRUE(folder.LogLines()[0].ends_with(" - valor inv\xE1lido"));
}

TEST_F(RestTest, UnknownMethodTextIsAComponentFailure) {
    // Method names are matched case-sensitively, so "get" fails just like the unknown methods.
    for (const char* method : {"TRACE", "get", "PROPFIND"}) {
        SCOPED_TRACE(method);
        HttpAnswer answer = Fetch(server.Port(), method, "/zelto/core/inicio");
        EXPECT_EQ(answer.status_line, "HTTP/1.1 500 Internal Server Error");
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=ISO-8859-1");
        std::string m = std::string("Unknown method \"") + method + "\"";
        // Unknown methods fail at the component, before any route is tried, and get the
        // framework's full error page rather than the short route-failure page.
        EXPECT_EQ(answer.body,
                  "<!DOCTYPE html>\n<html>\n  <head>\n    <title>500 Internal Error</title>\n  </head>\n  <body>\n"
                  "    <h1>TExampleServer caused Exception</h1>\n"
                  "    <h2>Exception message: " + m + "</h2>\n"
                  "    <p>Execution of method TExampleServer.Service caused an exception of type \"Exception\". "
                  "The exception message was \"" + m + "\".</p>\n"
                  "    <hr />\n    <p><small>Zelto Web Framework 1.0</small></p>\n  </body>\n</html>");
        EXPECT_EQ(answer.Header("Access-Control-Allow-Origin"), "*");
    }
    EXPECT_TRUE(folder.LogLines().empty());  // component failures are not logged
}

TEST_F(RestTest, EndpointWhoseInitFailsStaysStopped) {
    server.server->Stop();
    // Built without starting, so the failing endpoint can be added before Start.
    TestServer s({}, false);
    // Its Init registers "a/{x}" and "a/{y}", two templates that differ only in the placeholder
    // name, and fails.
    s.context->Add<TDuplicateServer>("/dup/*");
    s.server->Start();
    HttpAnswer answer = Fetch(s.Port(), "GET", "/zelto/dup/a/1");
    EXPECT_EQ(answer.status, 404);  // the prefix's holder is stopped; no lower step is tried
    EXPECT_EQ(answer.body, "<html> 404 Not Found</html>");
    // Other contexts of the same server keep answering.
    EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/core/inicio").body, "inicio");
}

}  // namespace
}  // namespace zelto::web::test
