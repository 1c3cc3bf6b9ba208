// Chunk extensions and trailers on a real server: an oversized one is answered
// 431 long before the client has sent it all, and the connection is closed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "raw_client.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

using test::Exchange;
using test::RawClient;

struct OversizedCase {
    const char* name;
    std::string request;
};

TEST(ChunkedLimitsServerTest, OversizedExtensionOrTrailerIsAnswered431AndClosed) {
    HttpServer server;
    std::atomic<int> calls = 0;
    server.AddBinding("127.0.0.1", 0);
    server.SetCommandHandler([&](ConnectionContext&, Request&, Response& response) {
        ++calls;
        response.set_content("handled");
    });
    server.Activate();
    const uint16_t port = server.bound_port();

    const std::string head = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string five_mb(5u << 20, 'e');
    std::vector<OversizedCase> cases = {
        {"5 MB extension", head + "1;" + five_mb + "\r\nx\r\n0\r\n\r\n"},
        {"5 MB trailer", head + "1\r\nx\r\n0\r\nT: " + five_mb + "\r\n\r\n"},
    };
    for (const OversizedCase& c : cases) {
        RawClient client("127.0.0.1", port);
        ASSERT_TRUE(client.connected()) << c.name;
        // The server stops reading once it has answered: the rest is sent from
        // another thread, which gives up when the server closes.
        std::thread sender([&] { client.Send(c.request); });
        std::string answer = client.ReadAnswer();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 431 ")) << c.name << ": " << answer.substr(0, 200);
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << c.name;
        EXPECT_TRUE(client.WaitClosed()) << c.name;
        sender.join();
    }
    EXPECT_EQ(calls.load(), 0);
    EXPECT_TRUE(Exchange(port, "GET / HTTP/1.1\r\nHost: h\r\n\r\n").ends_with("handled"));
    server.Deactivate();
}

}  // namespace
}  // namespace zelto::http
