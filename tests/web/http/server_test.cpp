#include "web/http/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "raw_client.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Eventually;
using test::Exchange;
using test::RawClient;

// Dates change; the tests compare answers with the "Date" value blanked.
std::string WithoutDate(const std::string& answer) {
    // The trailing CRLF stays in the replacement, so expected strings carry the literal line
    // "Date: *\r\n" where the real date stood.
    return std::regex_replace(answer, std::regex("Date: [^\r]*\r\n"), "Date: *\r\n");
}

// The match must start after a CRLF, so the status line never matches, and the name is matched
// case for case; an absent header yields an empty string, which the tests use to assert that a
// header is missing.
std::string HeaderOf(const std::string& answer, const std::string& name) {
    std::smatch match;
    if (std::regex_search(answer, match, std::regex("\r\n" + name + ": ([^\r]*)\r\n"))) return match[1];
    return std::string();
}

class ServerTest : public ::testing::Test {
protected:
    // Binding port 0 lets the system pick a free port; bound_port() is only read after Activate,
    // once the real port is known.
    void Start(HttpServer::CommandHandler handler) {
        server.AddBinding("127.0.0.1", 0);
        server.SetCommandHandler(std::move(handler));
        server.Activate();
        port = server.bound_port();
    }

    HttpServer server;
    uint16_t port = 0;
};

struct ContentCase {
    const char* name;
    std::function<void(Response&)> fill;
    std::string expected;  // the answer, "Date" blanked
};

