// What clients that send slowly or send a lot may hold, over real sockets:
// unfinished headers count against the server's budget for the bytes kept
// between reads (a client past it is answered 503), and a body must keep
// arriving at the least rate in every window, whatever came before it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::RawClient;
using test::StatusOf;

class RequestBudgetsTest : public ::testing::Test {
protected:
    ~RequestBudgetsTest() override { server.Deactivate(); }

    void Start() {
        server.AddBinding("127.0.0.1", 0);
        server.SetLog([this](std::string_view line) { log.Add(line); });
        server.SetCommandHandler([](ConnectionContext&, Request& request, Response& response) {
            response.set_content(std::to_string(request.body().size()));
        });
        server.Activate();
        port = server.bound_port();
    }

    HttpServer server;
    uint16_t port = 0;
    test::LogLines log;
};

// The start of a request whose header goes on: `pad` bytes of one field.
std::string UnfinishedHeader(size_t pad) { return "GET /h HTTP/1.1\r\nHost: h\r\nX-Pad: " + std::string(pad, 'p'); }

TEST_F(RequestBudgetsTest, UnfinishedHeadersHoldNoMoreThanTheirBudgetAndGiveItBackWhenDone) {
    EXPECT_EQ(server.settings().max_total_header_bytes, 64ull << 20);
    constexpr uint64_t kBudget = 16 * 1024;
    constexpr size_t kPad = 3000;
    server.settings().max_total_header_bytes = kBudget;
    Start();
    // One client after another sends the start of a large header and stops:
    // each is kept (its bytes counted) until the budget is full, then each
    // is refused at once.
    std::vector<std::unique_ptr<RawClient>> kept;
    int refused = 0;
    for (int i = 0; i < 10; ++i) {
        auto client = std::make_unique<RawClient>("127.0.0.1", port);
        const uint64_t before = server.header_bytes_held();
        client->Send(UnfinishedHeader(kPad));
        std::string answer;
        ASSERT_TRUE(Eventually([&] {
            if (server.header_bytes_held() >= before + kPad) return true;
            answer += client->ReadAll(10ms);
            return !answer.empty();
        })) << i;
        EXPECT_LE(server.header_bytes_held(), kBudget) << i;
        if (answer.empty()) {
            EXPECT_EQ(refused, 0) << i << ": kept after a refusal, with nothing given back";
            kept.push_back(std::move(client));
            continue;
        }
        answer += client->ReadAll();
        EXPECT_EQ(StatusOf(answer), 503) << i << ": " << answer;
        EXPECT_TRUE(client->WaitClosed()) << i;
        ++refused;
    }
    // Every kept client counts what it holds: together no more than the budget.
    EXPECT_GE(kept.size(), 2u);
    EXPECT_GE(refused, 2);
    EXPECT_GE(server.header_bytes_held(), kept.size() * kPad);
    EXPECT_LE(server.header_bytes_held(), kBudget);
    EXPECT_TRUE(log.Contains("max_total_header_bytes"));
    // The kept headers end: each is answered, and the budget is all free again.
    for (auto& client : kept) {
        client->Send("\r\n\r\n");
        EXPECT_EQ(StatusOf(client->ReadAnswer()), 200);
    }
    EXPECT_EQ(server.header_bytes_held(), 0u);
    RawClient again("127.0.0.1", port);
    again.Send(UnfinishedHeader(kPad));
    EXPECT_TRUE(Eventually([&] { return server.header_bytes_held() >= kPad; }));
    again.Send("\r\n\r\n");
    EXPECT_EQ(StatusOf(again.ReadAnswer()), 200);
}

struct RateCase {
    const char* name;
    size_t burst;          // sent at once after the header
    size_t per_step;       // then this many bytes every 100 ms
    bool cut_off;
};

TEST_F(RequestBudgetsTest, ABodyMustKeepItsLeastRateInEveryWindowWhateverCameBefore) {
    EXPECT_EQ(server.settings().min_receive_rate, 1024u);
    EXPECT_EQ(server.settings().receive_rate_window, 10s);
    // 2 KiB in every two seconds: a sender held up for most of a second on a
    // busy machine still keeps the rate.
    server.settings().receive_rate_window = 2s;
    Start();
    constexpr size_t kBody = 1 << 20;
    const RateCase cases[] = {
        // A quarter of a MiB at once earned four minutes at the least rate
        // as credit; counted per window, the trickle after it is cut off.
        {"fast, then a byte every 100 ms", 256 * 1024, 1, true},
        {"nothing at once, then four times the least rate", 0, 410, false},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t length = c.per_step == 1 ? kBody : c.burst + 40 * c.per_step;  // two windows of steps
        RawClient client("127.0.0.1", port);
        client.Send("POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
                    std::string(c.burst, 'b'));
        size_t sent = c.burst;
        bool closed = false;
        while (sent < length && !closed) {
            std::this_thread::sleep_for(100ms);
            // Nothing is answered before the whole body: only the close can come.
            closed = client.ReadSome(1, 1ms) == 0;
            if (closed || sent >= c.burst + 60 * c.per_step) break;  // six seconds: three windows
            const size_t step = std::min(c.per_step, length - sent);
            client.Send(std::string(step, 'b'));
            sent += step;
        }
        if (c.cut_off) {
            EXPECT_TRUE(closed || client.WaitClosed(20s));
            EXPECT_TRUE(log.Contains("sent its request body too slowly"));
        } else {
            EXPECT_FALSE(closed);
            std::string answer = client.ReadAnswer();
            EXPECT_EQ(StatusOf(answer), 200) << answer;
            EXPECT_TRUE(answer.ends_with("\r\n\r\n" + std::to_string(length))) << answer;
        }
    }
}

}  // namespace
}  // namespace zelto::http
