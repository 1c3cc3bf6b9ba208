// Clients that send or read slowly, or not at all, over real sockets: none of
// them may hold a thread, the body memory or another client's answer, and
// each is cut off by a deadline it cannot stretch (the log names it). Also:
// accepted sockets served at once, a bounded stop, failures on the I/O
// thread's path, and workers that follow the clients while handlers block.
#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "web/http/connection.h"
#include "web/http/file_serving.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Eventually;
using test::Exchange;
using test::Get;
using test::kMesasBytes;
using test::kSmallReceiveBuffer;
using test::RawClient;
using test::StatusOf;

// Threads of this process, and of them those with `name` (all when empty).
// A worker is named as it starts; it is never started by an I/O thread, so
// that no thread wears an I/O thread's name before it has its own.
size_t ThreadsNamed(const std::string& name = "") {
    size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            if (name.empty()) {
                ++count;
                continue;
            }
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string text;
            std::getline(comm, text);
            if (text == name) ++count;
        }
        ::closedir(tasks);
    }
    return count;
}

class SlowClientsTest : public test::ServerFixture {
protected:
    ~SlowClientsTest() override {
        release.set_value();
        server.Deactivate();
    }

    void Start() {
        // The I/O threads of servers stopped before this one may still be
        // ending: the tests that count I/O threads count this server's alone.
        ASSERT_TRUE(Eventually([] { return ThreadsNamed("http-io") == 0; })) << "earlier I/O threads never ended";
        Serve([this](ConnectionContext&, Request& request, Response& response) {
            ++handled;
            if (request.path() == "/mesas") return response.set_content(std::string(kMesasBytes, 'm'));
            if (request.path() == "/big") return response.set_content(std::string(32u << 20, 'b'));
            if (request.path() == "/large") return response.set_content(std::string(8u << 20, 'l'));
            if (request.path() == "/file") return ServeFile(request, response, file.path());
            if (request.path() == "/stuck") {
                stuck_entered = true;
                released.wait();
                stuck_returned = true;
            }
            if (request.path() == "/quickhold") {
                char name[32] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                if (std::string_view(name) == "http-io") ++answered_on_io_thread;
                if (quick_hold) {
                    ++held_inside;
                    released.wait();
                }
            }
            if (request.path() == "/nap") {
                int now = ++napping;
                for (int peak = nap_peak.load(); now > peak && !nap_peak.compare_exchange_weak(peak, now);) {
                }
                std::this_thread::sleep_for(1ms);  // short, but asleep, as a handler waiting on the database is
                --napping;
            }
            response.set_content(std::to_string(request.body().size()));
        });
    }

    // The longest of `count` exchanges of "/mesas" by other clients.
    Clock::duration SlowestOtherAnswer(int count) {
        Clock::duration slowest{};
        for (int i = 0; i < count; ++i) {
            auto start = Clock::now();
            std::string answer = Exchange(port, Get("/mesas"));
            EXPECT_EQ(answer.size() > kMesasBytes ? StatusOf(answer) : 0, 200) << i;
            slowest = std::max(slowest, Clock::now() - start);
        }
        return slowest;
    }

    test::TempFile file{"slow_clients", std::string(8u << 20, 'f')};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> stuck_entered = false, stuck_returned = false;
    std::atomic<int> napping = 0, nap_peak = 0;
    std::atomic<bool> quick_hold = false;
    std::atomic<int> answered_on_io_thread = 0, held_inside = 0;
};

struct NonReaderCase {
    const char* name;
    std::string request;
    int clients;
    int pipelined;
};

TEST_F(SlowClientsTest, ClientsThatNeverReadHoldNoThreadAndNoOtherClientsAnswer) {
    server.settings().max_workers = 64;
    // No worker ends during the test, so that none still ending is counted
    // beside the one that replaced it.
    server.settings().worker_idle_time = std::chrono::hours(1);
    Start();
    size_t threads_before = ThreadsNamed();
    std::vector<NonReaderCase> cases = {
        {"pipelined grid reads", Get("/mesas"), 300, 200},
        {"downloads of a large file", Get("/file"), 300, 1},
        {"pipelined large answers", Get("/large"), 30, 20},
    };
    for (const NonReaderCase& c : cases) {
        std::string pipeline;
        for (int i = 0; i < c.pipelined; ++i) pipeline += c.request;
        std::vector<std::unique_ptr<RawClient>> peers;
        for (int i = 0; i < c.clients; ++i) {
            peers.push_back(std::make_unique<RawClient>("127.0.0.1", port, "", kSmallReceiveBuffer));
            peers.back()->Send(pipeline);
        }
        // Their first answers are under way and stuck in the sockets.
        ASSERT_TRUE(Eventually([&] { return handled.load() >= c.clients; })) << c.name;
        // Only a chance for a server that goes on reading behind an unsent
        // answer to show it (the check of `handled` below); a correct one
        // reads nothing more however long this lasts.
        std::this_thread::sleep_for(200ms);
        // Served while the peers hold their answers unread (a client that
        // waited for them would wait for their send time-out of a minute).
        EXPECT_LT(SlowestOtherAnswer(20), 20s) << c.name;
        // A connection whose answer is unsent reads no further request (what
        // the kernel's socket buffers took aside), and the threads stay within
        // their bounds, however many peers there are.
        if (c.pipelined > 1) {
            EXPECT_LT(handled.load(), c.clients * c.pipelined) << c.name;
        }
        EXPECT_LE(ThreadsNamed("http-io"), server.io_thread_count()) << c.name;
        EXPECT_LE(server.worker_count(), 64u) << c.name;
        EXPECT_LE(ThreadsNamed(), threads_before + server.io_thread_count() + 64 + 1) << c.name;
        peers.clear();
        EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; })) << c.name;
        handled = 0;
    }
}

