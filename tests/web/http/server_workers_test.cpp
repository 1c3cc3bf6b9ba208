// Who runs what: handlers on workers that grow while handlers block, stop at
// their cap and end when idle; the requests declared never to block on the
// I/O threads, and no other however quick it has been; connections waiting
// for their client on no thread at all.
#include <dirent.h>
#include <pthread.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::Exchange;
using test::Get;
using test::RawClient;

// The threads of this process.
size_t ThreadsOfThisProcess() {
    size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) {
            if (entry->d_name[0] != '.') ++count;
        }
        ::closedir(tasks);
    }
    return count;
}

// Handlers of "/hold" wait until the gate opens; the gate counts them in and
// keeps the most that were inside at once.
struct Gate {
    void Hold() {
        std::unique_lock lock(mutex);
        ++inside;
        peak = std::max(peak, inside);
        opened.wait(lock, [&] { return open; });
        --inside;
    }
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void Close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    int Inside() {
        std::lock_guard lock(mutex);
        return inside;
    }

    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int inside = 0;
    int peak = 0;
};

std::string ThisThreadsName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

class ServerWorkersTest : public ::testing::Test {
protected:
    // A test that fails midway leaves no handler waiting for the server's stop.
    ~ServerWorkersTest() override { gate.Open(); }

    void Start() {
        server.AddBinding("127.0.0.1", 0);
        server.SetCommandHandler([this](ConnectionContext&, Request& request, Response& response) {
            if (request.path() == "/sometimes" || request.path() == "/nap" || request.path() == "/fixed") {
                std::lock_guard lock(answered_mutex);
                answered_on = ThisThreadsName();
            }
            // Short, but asleep most of the time, as a handler waiting on the database is.
            if (request.path() == "/nap") std::this_thread::sleep_for(100us);
            if (request.path() == "/hold" || (request.path() == "/sometimes" && hold_sometimes)) gate.Hold();
            if (request.path() == "/open") gate.Open();
            response.set_content(request.path());
        });
        server.SetInlineRoutes(
            [](const ConnectionContext&, const Request& request) { return request.path() == "/fixed"; });
        server.Activate();
        port = server.bound_port();
    }

    // `count` clients whose requests hold a handler each.
    std::vector<std::unique_ptr<RawClient>> Holders(int count) {
        std::vector<std::unique_ptr<RawClient>> holders;
        for (int i = 0; i < count; ++i) {
            holders.push_back(std::make_unique<RawClient>("127.0.0.1", port));
            holders.back()->Send(Get("/hold"));
        }
        return holders;
    }

    Gate gate;
    std::atomic<bool> hold_sometimes = false;
    std::string AnsweredOn() {
        std::lock_guard lock(answered_mutex);
        return answered_on;
    }

    std::mutex answered_mutex;
    std::string answered_on;  // the thread that answered "/sometimes" or "/nap" last
    HttpServer server;
    uint16_t port = 0;
};

TEST_F(ServerWorkersTest, HandlersThatBlockMakeRoomForTheRequestsBehindThem) {
    Start();
    // More blocked handlers than any fixed set of workers would hold; the
    // request that frees them comes last and still gets a worker.
    constexpr int kHolders = 40;
    auto holders = Holders(kHolders);
    ASSERT_TRUE(Eventually([&] { return gate.Inside() == kHolders; })) << gate.Inside() << " handlers entered";
    EXPECT_GE(server.worker_count(), size_t{kHolders});
    EXPECT_TRUE(Exchange(port, Get("/quick")).ends_with("\r\n\r\n/quick"));
    EXPECT_TRUE(Exchange(port, Get("/open")).ends_with("\r\n\r\n/open"));
    for (auto& holder : holders) EXPECT_TRUE(holder->ReadAnswer().ends_with("\r\n\r\n/hold"));
    EXPECT_EQ(gate.peak, kHolders);
}

