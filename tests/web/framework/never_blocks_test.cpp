// Which requests the framework's handler chain declares never to block, and
// so has answered on the I/O thread that read them: a component that says so
// (the static files), and the chain's own 404 pages; every endpoint route
// runs on a worker.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "tests/web/framework/support/http_client.h"
#include "tests/web/framework/support/test_server.h"
#include "web/http/connection_context.h"
#include "web/http/request.h"
#include "web/http/response.h"
#include "web/http/server.h"

namespace zelto::web::test {
namespace {

std::string ThisThreadsName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Answers the name of the thread that ran it.
class TThreadNamer : public TWebComponent {
public:
    static constexpr const char* kClassName = "TThreadNamer";
    void Service(TServerContext&, Request&, Response& response) override { response.set_content(ThisThreadsName()); }
};

// The same, declared never to block.
class TInlineThreadNamer : public TThreadNamer {
public:
    static constexpr const char* kClassName = "TInlineThreadNamer";
    bool NeverBlocks(const Request&) const override { return true; }
};

class NeverBlocksTest : public ::testing::Test {
protected:
    NeverBlocksTest() : s({}, false) {
        s.context->Add<TThreadNamer>("/worker/*");
        s.context->Add<TInlineThreadNamer>("/inline/*");
        s.server->Start();
    }

    ProgramFolder folder;
    TestServer s;
};

TEST_F(NeverBlocksTest, OnlyComponentsThatDeclareItAreAnsweredOnTheIoThread) {
    // Many times each: nothing is learnt from how quick the answers were.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/inline/x").body, "http-io") << i;
        EXPECT_EQ(Fetch(s.Port(), "GET", "/zelto/worker/x").body, "http-worker") << i;
    }
}

TEST_F(NeverBlocksTest, TheChainDeclaresStaticFilesAndItsOwnPagesButNoEndpointRoute) {
    http::Request request;
    HttpAnswer probe = Fetch(s.Port(), "GET", "/zelto/index.html");  // the chain is started and serving
    ASSERT_EQ(probe.status, 200);
    http::HttpServer owner;
    http::ConnectionContext context(owner, http::Binding{"127.0.0.1", 0}, http::IpAddress(), 0, http::IpAddress(), 0);
    struct {
        const char* path;
        bool never_blocks;
    } cases[] = {
        {"/zelto/index.html", true},  // the static files component
        {"/zelto/public/img/5.jpg", true},
        {"/zelto/missing.txt", true},  // its 404
        {"/other/x", true},            // outside every context: the list's 404 page
        {"/zelto/inline/x", true},
        {"/zelto/core/inicio", false},  // an endpoint's route
        {"/zelto/core/nothing", false},
        {"/zelto/worker/x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(s.server->NeverBlocks(c.path, context, request), c.never_blocks);
    }
}

}  // namespace
}  // namespace zelto::web::test