TEST_F(SlowClientsTest, EveryClientOfAnAcceptBatchIsServedWhileAnotherDoesNotRead) {
    server.settings().io_threads = 1;  // the batch and the non-reader on one I/O thread
    Start();
    RawClient stalled("127.0.0.1", port, "", kSmallReceiveBuffer);
    stalled.Send(Get("/big"));
    ASSERT_TRUE(Eventually([&] { return handled.load() == 1; }));
    // Many connections at once, so that they are accepted in batches.
    constexpr int kClients = 200;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<RawClient>("127.0.0.1", port));
    // Each is answered while the stalled one still holds its answer (for its
    // send time-out of a minute): none waits for it.
    auto start = Clock::now();
    for (auto& client : clients) client->Send(Get("/mesas"));
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(StatusOf(clients[i]->ReadAnswer(false, 20s)), 200) << i;
    }
    EXPECT_LT(Clock::now() - start, 30s);
}

TEST_F(SlowClientsTest, ASmallBodyIsNotRefusedWhileHugeAnnouncedOnesTrickleAndTheTricklersAreCutOff) {
    EXPECT_EQ(server.settings().min_receive_rate, 1024u);
    server.settings().receive_rate_window = 2s;  // each byte still comes within body_read_timeout
    Start();
    // Four bodies announced at the per-body limit fill the whole body budget
    // by their announced lengths.
    std::vector<std::unique_ptr<RawClient>> tricklers;
    for (int i = 0; i < 4; ++i) {
        tricklers.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        tricklers.back()->Send("POST /upload HTTP/1.1\r\nHost: h\r\nContent-Length: 67108864\r\n\r\nx");
    }
    std::atomic<bool> trickling = true;
    std::thread trickle([&] {
        while (trickling) {
            for (auto& client : tricklers) client->Send("x");
            std::this_thread::sleep_for(200ms);
        }
    });
    // Only a chance for a server that counts announced lengths to have read
    // the four heads and filled its budget with them: a correct one takes the
    // small body whenever it comes.
    std::this_thread::sleep_for(300ms);
    std::string waiter = R"({"mesa":"12","produto":"0042","quantidade":1,"observacao":""})";
    std::string small = "POST /add HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(waiter.size()) +
                        "\r\n\r\n" + waiter;
    for (int i = 0; i < 5; ++i) {
        std::string answer = Exchange(port, small);
        EXPECT_EQ(StatusOf(answer), 200) << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\n" + std::to_string(waiter.size()))) << answer;
    }
    // A byte every 200 ms is far below the least rate: past the allowance
    // (a window of 2 s) each trickler is cut off, though no single read came
    // late, and well before a read's time-out of 30 s could end it.
    auto start = Clock::now();
    for (auto& client : tricklers) EXPECT_TRUE(client->WaitClosed(20s));
    EXPECT_LT(Clock::now() - start, 20s);
    trickling = false;
    trickle.join();
    EXPECT_TRUE(Logged("127.0.0.1:"));
    EXPECT_TRUE(Logged("sent its request body too slowly"));
    EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; }));
}

TEST_F(SlowClientsTest, ADripReaderIsCutOffByTheWholeAnswersDeadline) {
    EXPECT_EQ(server.settings().min_send_rate, 1024u);
    server.settings().send_timeout = 4s;
    server.settings().min_send_rate = 4u << 20;
    Start();
    RawClient drip("127.0.0.1", port);
    drip.Send(Get("/big"));
    // It reads steadily enough that no single wait passes the send time-out,
    // but below the least rate: only the whole answer's deadline cuts it off.
    auto start = Clock::now();
    bool closed = false;
    while (Clock::now() - start < 40s) {
        long got = drip.ReadSome(8192, 5s);
        if (got == 0) {
            closed = true;
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_LT(Clock::now() - start, 30s);
    EXPECT_TRUE(Eventually([&] { return Logged("did not read its answer in time"); }));
    EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; }));
}