TEST_F(ServerTest, ContentTypeAndCharacterSetOnTheWire) {
    const std::string text = "ol\xC3\xA1 \xE2\x82\xAC";  // "olá €": € has no Latin-1 form
    // The text is 8 bytes in UTF-8, and Content-Length counts the bytes actually sent: 8 when the
    // charset is utf-8, and 5 under ISO-8859-1, where "á" becomes the single byte E1 and "€"
    // becomes "?".
    std::vector<ContentCase> cases = {
        {"neither type nor charset: Latin-1 html", [&](Response& r) { r.set_content(text); },
         "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: 5\r\nDate: *\r\n\r\n"
         "ol\xE1 ?"},
        {"charset utf-8 only", [&](Response& r) { r.set_content(text); r.set_char_set("utf-8"); },
         "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 8\r\nDate: *\r\n\r\n" + text},
        {"text type gets ISO-8859-1", [&](Response& r) { r.set_content(text); r.set_content_type("text/plain"); },
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=ISO-8859-1\r\nContent-Length: 5\r\nDate: *\r\n\r\n"
         "ol\xE1 ?"},
        {"type then charset", [&](Response& r) {
             r.set_content(text);
             r.set_content_type("text/html");
             r.set_char_set("utf-8");
         },
         "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 8\r\nDate: *\r\n\r\n" + text},
        {"charset inside the type", [&](Response& r) {
             r.set_content(text);
             // A charset written inside the type is kept exactly as given, with no second charset
             // appended, and the body goes out as UTF-8.
             r.set_content_type("application/json; charset=UTF-8");
         },
         "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: 8\r\nDate: *\r\n\r\n" +
             text},
        {"non-text type without charset: UTF-8", [&](Response& r) {
             r.set_content(text);
             r.set_content_type("application/json");
         },
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 8\r\nDate: *\r\n\r\n" + text},
        {"no content: no type", [&](Response& r) { r.set_status(404); },
         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nDate: *\r\n\r\n"},
        {"reason phrases and custom headers in order", [&](Response& r) {
             // The added headers follow Date in the order they were added, with the duplicate B
             // kept, and Set-Cookie comes after them; 405 carries the server's own reason phrase.
             r.set_status(405);
             r.set_content("x");
             r.AddHeader("B", "2");
             r.AddHeader("A", "1");
             r.AddHeader("B", "3");
             r.AddCookie(Cookie{"k", "v", "/"});
         },
         "HTTP/1.1 405 Method not allowed\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: 1\r\n"
         "Date: *\r\nB: 2\r\nA: 1\r\nB: 3\r\nSet-Cookie: k=v; Path=/\r\n\r\nx"},
        {"own reason phrase", [&](Response& r) { r.set_status(299); r.set_reason("Fine"); },
         "HTTP/1.1 299 Fine\r\nContent-Length: 0\r\nDate: *\r\n\r\n"},
        {"never answered", [&](Response& r) { r.set_status(Response::kNotAnswered); },
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nDate: *\r\n\r\n"},
        {"redirect", [&](Response& r) { r.Redirect("/elsewhere"); },
         "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: /elsewhere\r\nDate: *\r\n\r\n"},
        {"fixed headers keep their place among the added ones", [&](Response& r) {
             // The CRLF inside F's value goes out as two spaces, so no extra header line appears;
             // the fixed set added twice appears twice, each time in place; custom_header finds
             // "g" and "a" regardless of case.
             static const FixedHeaders kFixed{{"F", "x\r\nSet-Cookie: evil=1"}, {"G", "1"}};
             r.AddHeader("B", "2");
             r.AddHeaders(kFixed);
             r.AddHeader("A", "1");
             r.AddHeaders(kFixed);
             EXPECT_EQ(r.custom_header("g"), "1");
             EXPECT_EQ(r.custom_header("a"), "1");
         },
         "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nDate: *\r\nB: 2\r\nF: x  Set-Cookie: evil=1\r\nG: 1\r\nA: 1\r\n"
         "F: x  Set-Cookie: evil=1\r\nG: 1\r\n\r\n"},
        {"no line breaks smuggled into headers", [&](Response& r) {
             // Both a header value and a cookie value have their CR and LF turned into spaces, so
             // each stays one header line.
             r.AddHeader("X-A", "a\r\nSet-Cookie: evil=1");
             r.AddCookie(Cookie{"k", "v\r\nX-B: b", ""});
         },
         "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nDate: *\r\nX-A: a  Set-Cookie: evil=1\r\nSet-Cookie: k=v  X-B: b\r\n\r\n"},
        {"304 has no length", [&](Response& r) { r.set_status(304); r.set_content_type("image/png"); },
         "HTTP/1.1 304 Not Modified\r\nContent-Type: image/png\r\nDate: *\r\n\r\n"},
    };
    // The handler reads cases[index] by reference; this works because Exchange returns only after
    // the answer, so index moves on only between requests.
    size_t index = 0;
    Start([&](ConnectionContext&, Request&, Response& response) { cases[index].fill(response); });
    for (index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(WithoutDate(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n")), cases[index].expected)
            << cases[index].name;
    }
}

TEST_F(ServerTest, ContentStreamGoesOutAsIs) {
    size_t size = 0;
    // set_content is overridden by the stream: the body and Content-Length come from the stream
    // alone. A new stream of `size` bytes is made for each request, so the GET and the HEAD in one
    // write announce the same length.
    Start([&](ConnectionContext&, Request&, Response& response) {
        response.set_content("ignored");
        response.set_content_type("text/html");
        response.SetContentStream(std::make_unique<std::istringstream>(std::string(size, 'z')));
    });
    for (size_t each : {size_t(5), size_t(100000)}) {
        size = each;
        RawClient client("127.0.0.1", port);
        client.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\nHEAD / HTTP/1.1\r\nHost: h\r\n\r\n");
        std::string answer = client.ReadAnswer();
        EXPECT_EQ(HeaderOf(answer, "Content-Length"), std::to_string(each));
        EXPECT_EQ(HeaderOf(answer, "Content-Type"), "text/html; charset=ISO-8859-1");
        // The body is everything after the first blank line; 100000 bytes checks that a stream
        // larger than one write goes out whole.
        EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), std::string(each, 'z'));
        // The HEAD answer announces the GET length but ends at the blank line, with no body.
        std::string head = client.ReadAnswer(true);
        EXPECT_EQ(HeaderOf(head, "Content-Length"), std::to_string(each));
        EXPECT_TRUE(head.ends_with("\r\n\r\n"));
    }
}

// calls must reach 10: three keep-alive GETs, two in one write, one HEAD, the closing GET, one
// plain HTTP/1.0 request and two HTTP/1.0 keep-alive requests.
TEST_F(ServerTest, KeepAliveHttp10AndHead) {
    std::atomic<int> calls = 0;
    Start([&](ConnectionContext&, Request& request, Response& response) {
        ++calls;
        response.set_content(std::string(request.method()) + " " + request.path());
    });
    {
        RawClient client("127.0.0.1", port);
        for (int i = 0; i < 3; ++i) {
            client.Send("GET /k" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\n\r\n");
            std::string answer = client.ReadAnswer();
            EXPECT_TRUE(answer.ends_with("GET /k" + std::to_string(i))) << answer;
            // A kept-alive HTTP/1.1 answer carries no Connection header at all.
            EXPECT_EQ(HeaderOf(answer, "Connection"), "");
        }
        // Two requests in one write are answered in order.
        client.Send("GET /p1 HTTP/1.1\r\nHost: h\r\n\r\nGET /p2 HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_TRUE(client.ReadAnswer().ends_with("/p1"));
        EXPECT_TRUE(client.ReadAnswer().ends_with("/p2"));
        client.Send("HEAD /h HTTP/1.1\r\nHost: h\r\n\r\n");
        std::string head = client.ReadAnswer(true);
        // 7 is the length of the body "HEAD /h" that a GET would have carried.
        EXPECT_EQ(HeaderOf(head, "Content-Length"), "7");
        EXPECT_TRUE(head.ends_with("\r\n\r\n"));
        client.Send("GET /last HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        std::string last = client.ReadAnswer();
        EXPECT_EQ(HeaderOf(last, "Connection"), "close");
        EXPECT_TRUE(client.WaitClosed());
    }
    {
        RawClient client("127.0.0.1", port);
        client.Send("GET /old HTTP/1.0\r\n\r\n");
        std::string answer = client.ReadAnswer();
        // An HTTP/1.0 request without keep-alive is answered with an HTTP/1.1 status line,
        // Connection: close placed right after it, and a closed connection.
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\nConnection: close\r\n")) << answer;
        EXPECT_TRUE(client.WaitClosed());
    }
    {
        RawClient client("127.0.0.1", port);
        client.Send("GET /old HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
        // The keep-alive header is echoed, and the connection stays open for the next HTTP/1.0
        // request.
        EXPECT_EQ(HeaderOf(client.ReadAnswer(), "Connection"), "keep-alive");
        client.Send("GET /again HTTP/1.0\r\n\r\n");
        EXPECT_TRUE(client.ReadAnswer().ends_with("/again"));
    }
    EXPECT_EQ(calls.load(), 10);
}

TEST_F(ServerTest, KeepAliveSettingOffClosesAfterEachAnswer) {
    server.settings().keep_alive = false;
    Start([](ConnectionContext&, Request&, Response& response) { response.set_content("x"); });
    RawClient client("127.0.0.1", port);
    client.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(HeaderOf(client.ReadAnswer(), "Connection"), "close");
    EXPECT_TRUE(client.WaitClosed());
}

struct RefusalCase {
    const char* name;
    std::string request;
    int status;
};

TEST_F(ServerTest, RefusedRequestsAreAnsweredAndTheConnectionClosed) {
    // With a limit of 1000, a declared length of 1001 gets 413; the chunk size 3e9 is hex for
    // 1001, so the chunked case is refused as soon as its size line is read, with no chunk data
    // sent.
    server.settings().max_body_bytes = 1000;
    std::atomic<int> calls = 0;
    Start([&](ConnectionContext&, Request&, Response& response) {
        ++calls;
        response.set_content("handled");
    });
    std::string many = "GET / HTTP/1.1\r\nHost: h\r\n";
    // 1025 X lines plus Host make 1026 header lines, enough for 431.
    for (int i = 0; i < 1025; ++i) many += "X: y\r\n";
    std::vector<RefusalCase> cases = {
        {"garbage", "HELLO\r\n\r\n", 400},
        {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Host", "GET / HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400},
        {"folded line", "GET / HTTP/1.1\r\nHost: h\r\nX: a\r\n b\r\n\r\n", 400},
        {"length with chunked", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"conflicting lengths", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nabcde", 400},
        {"unknown coding", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: identity\r\n\r\n", 501},
        {"chunked not last", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked, identity\r\n\r\n", 400},
        {"too many header lines", many + "\r\n", 431},
        {"body too large", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1001\r\n\r\n", 413},
        {"chunked body too large", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3e9\r\n", 413},
        {"version 3", "GET / HTTP/3.0\r\nHost: h\r\n\r\n", 505},
    };
    // Each case uses a fresh connection; calls staying at 0 shows that no refused request, and no
    // request written after one, ever reached the handler.
    for (const RefusalCase& c : cases) {
        RawClient client("127.0.0.1", port);
        client.Send(c.request);
        // A request that would have followed on the same connection is never read.
        client.Send("GET /smuggled HTTP/1.1\r\nHost: h\r\n\r\n");
        std::string answer = client.ReadAnswer();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(c.status) + " ")) << c.name << ": " << answer;
        EXPECT_EQ(HeaderOf(answer, "Connection"), "close") << c.name;
        EXPECT_TRUE(client.WaitClosed()) << c.name;
    }
    EXPECT_EQ(calls.load(), 0);
    // The server still answers.
    EXPECT_TRUE(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n").ends_with("handled"));
}

TEST_F(ServerTest, ExpectContinueIsAnsweredBeforeTheBody) {
    Start([](ConnectionContext&, Request& request, Response& response) { response.set_content(request.body()); });
    RawClient client("127.0.0.1", port);
    client.Send("POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    // The interim 100 Continue answer comes on its own, before the client sends any of the body.
    EXPECT_EQ(client.ReadAnswer(), "HTTP/1.1 100 Continue\r\n\r\n");
    client.Send("data");
    EXPECT_TRUE(client.ReadAnswer().ends_with("\r\n\r\ndata"));
}

TEST_F(ServerTest, SilentClientsAreDisconnected) {
    // Each of the following blocks trips one of these three time-outs: the silent and slow clients
    // trip header_timeout, the stalled body trips body_read_timeout, and the connection idle after
    // its answer trips idle_timeout.
    server.settings().header_timeout = 300ms;
    server.settings().body_read_timeout = 300ms;
    server.settings().idle_timeout = 300ms;
    Start([](ConnectionContext&, Request&, Response& response) { response.set_content("x"); });
    {
        RawClient silent("127.0.0.1", port);  // never sends a byte
        EXPECT_TRUE(silent.WaitClosed());
    }
    {
        // One byte every 100 ms never completes the header within its
        // deadline, though each byte comes well within it: the connection
        // closes long before the header is whole (some 20 s of bytes).
        RawClient slow("127.0.0.1", port);
        std::string request = "GET / HTTP/1.1\r\nHost: h\r\nX-Slow: " + std::string(150, 'a') + "\r\n\r\n";
        size_t sent = 0;
        for (char c : request) {
            slow.Send(std::string_view(&c, 1));
            ++sent;
            std::this_thread::sleep_for(100ms);
            // Polling for the close after each byte ends the loop once the server has dropped the
            // connection; sent below the request's size proves the close came before the header
            // was whole.
            if (slow.WaitClosed(1ms)) break;
        }
        EXPECT_LT(sent, request.size());
        EXPECT_TRUE(slow.WaitClosed());
    }
    {
        RawClient stalled("127.0.0.1", port);
        // Only 3 of the 10 announced body bytes are sent, so the body read time-out closes the
        // connection.
        stalled.Send("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc");
        EXPECT_TRUE(stalled.WaitClosed());
    }
    {
        RawClient idle("127.0.0.1", port);
        idle.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_FALSE(idle.ReadAnswer().empty());
        EXPECT_TRUE(idle.WaitClosed());
    }
}

TEST_F(ServerTest, ClientThatDoesNotReadIsDroppedAfterTheSendTimeout) {
    server.settings().send_timeout = 300ms;
    // When the handler finished: the answer's writes, and so its send
    // time-out, start later still.
    std::atomic<Clock::rep> answered_at = 0;
    Start([&](ConnectionContext&, Request&, Response& response) {
        response.set_content(std::string(64 << 20, 'x'));  // far more than the socket buffers hold
        response.set_char_set("utf-8");
        answered_at = Clock::now().time_since_epoch().count();
    });
    RawClient client("127.0.0.1", port);
    client.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_TRUE(Eventually([&] { return answered_at.load() != 0; }));
    EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; }, 20s));
    // The drop must come at least 300 ms after the handler returned, so the server does not give
    // up before the send time-out has passed.
    EXPECT_GE(Clock::now() - Clock::time_point(Clock::duration(answered_at.load())), 300ms);
}

TEST_F(ServerTest, ManyClientsAtOnce) {
    Start([](ConnectionContext&, Request& request, Response& response) { response.set_content(request.path()); });
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        clients.back()->Send("GET /c" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\n\r\n");
    }
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(clients[i]->ReadAnswer().ends_with("/c" + std::to_string(i)));
    // All 200 connections stay open after their answers, since none asked to close.
    EXPECT_EQ(server.connection_count(), 200u);
}

TEST_F(ServerTest, ShortConnectionsOneAfterAnother) {
    Start([](ConnectionContext&, Request& request, Response& response) { response.set_content(request.path()); });
    for (int i = 0; i < 100; ++i) {
        RawClient client("127.0.0.1", port);
        client.Send("GET /s" + std::to_string(i) + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(client.ReadAnswer().ends_with("/s" + std::to_string(i))) << i;
        ASSERT_TRUE(client.WaitClosed()) << i;
    }
    // The server notices the closes on its own side a little after the clients do, so the count is
    // polled rather than checked at once.
    EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; }));
    // Threads waiting for further connections do not hold the stop up (one
    // that did would hold it for good).
    auto start = Clock::now();
    server.Deactivate();
    EXPECT_LT(Clock::now() - start, 20s);
}

TEST_F(ServerTest, ConnectionsBeyondTheCapAreTurnedAway) {
    // With a cap of 2, the third client is answered 503 without sending anything; ReadAll reads
    // until the close, and the count stays at the two kept-alive connections.
    server.settings().max_connections = 2;
    Start([](ConnectionContext&, Request&, Response& response) { response.set_content("x"); });
    RawClient first("127.0.0.1", port), second("127.0.0.1", port);
    for (RawClient* client : {&first, &second}) {
        client->Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
        ASSERT_FALSE(client->ReadAnswer().empty());
    }
    RawClient third("127.0.0.1", port);
    EXPECT_TRUE(third.ReadAll().starts_with("HTTP/1.1 503 Service Unavailable\r\n"));
    EXPECT_EQ(server.connection_count(), 2u);
}

TEST_F(ServerTest, HeaderWrittenByTheHandlerEndsTheAnswer) {
    Start([](ConnectionContext&, Request&, Response& response) {
        response.set_status(400);
        response.set_close_connection(true);
        // WriteHeader sends the status line and headers at once; no content was set yet, so the
        // answer announces length 0, and everything set after it is dropped.
        response.WriteHeader();
        // Too late: nothing of this reaches the client.
        response.set_content("late");
        response.AddHeader("Access-Control-Allow-Origin", "*");
    });
    RawClient client("127.0.0.1", port);
    client.Send("POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(WithoutDate(client.ReadAll()),
              "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\nDate: *\r\n\r\n");
}

// Body pieces are held until the client reads them: what a handler writes
// past its announced length, or without one, never reaches the wire, and the
// pieces it may hold in all are bounded.
TEST_F(ServerTest, BodyWrittenInPiecesStopsAtItsAnnouncedLength) {
    // refused ends at 2, one per request. The announced request reaches its 6 bytes with "abc" and
    // "def"; the unannounced one has its length fixed at 5 by WriteHeader. In both cases "more"
    // throws length_error and never reaches the wire.
    std::atomic<int> refused{0};
    Start([&](ConnectionContext&, Request& request, Response& response) {
        if (request.path() == "/unannounced") {
            response.set_content("whole");
            response.WriteHeader();
        } else {
            response.set_content_length(6);
            response.WriteBody("abc");
            response.WriteBody("def");
        }
        try {
            response.WriteBody("more");
        } catch (const std::length_error&) {
            ++refused;
        }
    });
    RawClient client("127.0.0.1", port);
    client.Send("GET /announced HTTP/1.1\r\nHost: h\r\n\r\nGET /unannounced HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(WithoutDate(client.ReadAnswer()),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: 6\r\nDate: *\r\n\r\n"
              "abcdef");
    EXPECT_EQ(WithoutDate(client.ReadAnswer()),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\nContent-Length: 5\r\nDate: *\r\n\r\n"
              "whole");
    EXPECT_EQ(refused.load(), 2);

    // A Response with no connection holds every piece written to it. The length is announced as
    // twice the cap so that the held-bytes bound, not the length, is what refuses. 1 MiB pieces
    // are written until the cap is reached, the next single byte throws, and the count shows the
    // refused byte was not counted.
    Response response;
    response.set_content_length(Response::kMostHeldBody * 2);
    const std::string piece(1 << 20, 'x');
    for (uint64_t held = 0; held < Response::kMostHeldBody; held += piece.size()) response.WriteBody(piece);
    EXPECT_THROW(response.WriteBody("x"), std::length_error);
    EXPECT_EQ(response.body_bytes_written(), Response::kMostHeldBody);
}

TEST_F(ServerTest, FailingHandlerLeavesTheAnswerAsItStands) {
    Start([](ConnectionContext&, Request&, Response& response) {
        // The status and content set before the throw are still what the client receives.
        response.set_status(202);
        response.set_content("partial");
        throw std::runtime_error("boom");
    });
    EXPECT_TRUE(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n").starts_with("HTTP/1.1 202 Accepted\r\n"));
}

TEST_F(ServerTest, ContextKnowsBothEnds) {
    std::string seen;
    Start([&](ConnectionContext& context, Request& request, Response& response) {
        // The server was bound with port 0, so binding_port() is 0 and the last flag is 1
        // whichever local port the context reports.
        seen = context.binding_host() + "|" + context.local_address() + "|" + request.remote_address() + "|" +
               std::to_string(context.local_port() == context.binding_port() || context.binding_port() == 0);
        response.set_content("x");
    });
    Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(seen, "127.0.0.1|127.0.0.1|127.0.0.1|1");
}

TEST_F(ServerTest, SessionsAreBoundToClientAddressAndEndpoint) {
    Start([](ConnectionContext&, Request& request, Response& response) {
        StartSession(request, response);
        response.set_content(request.session_id());
    });
    std::string first = Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    std::string cookie = HeaderOf(first, "Set-Cookie");
    std::smatch match;
    // The session cookie carries a 15-character id drawn from letters, digits, "_" and "-", with
    // Path=/ and HttpOnly.
    ASSERT_TRUE(std::regex_match(cookie, match, std::regex("IDHTTPSESSIONID=([A-Za-z0-9_-]{15}); Path=/; HttpOnly")));
    std::string id = match[1];
    EXPECT_TRUE(first.ends_with(id));

    // A known id sent from the same address is reused: no new cookie, and the same id is seen by
    // the handler.
    std::string again = Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\nCookie: IDHTTPSESSIONID=" + id + "\r\n\r\n");
    EXPECT_EQ(HeaderOf(again, "Set-Cookie"), "");
    EXPECT_TRUE(again.ends_with(id));

    // The same id sent by a client from another loopback address is not accepted; a new session
    // and cookie are made.
    RawClient other("127.0.0.1", port, "127.0.0.2");
    ASSERT_TRUE(other.connected());
    other.Send("GET / HTTP/1.1\r\nHost: h\r\nCookie: IDHTTPSESSIONID=" + id + "\r\n\r\n");
    std::string elsewhere = other.ReadAnswer();
    EXPECT_NE(HeaderOf(elsewhere, "Set-Cookie"), "");
    EXPECT_FALSE(elsewhere.ends_with(id));

    // A second server does not know the first server's id either; the first server's store holds
    // two sessions, the original one and the one made for 127.0.0.2.
    HttpServer second_endpoint;
    second_endpoint.AddBinding("127.0.0.1", 0);
    second_endpoint.SetCommandHandler([](ConnectionContext&, Request& request, Response& response) {
        StartSession(request, response);
    });
    second_endpoint.Activate();
    std::string other_endpoint =
        Exchange(second_endpoint.bound_port(), "GET / HTTP/1.1\r\nHost: h\r\nCookie: IDHTTPSESSIONID=" + id + "\r\n\r\n");
    EXPECT_NE(HeaderOf(other_endpoint, "Set-Cookie"), "");
    EXPECT_EQ(server.sessions().size(), 2u);
}

TEST_F(ServerTest, SessionsLapseAndAreSwept) {
    // Long enough for the session to be seen before it lapses, even on a busy machine.
    server.settings().session_timeout = 3s;
    // A short sweep interval lets the lapsed session be removed soon after its 3 s run out, well
    // within the 20 s the test waits.
    server.settings().session_sweep_interval = 50ms;
    Start([](ConnectionContext&, Request& request, Response& response) { StartSession(request, response); });
    std::string cookie = HeaderOf(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n"), "Set-Cookie");
    ASSERT_FALSE(cookie.empty());
    EXPECT_EQ(server.sessions().size(), 1u);
    EXPECT_TRUE(Eventually([&] { return server.sessions().size() == 0; }, 20s));
    // "IDHTTPSESSIONID=" is 16 characters, so the 15-character id starts at offset 16; once swept,
    // that id is no longer honoured and a new cookie is sent.
    std::string id = cookie.substr(16, 15);
    EXPECT_NE(HeaderOf(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\nCookie: IDHTTPSESSIONID=" + id + "\r\n\r\n"),
                       "Set-Cookie"),
              "");
}

TEST_F(ServerTest, SessionsOffLeaveNoStore) {
    // With sessions off, the request has no store, StartSession returns false, and no cookie is
    // sent.
    server.settings().sessions = false;
    bool had_store = true;
    Start([&](ConnectionContext&, Request& request, Response& response) {
        had_store = request.session_store() != nullptr;
        EXPECT_FALSE(StartSession(request, response));
    });
    EXPECT_EQ(HeaderOf(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n"), "Set-Cookie"), "");
    EXPECT_FALSE(had_store);
}

}  // namespace
}  // namespace zelto::http