TEST_F(ServerWorkersTest, OnlyRequestsDeclaredNeverToBlockAreAnsweredOnTheIoThread) {
    server.settings().io_threads = 1;  // every connection on the same I/O thread
    Start();
    RawClient client("127.0.0.1", port);
    // However often a route has answered quickly, it stays on the workers:
    // nothing is learnt from timings.
    for (int i = 0; i < 300; ++i) {
        client.Send(Get("/sometimes"));
        ASSERT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n/sometimes")) << i;
        ASSERT_EQ(AnsweredOn(), "http-worker") << i;
        if (i % 30 != 0) continue;
        client.Send(Get("/fixed"));
        ASSERT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n/fixed")) << i;
        ASSERT_EQ(AnsweredOn(), "http-io") << i;
    }
    // So when it blocks at last, the connections beside it on the same I/O
    // thread are served meanwhile, the declared ones and the others.
    gate.Close();
    hold_sometimes = true;
    client.Send(Get("/sometimes"));
    ASSERT_TRUE(Eventually([&] { return gate.Inside() == 1; }));
    EXPECT_EQ(AnsweredOn(), "http-worker");
    EXPECT_TRUE(Exchange(port, Get("/fixed")).ends_with("\r\n\r\n/fixed"));
    EXPECT_TRUE(Exchange(port, Get("/open")).ends_with("\r\n\r\n/open"));
    EXPECT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n/sometimes"));
}

TEST_F(ServerWorkersTest, HandlersThatSleepAreNeverAnsweredOnTheIoThread) {
    Start();
    RawClient client("127.0.0.1", port);
    for (int i = 0; i < 50; ++i) {
        client.Send(Get("/nap"));
        ASSERT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n/nap")) << i;
        ASSERT_EQ(AnsweredOn(), "http-worker") << i;
    }
}

TEST_F(ServerWorkersTest, NoMoreHandlersRunAtOnceThanTheWorkerCap) {
    server.settings().max_workers = 3;
    Start();
    auto holders = Holders(6);
    ASSERT_TRUE(Eventually([&] { return gate.Inside() == 3; }));
    EXPECT_EQ(server.worker_count(), 3u);
    gate.Open();  // no worker is left for a request to do it
    for (auto& holder : holders) EXPECT_TRUE(holder->ReadAnswer().ends_with("\r\n\r\n/hold"));
    EXPECT_EQ(gate.peak, 3);
    EXPECT_LE(server.worker_count(), 3u);
}

TEST_F(ServerWorkersTest, IdleWorkersEndAndNewOnesStartWhenRequestsReturn) {
    EXPECT_EQ(server.settings().max_workers, 256u);
    EXPECT_EQ(server.settings().worker_idle_time, 30s);
    server.settings().worker_idle_time = 100ms;
    Start();
    auto holders = Holders(12);
    ASSERT_TRUE(Eventually([&] { return gate.Inside() == 12; }));
    EXPECT_GE(server.worker_count(), 12u);
    gate.Open();
    for (auto& holder : holders) ASSERT_TRUE(holder->ReadAnswer().ends_with("\r\n\r\n/hold"));
    // The connections stay open, idle: they keep no worker.
    EXPECT_TRUE(Eventually([&] { return server.worker_count() == 0; })) << server.worker_count() << " workers left";
    EXPECT_EQ(server.connection_count(), 12u);
    for (int i = 0; i < 3; ++i) {
        holders[i]->Send(Get("/again"));
        EXPECT_TRUE(holders[i]->ReadAnswer().ends_with("\r\n\r\n/again")) << i;
    }
    // A worker started for them is counted while it runs a handler (an idle
    // one may age out again at any moment).
    gate.Close();
    holders[3]->Send(Get("/hold"));
    ASSERT_TRUE(Eventually([&] { return gate.Inside() == 1; }));
    EXPECT_GE(server.worker_count(), 1u);
    gate.Open();
    EXPECT_TRUE(holders[3]->ReadAnswer().ends_with("\r\n\r\n/hold"));
}

TEST_F(ServerWorkersTest, IdleKeptAliveConnectionsHoldNoThread) {
    Start();
    EXPECT_GE(server.io_thread_count(), 1u);
    EXPECT_TRUE(Exchange(port, Get("/first")).ends_with("/first"));
    size_t before = ThreadsOfThisProcess();
    constexpr int kClients = 300;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        clients.back()->Send(Get("/c" + std::to_string(i)));
        ASSERT_TRUE(clients.back()->ReadAnswer().ends_with("/c" + std::to_string(i))) << i;
    }
    EXPECT_EQ(server.connection_count(), size_t{kClients});
    // At most the workers started at once (one per CPU) come on top.
    size_t cpus = std::thread::hardware_concurrency();
    EXPECT_LE(ThreadsOfThisProcess(), before + std::max<size_t>(cpus, 2)) << "threads before: " << before;
    // Each of them is still served.
    for (int i = 0; i < kClients; i += 37) {
        clients[i]->Send(Get("/again" + std::to_string(i)));
        EXPECT_TRUE(clients[i]->ReadAnswer().ends_with("/again" + std::to_string(i))) << i;
    }
}

}  // namespace
}  // namespace zelto::http
