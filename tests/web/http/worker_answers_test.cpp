// Answers a worker sends itself and those it hands back to the I/O thread,
// over real sockets: keep-alive requests after either, requests sent while a
// handler runs (read only after its answer, answered in order), an answer the
// socket takes only in part, the idle time-out after an answer, a client that
// leaves and a server that stops while a handler runs, and bytes left in the
// socket when the server stopped reading.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "web/http/file_serving.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::BodyOf;
using test::Eventually;
using test::Exchange;
using test::Get;
using test::kMesasBytes;
using test::kSmallReceiveBuffer;
using test::RawClient;
using test::StatusOf;

bool HeadHas(const std::string& answer, const std::string& line) {
    return answer.substr(0, answer.find("\r\n\r\n")).find(line) != std::string::npos;
}

// Bytes that differ along the way, so a piece lost, repeated or swapped shows.
std::string Pattern(size_t size, int seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 26);
    return text;
}

constexpr size_t kFileBytes = 1u << 20;      // sent from its descriptor, by the I/O thread
constexpr size_t kLargeBytes = 8u << 20;     // more than the socket takes at once

class WorkerAnswersTest : public test::ServerFixture {
protected:
    ~WorkerAnswersTest() override {
        releases = 1 << 30;
        server.Deactivate();
    }

    void Start() {
        Serve([this](ConnectionContext&, Request& request, Response& response) {
            ++handled;
            // Marks when the handler returns, however it does.
            struct MarkReturn {
                std::atomic<Clock::rep>& at;
                ~MarkReturn() { at = Clock::now().time_since_epoch().count(); }
            } mark{returned_at};
            const std::string n = request.param("n");
            if (request.path() == "/text") return response.set_content("answer " + n);
            if (request.path() == "/mesas") return response.set_content(n + Pattern(kMesasBytes, std::stoi(n)));
            if (request.path() == "/large") return response.set_content(Pattern(kLargeBytes, 5));
            if (request.path() == "/file") return ServeFile(request, response, file.path());
            if (request.path() == "/sleep") std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(n)));
            if (request.path() == "/hold") {
                // The n-th held request returns once `releases` reaches n.
                int me = ++held_inside;
                while (releases.load() < me) std::this_thread::sleep_for(1ms);
                ++held_returned;
            }
            response.set_content("done " + request.path());
        });
    }

    test::TempFile file{"worker_answers", Pattern(kFileBytes, 3)};
    std::atomic<int> held_inside = 0, held_returned = 0, releases = 0;
    std::atomic<Clock::rep> returned_at = 0;  // when the last handler returned
};

struct KeepAliveCase {
    const char* name;
    std::string request;
    bool head_only;
    std::string body;  // expected
};

TEST_F(WorkerAnswersTest, AnswersOfEveryKindFollowOneAnotherOnOneKeptConnection) {
    Start();
    std::vector<KeepAliveCase> cases = {
        {"short text", Get("/text?n=1"), false, "answer 1"},
        {"grid", Get("/mesas?n=7"), false, "7" + Pattern(kMesasBytes, 7)},
        {"file", Get("/file"), false, Pattern(kFileBytes, 3)},
        {"head", "HEAD /text?n=2 HTTP/1.1\r\nHost: h\r\n\r\n", true, ""},
        {"large", Get("/large"), false, Pattern(kLargeBytes, 5)},
        {"grid again", Get("/mesas?n=8"), false, "8" + Pattern(kMesasBytes, 8)},
    };
    RawClient client("127.0.0.1", port);
    for (int round = 0; round < 10; ++round) {
        for (const KeepAliveCase& c : cases) {
            client.Send(c.request);
            std::string answer = client.ReadAnswer(c.head_only);
            ASSERT_EQ(StatusOf(answer), 200) << c.name << " round " << round;
            EXPECT_FALSE(HeadHas(answer, "Connection: close")) << c.name;
            EXPECT_TRUE(BodyOf(answer) == c.body) << c.name << " round " << round;
        }
    }
    // The last request asks to close: answered, then the connection goes.
    client.Send(Get("/text?n=9", "Connection: close\r\n"));
    std::string last = client.ReadAnswer();
    EXPECT_EQ(BodyOf(last), "answer 9");
    EXPECT_TRUE(HeadHas(last, "Connection: close"));
    EXPECT_TRUE(client.WaitClosed(5s));
    EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; }));
}

