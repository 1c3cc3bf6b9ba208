// The server's listening side: which addresses a binding listens on, a
// binding that fails leaving nothing bound, and a stop that closes the
// connections and lets the handlers in flight finish their answers.
#include "web/http/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "raw_client.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::Exchange;
using test::RawClient;

TEST(ServerBindingTest, HostWithColonListensOnIpv6) {
    HttpServer v6;
    v6.AddBinding("::1", 0);
    v6.SetCommandHandler([](ConnectionContext& context, Request&, Response& response) {
        response.set_content(context.remote_address());
    });
    try {
        v6.Activate();
    } catch (const std::system_error&) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    RawClient client("::1", v6.bound_port());
    client.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n::1"));
    EXPECT_FALSE(RawClient("127.0.0.1", v6.bound_port()).connected());
}

TEST(ServerBindingTest, EmptyHostListensOnEveryIpv4Address) {
    HttpServer any;
    any.AddBinding("", 0);
    any.SetCommandHandler([](ConnectionContext& context, Request&, Response& response) {
        response.set_content(context.local_address());
    });
    any.Activate();
    RawClient client("127.0.0.2", any.bound_port());
    client.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n127.0.0.2"));
}

TEST(ServerBindingTest, FailedBindingLeavesNothingBound) {
    HttpServer occupant;
    occupant.AddBinding("127.0.0.1", 0);
    occupant.Activate();
    // The free port is taken on an address of its own: the clients of other
    // programs' tests, which take their ports on 127.0.0.1, cannot take it
    // meanwhile.
    uint16_t free_port = 0;
    {
        HttpServer probe;
        probe.AddBinding("127.0.0.3", 0);
        probe.Activate();
        free_port = probe.bound_port();
    }
    HttpServer server;
    server.AddBinding("127.0.0.3", free_port);
    server.AddBinding("127.0.0.1", occupant.bound_port());  // address in use
    EXPECT_THROW(server.Activate(), std::system_error);
    EXPECT_FALSE(server.active());
    HttpServer again;
    again.AddBinding("127.0.0.3", free_port);
    EXPECT_NO_THROW(again.Activate());
    HttpServer foreign;
    foreign.AddBinding("192.0.2.1", 0);  // not an address of this machine
    EXPECT_THROW(foreign.Activate(), std::system_error);
}

TEST(ServerStopTest, DeactivateClosesConnectionsAndWaitsForHandlers) {
    HttpServer server;
    server.AddBinding("127.0.0.1", 0);
    std::atomic<bool> in_handler = false, handler_done = false;
    server.SetCommandHandler([&](ConnectionContext&, Request& request, Response& response) {
        if (request.path() == "/slow") {
            in_handler = true;
            std::this_thread::sleep_for(300ms);
            handler_done = true;
        }
        response.set_content("x");
    });
    server.Activate();
    uint16_t port = server.bound_port();
    RawClient idle("127.0.0.1", port);
    idle.Send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    ASSERT_FALSE(idle.ReadAnswer().empty());
    RawClient busy("127.0.0.1", port);
    busy.Send("GET /slow HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_TRUE(Eventually([&] { return in_handler.load(); }));
    server.Deactivate();
    EXPECT_TRUE(handler_done.load());
    EXPECT_EQ(server.connection_count(), 0u);
    EXPECT_TRUE(idle.WaitClosed());
    // The request in flight was answered whole before its connection closed.
    std::string answer = busy.ReadAnswer();
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.substr(answer.size() - 1), "x");
    EXPECT_TRUE(busy.WaitClosed());
    RawClient late("127.0.0.1", port);
    EXPECT_FALSE(late.connected());
    // It can listen again.
    server.Activate();
    EXPECT_FALSE(Exchange(server.bound_port(), "GET / HTTP/1.1\r\nHost: h\r\n\r\n").empty());
}
}  // namespace
}  // namespace zelto::http
