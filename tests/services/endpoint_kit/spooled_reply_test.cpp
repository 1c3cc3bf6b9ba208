// A route whose operation answers through a spool: the answer a client gets
// is the one a text route gives for the same text, to the byte (status line,
// headers, body), whether the spool kept the text in memory or sent it from
// its file.
#include <gtest/gtest.h>

#include <string>

#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/route_table.h"
#include "tests/web/framework/support/http_client.h"
#include "web/connector.h"
#include "web/server.h"

namespace zelto {
namespace {

// About 300 KB of JSON, escapes and text beyond ASCII included.
const std::string& LargeText() {
    static const std::string text = [] {
        std::string t = R"({"data":{"produto":[)";
        for (int i = 0; i < 6000; ++i) {
            if (i > 0) t += ',';
            t += R"({"id":)" + std::to_string(i) + R"(,"nome":"Feij\u00e3o \"preto\" n)" + std::to_string(i) + R"("})";
        }
        return t + "]}}";
    }();
    return text;
}

// Feeds the same text in 1000-byte pieces, calling Spill after each; the routes pass 64 KiB, below
// the text's size, or 1 GiB, above it, so one spool answers from its file and the other from
// memory.
SpooledText Spool(size_t memory_limit) {
    TextSpool spool(memory_limit);
    const std::string& text = LargeText();
    for (size_t at = 0; at < text.size(); at += 1000) {
        // std::string::append clamps the count at the string's end, so the last piece is shorter:
        // a 300500-byte text ends with a 500-byte piece at 300000.
        spool.Tail().append(text, at, 1000);
        spool.Spill();
    }
    return spool.Finish();
}

class TSpoolEndpoint : public TEndpoint<TSpoolEndpoint> {
public:
    static constexpr const char* kClassName = "TSpoolEndpoint";
    static const RouteTable& Table() {
        using R = web::Request&;
        // Each spooled route has a text twin of the same kind (plain or kHtml), so every case
        // compares like with like.
        static const RouteTable table = {
            {"text", "", "GET", kAnyCaller, Text([](R) { return LargeText(); })},
            {"infile", "", "GET", kAnyCaller, Spooled([](R) { return Spool(64 * 1024); })},
            {"inmemory", "", "GET", kAnyCaller, Spooled([](R) { return Spool(1u << 30); })},
            {"html/text", kHtml, "GET", kAnyCaller, Text([](R) { return LargeText(); })},
            {"html/infile", kHtml, "GET", kAnyCaller, Spooled([](R) { return Spool(64 * 1024); })},
        };
        return table;
    }
};

web::test::HttpAnswer Get(uint16_t port, const std::string& path) {
    // Both routes of an html pair get the same Accept header, so their answers differ only in how
    // the body was produced.
    const bool html = path.find("/html/") != std::string::npos;
    web::test::HttpAnswer answer = web::test::Fetch(port, "GET", path, html ? "Accept: text/html\r\n" : "");
    // Values are blanked, not erased, so header names and order still take part in the comparison.
    for (auto& [name, value] : answer.headers)
        if (name == "Date" || name == "Set-Cookie") value.clear();  // differ from answer to answer
    return answer;
}

TEST(SpooledReplyTest, AnsweredAsTheSameTextRouteWouldBeFromMemoryOrFromTheFile) {
    // Port 0 lets the system pick a free port; BoundPort reads it back below.
    auto server = std::make_shared<web::TServer>("127.0.0.1", 0);
    auto context = std::make_shared<web::TWebAppContext>("zelto", true);
    MountEndpoint<TSpoolEndpoint>(*context, "/spool/*");
    server->Add(context);
    server->Start();
    auto connector = std::dynamic_pointer_cast<web::THTTPConnector>(server->Connector(server->ConnectorList().at(0)));
    ASSERT_TRUE(connector);
    const auto port = static_cast<uint16_t>(connector->BoundPort());
    struct {
        const char* text_path;
        const char* spooled_path;
    } cases[] = {
        {"/zelto/spool/text", "/zelto/spool/infile"},
        {"/zelto/spool/text", "/zelto/spool/inmemory"},
        {"/zelto/spool/html/text", "/zelto/spool/html/infile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spooled_path);
        web::test::HttpAnswer expected = Get(port, c.text_path);
        web::test::HttpAnswer answer = Get(port, c.spooled_path);
        ASSERT_EQ(expected.status, 200);
        EXPECT_EQ(answer.status_line, expected.status_line);
        EXPECT_EQ(answer.headers, expected.headers);
        // Size first, then a bare equality, so a mismatch reports lengths instead of printing the
        // whole body.
        EXPECT_EQ(answer.body.size(), LargeText().size());
        EXPECT_TRUE(answer.body == LargeText());
    }
}

}  // namespace
}  // namespace zelto