TEST_F(SlowClientsTest, StopIsBoundedWithAStuckHandlerAndAClientThatDoesNotRead) {
    server.settings().stop_grace = 500ms;
    server.settings().stop_abandon_after = 500ms;
    Start();
    RawClient stuck("127.0.0.1", port);
    stuck.Send(Get("/stuck"));
    RawClient stalled("127.0.0.1", port, "", kSmallReceiveBuffer);
    stalled.Send(Get("/big"));
    ASSERT_TRUE(Eventually([&] { return stuck_entered.load() && handled.load() == 2; }));
    // The handler is held for good: a stop that waited for it would never end.
    auto start = Clock::now();
    server.Deactivate();
    EXPECT_LT(Clock::now() - start, 20s);
    EXPECT_FALSE(server.active());
    EXPECT_TRUE(Logged("abandoned"));
    EXPECT_TRUE(stuck.WaitClosed());
    EXPECT_TRUE(stalled.WaitClosed());
    // The abandoned handler may still return: what it uses is still there.
    release.set_value();
    release = std::promise<void>();
    EXPECT_TRUE(Eventually([&] { return stuck_returned.load(); }));
    // Setting stuck_returned is the handler's last touch of this fixture; a
    // moment for its worker to finish before the next test, which nothing
    // here depends on.
    std::this_thread::sleep_for(50ms);
}

TEST_F(SlowClientsTest, ARouteQuickManyTimesThatBlocksOnManyConnectionsLeavesTheIoThreadServing) {
    server.settings().io_threads = 1;
    Start();
    RawClient prover("127.0.0.1", port);
    for (int i = 0; i < 200; ++i) {
        prover.Send(Get("/quickhold"));
        ASSERT_EQ(StatusOf(prover.ReadAnswer()), 200) << i;
    }
    quick_hold = true;
    constexpr int kHolders = 10;
    std::vector<std::unique_ptr<RawClient>> holders;
    for (int i = 0; i < kHolders; ++i) {
        holders.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        holders.back()->Send(Get("/quickhold"));
    }
    ASSERT_TRUE(Eventually([&] { return held_inside.load() == kHolders; })) << held_inside.load() << " held";
    // Each blocks a worker; the one I/O thread goes on serving.
    EXPECT_EQ(answered_on_io_thread.load(), 0);
    EXPECT_EQ(ThreadsNamed("http-io"), 1u);
    // The holders are held for good: an I/O thread they blocked would answer
    // no one.
    EXPECT_LT(SlowestOtherAnswer(10), 20s);
    release.set_value();
    release = std::promise<void>();
    for (auto& holder : holders) EXPECT_EQ(StatusOf(holder->ReadAnswer()), 200);
}

// The step that fails, when the hook is armed.
std::atomic<const char*> failing_step{nullptr};

void FailAtStep(std::string_view step) {
    const char* failing = failing_step.load();
    if (failing != nullptr && step == failing) throw std::bad_alloc();
}

TEST_F(SlowClientsTest, AFailureOnTheIoThreadsPathClosesItsConnectionAndIsLogged) {
    server.settings().io_threads = 1;  // one I/O thread takes the steps in the order the clients come
    Start();
    reactor_fault_for_tests = &FailAtStep;
    size_t failures = 0;
    for (const char* step : {"receive", "ready", "submit", "answered"}) {
        // The connection of the last exchange is gone, so only this step's fails.
        ASSERT_TRUE(Eventually([&] { return server.connection_count() == 0; })) << step;
        const bool on_ready = std::string_view(step) == "ready";
        if (!on_ready) failing_step = step;
        RawClient client("127.0.0.1", port);
        if (on_ready) {
            // The connection waits for its request first: it tried its read at
            // its start, before the one I/O thread accepted the next client
            // (whose own end must be over before the step fails).
            ASSERT_TRUE(Eventually([&] { return server.connection_count() == 1; })) << step;
            ASSERT_EQ(StatusOf(Exchange(port, Get("/mesas"))), 200) << step;
            ASSERT_TRUE(Eventually([&] { return server.connection_count() == 1; })) << step;
            failing_step = step;
        }
        client.Send(Get("/mesas"));
        EXPECT_EQ(client.ReadAll(5s), "") << step;
        EXPECT_TRUE(Eventually([&] { return server.connection_count() == 0; })) << step;
        EXPECT_EQ(Count("failed on the I/O thread"), ++failures) << step;
        failing_step = nullptr;
        EXPECT_EQ(StatusOf(Exchange(port, Get("/mesas"))), 200) << step;
    }
    reactor_fault_for_tests = nullptr;
}

TEST_F(SlowClientsTest, WorkersFollowTheClientsWhileShortHandlersWaitOnSomething) {
    Start();
    constexpr int kClients = 64;
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([this] {
            RawClient client("127.0.0.1", port);
            for (int n = 0; n < 100; ++n) {
                client.Send(Get("/nap"));
                if (client.ReadAnswer().empty()) return;
            }
        });
    }
    for (auto& client : clients) client.join();
    // A millisecond each: below any "long handler" threshold, yet the
    // requests in flight grew towards the clients rather than staying at
    // about one per CPU.
    EXPECT_GE(nap_peak.load(), kClients / 3) << "workers " << server.worker_count();
}

}  // namespace
}  // namespace zelto::http
