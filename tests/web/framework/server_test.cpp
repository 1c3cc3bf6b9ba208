// The server and its connectors over real sockets: default connector, keys,
// IPv6, all-address binding, bind failures, start and stop twice.
#include <gtest/gtest.h>

#include "tests/web/framework/support/http_client.h"
#include "tests/web/framework/support/test_server.h"
#include "web/web_exception.h"

namespace zelto::web::test {
namespace {

// Each test builds its own TestServer.
class ServerTest : public ::testing::Test {
protected:
    ProgramFolder folder;
};

TEST_F(ServerTest, NoConnectorAddedListensOn127001) {
    TestServer s;
    ASSERT_EQ(s.server->ConnectorCount(), 1u);
    EXPECT_EQ(s.server->ConnectorList()[0], "[127.0.0.1]:0");
    uint16_t port = s.Port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(Fetch(port, "GET", "/zelto/core/inicio").body, "inicio");
    EXPECT_FALSE(HttpClient("127.0.0.2", port).Connected());
}

// Keys are "[host]:port" for IPv4 and IPv6 alike. The empty host reaches both loopback IPv4
// addresses but not ::1.
TEST_F(ServerTest, ConnectorKeysAndAddresses) {
    struct {
        std::string host;
        std::string key;
        std::vector<std::string> reachable;
        std::vector<std::string> unreachable;
    } cases[] = {
        {"127.0.0.2", "[127.0.0.2]:0", {"127.0.0.2"}, {"127.0.0.1", "::1"}},
        {"::1", "[::1]:0", {"::1"}, {"127.0.0.1"}},
        {"", "[]:0", {"127.0.0.1", "127.0.0.2"}, {"::1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("host \"" + c.host + "\"");
        TestServer s({c.host});
        ASSERT_EQ(s.server->ConnectorList(), std::vector<std::string>{c.key});
        uint16_t port = s.Port();
        ASSERT_NE(port, 0);
        for (const auto& address : c.reachable) {
            HttpClient client(address, port);
            ASSERT_TRUE(client.Connected()) << address;
            EXPECT_EQ(client.Call("GET", "/zelto/core/inicio").body, "inicio") << address;
        }
        for (const auto& address : c.unreachable) EXPECT_FALSE(HttpClient(address, port).Connected()) << address;
    }
}

TEST_F(ServerTest, DuplicateConnectorKeyAddsNothing) {
    TestServer s({"127.0.0.1"}, false);
    // A second connector with an existing key throws and leaves the list unchanged.
    EXPECT_THROW(s.server->AddConnector("127.0.0.1", 0), EWebComponentException);
    EXPECT_EQ(s.server->ConnectorCount(), 1u);
    EXPECT_EQ(TServer::ConnectorKey("::1", 8999), "[::1]:8999");
    EXPECT_EQ(TServer::ConnectorKey("", 8999), "[]:8999");
}

TEST_F(ServerTest, ConnectorThatCannotBindStaysStoppedAndTheRestRuns) {
    // 192.0.2.1 is a documentation address, on no machine: binding it fails.
    TestServer s({"127.0.0.1", "192.0.2.1"});
    // One connector failing to bind does not stop the server from counting as started.
    EXPECT_TRUE(s.server->IsStarted());
    auto second = s.server->Connector("[192.0.2.1]:0");
    EXPECT_TRUE(second->IsStopped());
    EXPECT_EQ(Fetch(s.Port(0), "GET", "/zelto/core/inicio").body, "inicio");
}

// Starting twice neither adds a connector nor rebinds, so the port is kept. Stopping twice is
// harmless, and afterwards the port refuses connections.
TEST_F(ServerTest, StartAndStopTwice) {
    TestServer s({}, false);
    s.server->Stop();  // never started: nothing happens
    EXPECT_TRUE(s.server->IsStopped());
    s.server->Start();
    uint16_t port = s.Port();
    s.server->Start();
    EXPECT_EQ(s.server->ConnectorCount(), 1u);
    EXPECT_EQ(s.Port(), port);
    s.server->Stop();
    s.server->Stop();
    EXPECT_TRUE(s.server->IsStopped());
    EXPECT_FALSE(HttpClient("127.0.0.1", port).Connected());
}

TEST_F(ServerTest, ConnectorAddedToAStartedServerStartsAtOnce) {
    TestServer s;
    s.server->AddConnector("127.0.0.2", 0);
    // Index 1 is the connector just added; it listens without another Start.
    uint16_t port = s.Port(1);
    ASSERT_NE(port, 0);
    HttpClient client("127.0.0.2", port);
    EXPECT_EQ(client.Call("GET", "/zelto/core/inicio").body, "inicio");
}

TEST_F(ServerTest, ContextsNotRunningAnswerTheContextListPage) {
    TestServer s;
    // With the context handlers stopped, requests fall to the plain 404 page.
    s.server->ContextHandlers()->Stop();
    HttpAnswer answer = Fetch(s.Port(), "GET", "/zelto/core/inicio");
    EXPECT_EQ(answer.status_line, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(answer.body, "<html> 404 Not Found</html>");
}

}  // namespace
}  // namespace zelto::web::test