TEST_F(WorkerAnswersTest, RequestsSentWhileAHandlerRunsWaitForItsAnswerAndAreAnsweredInOrder) {
    Start();
    RawClient client("127.0.0.1", port);
    client.Send(Get("/text?n=0"));  // a first answer sent by the worker, on the same connection
    ASSERT_EQ(BodyOf(client.ReadAnswer()), "answer 0");
    client.Send(Get("/hold"));
    ASSERT_TRUE(Eventually([&] { return held_inside.load() == 1; }));
    std::string more;
    for (int i = 1; i <= 5; ++i) more += Get(i % 2 ? "/text?n=" + std::to_string(i) : "/mesas?n=" + std::to_string(i));
    client.Send(more);
    // Nothing of them is read while the answer before them is unsent (the
    // pause is only a chance for a server that reads on to show it).
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(handled.load(), 2);
    releases = 1;
    EXPECT_EQ(BodyOf(client.ReadAnswer()), "done /hold");
    for (int i = 1; i <= 5; ++i) {
        std::string expected = i % 2 ? "answer " + std::to_string(i) : std::to_string(i) + Pattern(kMesasBytes, i);
        EXPECT_TRUE(BodyOf(client.ReadAnswer()) == expected) << i;
    }
    client.Send(Get("/text?n=6"));
    EXPECT_EQ(BodyOf(client.ReadAnswer()), "answer 6");
}

// The socket tells of new bytes once: bytes it told of that the server left
// unread (it was answering, or its read buffer filled) are read without
// waiting for another word from the socket, which never comes.
TEST_F(WorkerAnswersTest, PipelinedBytesLeftInTheSocketAreReadWithoutNewOnes) {
    Start();
    RawClient client("127.0.0.1", port);
    client.Send(Get("/text?n=0"));
    ASSERT_EQ(BodyOf(client.ReadAnswer()), "answer 0");
    client.Send(Get("/hold"));
    ASSERT_TRUE(Eventually([&] { return held_inside.load() == 1; }));
    // Far more than one read takes, all in the socket while the handler runs.
    constexpr int kRequests = 3000;
    std::string pipeline;
    for (int i = 1; i <= kRequests; ++i) pipeline += Get("/text?n=" + std::to_string(i));
    ASSERT_GT(pipeline.size(), 96u * 1024);
    std::thread sender([&] { client.Send(pipeline); });
    // A moment for the bytes to reach the socket and tell of themselves while
    // the handler runs; those that come later bring words of their own, and
    // are answered all the same.
    std::this_thread::sleep_for(200ms);
    releases = 1;
    EXPECT_EQ(BodyOf(client.ReadAnswer()), "done /hold");
    for (int i = 1; i <= kRequests; ++i) {
        ASSERT_EQ(BodyOf(client.ReadAnswer()), "answer " + std::to_string(i)) << i;
    }
    sender.join();
}

TEST_F(WorkerAnswersTest, TwoHundredPipelinedRequestsAreAnsweredInOrder) {
    Start();
    RawClient client("127.0.0.1", port);
    std::string pipeline;
    for (int i = 0; i < 200; ++i) pipeline += Get((i % 3 ? "/text?n=" : "/mesas?n=") + std::to_string(i));
    client.Send(pipeline);
    for (int i = 0; i < 200; ++i) {
        std::string expected = i % 3 ? "answer " + std::to_string(i) : std::to_string(i) + Pattern(kMesasBytes, i);
        ASSERT_TRUE(BodyOf(client.ReadAnswer()) == expected) << i;
    }
}

TEST_F(WorkerAnswersTest, AnAnswerTheSocketTakesOnlyInPartIsFinishedWholeByTheIoThread) {
    Start();
    for (int client_round = 0; client_round < 3; ++client_round) {
        RawClient client("127.0.0.1", port, "", kSmallReceiveBuffer);
        client.Send(Get("/large"));
        // Not read for a moment: the worker's send takes what the socket
        // holds (an answer read at once is whole all the same).
        ASSERT_TRUE(Eventually([&] { return handled.load() == 2 * client_round + 1; }));
        std::this_thread::sleep_for(100ms);
        std::string answer = client.ReadAnswer(false, 20s);
        ASSERT_EQ(StatusOf(answer), 200);
        EXPECT_TRUE(BodyOf(answer) == Pattern(kLargeBytes, 5));
        // The connection goes on after it.
        client.Send(Get("/text?n=" + std::to_string(client_round)));
        EXPECT_EQ(BodyOf(client.ReadAnswer()), "answer " + std::to_string(client_round));
    }
}

