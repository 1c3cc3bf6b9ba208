/*
 * Tests the web server's assembly in a temporary program folder set for each test. Config.ini
 * supplies the port and bind.txt supplies one listening address per line. StartWebServer builds
 * HttpServer, and FreeWebServer resets it to null between cases and in TearDown. A bind file that
 * repeats an address makes StartWebServer throw before the server starts, so its connectors can be
 * read without listening.
 */
#include <gtest/gtest.h>

#include "service/web_server_guardian.h"
#include "tests/support/temp_folder.h"
#include "util/program_folder.h"
#include "web/app_context.h"

namespace zelto {
namespace {

using Strings = std::vector<std::string>;

class WebServerAssemblyTest : public ::testing::Test {
protected:
    // The program folder has to be set before StartWebServer, which reads Config.ini and bind.txt
    // from it.
    void SetUp() override { SetProgramFolder(folder.Path()); }
    void TearDown() override {
        // Freeing the server before the folder is cleared leaves HttpServer null for the next
        // test.
        FreeWebServer();
        SetProgramFolder("");
    }
    test::TempFolder folder;
};

// Every bind file here ends with a repeated line, so the assembly stops before
// the server starts and nothing listens: the test sees the endpoints it added.
TEST_F(WebServerAssemblyTest, OneEndpointPerLineOfTheBindFileOnThePort) {
    struct Case {
        const char* config;
        const char* bind;
        Strings keys;
    };
    for (const Case& c : {
             // With no port set, 8999 is used. Keys take the form "[address]:port", and the
             // repeated second line ends the list.
             Case{"", "127.0.0.1\r\n127.0.0.1\r\n", {"[127.0.0.1]:8999"}},
             Case{"[WEBSERVER]\r\nPORTA=12345\r\n", "\r\n::1\r\n10.1.1.1\r\n\r\n", {"[]:12345", "[::1]:12345", "[10.1.1.1]:12345"}},
             Case{"[WEBSERVER]\r\nPORTA=abc\r\n", "::1\n10.0.0.1\r10.0.0.2\r\n::1", {"[::1]:8999", "[10.0.0.1]:8999", "[10.0.0.2]:8999"}},
             Case{"", " 127.0.0.1\r\n127.0.0.1 \r\n 127.0.0.1\r\n", {"[ 127.0.0.1]:8999", "[127.0.0.1 ]:8999"}},
         }) {
        folder.Write("Config.ini", c.config);
        folder.Write("bind.txt", c.bind);
        // The repeat throws, yet HttpServer stays assigned, which is what lets the connectors be
        // checked.
        EXPECT_ANY_THROW(StartWebServer()) << c.bind;
        ASSERT_NE(HttpServer, nullptr);
        EXPECT_EQ(HttpServer->ConnectorList(), c.keys) << c.bind;
        EXPECT_FALSE(HttpServer->IsStarted());
        FreeWebServer();
        EXPECT_EQ(HttpServer, nullptr);
    }
}

TEST_F(WebServerAssemblyTest, ContextZeltoWithTheStaticComponentAtTheRoot) {
    // Port 0 lets the server listen on a free port, so the test can start it for real.
    folder.Write("Config.ini", "[WEBSERVER]\r\nPORTA=0\r\n");
    StartWebServer();
    ASSERT_NE(HttpServer, nullptr);
    EXPECT_TRUE(HttpServer->IsStarted());
    // Without bind.txt the server listens on 127.0.0.1 alone.
    EXPECT_EQ(HttpServer->ConnectorList(), Strings{"[127.0.0.1]:0"});
    const auto& contexts = HttpServer->ContextHandlers();
    // The context handler is expected to be a collection holding exactly one web app context.
    auto* list = dynamic_cast<web::THandlerCollection*>(contexts.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Handlers().size(), 1u);
    auto* context = dynamic_cast<web::TWebAppContext*>(list->Handlers()[0].get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetContextPath(), "zelto");
    EXPECT_TRUE(context->AutoStartSession());
    const auto& mappings = context->WebComponentHandler().Mappings();
    ASSERT_FALSE(mappings.empty());
    // The first mapping sends the root path "/" to the default static component.
    EXPECT_EQ(mappings[0].FWebComponentName, "TDefaultWebComponent");
    EXPECT_EQ(mappings[0].FPathSpecs, Strings{"/"});
}

}  // namespace
}  // namespace zelto