TEST_F(WorkerAnswersTest, TheIdleTimeOutCountsFromTheEndOfTheAnswerNeverDuringTheHandler) {
    server.settings().idle_timeout = 400ms;
    Start();
    struct IdleCase {
        const char* name;
        std::string path;
    };
    for (const IdleCase& c : {IdleCase{"short answer", "/text?n=1"}, IdleCase{"handler past the idle time", "/sleep?n=1000"},
                              IdleCase{"grid", "/mesas?n=2"}}) {
        RawClient client("127.0.0.1", port);
        client.Send(Get(c.path));
        std::string answer = client.ReadAnswer();
        EXPECT_EQ(StatusOf(answer), 200) << c.name;
        // Closed for being idle (the default of a minute would not come
        // within the wait), and no sooner than the idle time after the
        // handler returned: the answer went out after that.
        EXPECT_TRUE(client.WaitClosed(20s)) << c.name;
        auto idle = Clock::now() - Clock::time_point(Clock::duration(returned_at.load()));
        EXPECT_GE(idle, 400ms) << c.name;
    }
    EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; }));
    EXPECT_FALSE(Logged("disconnected"));  // idle past the keep-alive time: nothing to report
}

TEST_F(WorkerAnswersTest, AClientThatLeavesWhileItsHandlerRunsIsForgottenOnceItReturns) {
    Start();
    for (int i = 0; i < 3; ++i) {
        {
            RawClient client("127.0.0.1", port);
            client.Send(Get("/text?n=1"));
            ASSERT_EQ(StatusOf(client.ReadAnswer()), 200);
            client.Send(Get("/hold"));
            ASSERT_TRUE(Eventually([&] { return held_inside.load() == i + 1; }));
        }
        // The worker still has it (the pause is only a chance for a server
        // that frees it under the worker to show it).
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(server.connection_count(), 1u);
        releases = i + 1;
        EXPECT_TRUE(Eventually([&] { return held_returned.load() == i + 1; }));
        EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; })) << i;
    }
    EXPECT_EQ(StatusOf(Exchange(port, Get("/text?n=2"))), 200);
}

TEST_F(WorkerAnswersTest, StoppingWhileAHandlerIsOutClosesWithoutItsAnswerAndWaitsForIt) {
    // A grace period the idle connection's close never waits for, even on a
    // busy machine, and a wait for the handler that never runs out.
    server.settings().stop_grace = 5s;
    server.settings().stop_abandon_after = 60s;
    Start();
    RawClient held("127.0.0.1", port);
    held.Send(Get("/text?n=1"));
    ASSERT_EQ(BodyOf(held.ReadAnswer()), "answer 1");
    held.Send(Get("/hold"));
    RawClient idle("127.0.0.1", port);  // between two requests after an answer the worker sent
    idle.Send(Get("/text?n=2"));
    ASSERT_EQ(BodyOf(idle.ReadAnswer()), "answer 2");
    ASSERT_TRUE(Eventually([&] { return held_inside.load() == 1; }));

    auto start = Clock::now();
    std::thread stopper([&] { server.Deactivate(); });
    EXPECT_TRUE(idle.WaitClosed(20s));
    EXPECT_LT(Clock::now() - start, 5s);  // at once, not after the grace period
    // Past the grace period the held connection is closed without an
    // answer, its handler still running.
    EXPECT_TRUE(held.WaitClosed(30s));
    EXPECT_EQ(held.ReadAll(0ms), "");
    EXPECT_EQ(held_returned.load(), 0);
    releases = 1;
    stopper.join();
    EXPECT_EQ(held_returned.load(), 1);
    EXPECT_TRUE(Logged("closed by the server's stop while its handler ran"));
    EXPECT_FALSE(Logged("abandoned"));
    EXPECT_FALSE(server.active());
}

}  // namespace
}  // namespace zelto::http
