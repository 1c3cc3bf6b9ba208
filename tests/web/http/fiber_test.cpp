// Handlers run on their I/O thread as fibers, over real sockets: a fiber
// suspended on a socket frees the thread for other clients and is resumed
// when the socket is ready, a time-out wakes it without the socket, many
// fibers of one thread interleave, and a stop waits for a fiber's wait.
// The database layer's use of the waiter is tested with the database.
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"
#include "util/datetime.h"
#include "util/log.h"
#include "util/program_folder.h"
#include "util/socket_waiter.h"
#include "web/http/fiber.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using test::BodyOf;
using test::Exchange;
using test::Get;
using test::RawClient;
using test::StatusOf;

TEST(Fiber, SuspendsAndResumesUntilItsBodyEnds) {
    struct Steps {
        std::vector<int> seen;
        Fiber* fiber = nullptr;
    } steps;
    Fiber fiber(
        [](void* argument) {
            auto* s = static_cast<Steps*>(argument);
            s->seen.push_back(1);
            EXPECT_EQ(Fiber::Current(), s->fiber);
            s->fiber->Suspend();
            s->seen.push_back(3);
            s->fiber->Suspend();
            s->seen.push_back(5);
        },
        &steps);
    steps.fiber = &fiber;
    EXPECT_FALSE(fiber.Resume());
    steps.seen.push_back(2);
    EXPECT_EQ(Fiber::Current(), nullptr);
    EXPECT_FALSE(fiber.Resume());
    steps.seen.push_back(4);
    EXPECT_TRUE(fiber.Resume());
    EXPECT_TRUE(fiber.ended());
    EXPECT_EQ(steps.seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

std::string ThreadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// A socket pair per waiting request: the test writes to one end when the
// request's handler may go on.
struct Gate {
    int fds[2] = {-1, -1};
    Gate() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0); }
    ~Gate() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Open() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
};

class FiberServerTest : public ::testing::Test {
protected:
    static constexpr int kGates = 40;

    ~FiberServerTest() override { server.Deactivate(); }

    void Start(size_t io_threads = 1) {
        server.settings().io_threads = io_threads;
        server.AddBinding("127.0.0.1", 0);
        server.SetLog([](std::string_view) {});
        server.SetFiberRoutes([](std::string_view method, std::string_view path) {
            return method == "GET" && (path == "/wait" || path == "/pause" || path == "/timeout" || path == "/race" ||
                                       path == "/reopen" || path == "/log");
        });
        server.SetCommandHandler([this](ConnectionContext&, Request& request, Response& response) {
            std::string thread = ThreadName();
            SocketWaiter* waiter = CurrentSocketWaiter();
            if (request.path() == "/wait") {
                // Waits for its gate, then reads what came.
                int n = std::stoi(request.param("n"));
                ++waiting;
                int happened = waiter ? waiter->WaitForSocket(gates[n].fds[0], kWaitRead, 0) : 0;
                char byte = 0;
                long got = ::read(gates[n].fds[0], &byte, 1);
                return response.set_content(thread + " " + std::to_string(happened) + " " + std::to_string(got));
            }
            if (request.path() == "/timeout") {
                auto began = std::chrono::steady_clock::now();
                int happened = waiter->WaitForSocket(gates[0].fds[0], kWaitRead | kWaitTimeout, 100);
                auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
                return response.set_content(std::to_string(happened) + " " + std::to_string(took.count() >= 90));
            }
            if (request.path() == "/race") {
                // The socket is ready and the time is up at once: whichever
                // completion comes second finds the fiber gone on, or ended.
                int happened = waiter->WaitForSocket(gates[3].fds[0], kWaitRead | kWaitTimeout, 0);
                return response.set_content(std::to_string(happened));
            }
            if (request.path() == "/reopen") {
                // Waits on a socket that its owner then closes (a database
                // session lost), then on a new one, which takes its number.
                int first[2], second[2];
                EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, first), 0);
                EXPECT_EQ(::write(first[1], "x", 1), 1);
                int happened = waiter->WaitForSocket(first[0], kWaitRead | kWaitTimeout, 1000);
                const int number = first[0];
                ::close(first[0]);
                ::close(first[1]);
                EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, second), 0);
                EXPECT_EQ(::write(second[1], "x", 1), 1);
                happened = happened * 100 + waiter->WaitForSocket(second[0], kWaitRead | kWaitTimeout, 1000);
                const bool same_number = second[0] == number;
                ::close(second[0]);
                ::close(second[1]);
                return response.set_content(std::to_string(same_number) + " " + std::to_string(happened));
            }
            if (request.path() == "/log") {
                // A failure's log line, as a route's failure writes it.
                WriteLog("a fiber's failure");
                return response.set_content(thread + " logged");
            }
            if (request.path() == "/pause") {
                waiter->Pause(20ms);
                return response.set_content(thread + " paused");
            }
            response.set_content(thread + " plain");
        });
        server.Activate();
        port = server.bound_port();
    }

    HttpServer server;
    uint16_t port = 0;
    Gate gates[kGates];
    std::atomic<int> waiting{0};
};

TEST_F(FiberServerTest, AWaitingFiberLeavesItsThreadToOtherClients) {
    Start();
    RawClient waiter("127.0.0.1", port);
    waiter.Send(Get("/wait?n=1"));
    ASSERT_TRUE(test::Eventually([&] { return waiting.load() == 1; }));
    // The one I/O thread still reads, hands over and answers.
    for (int i = 0; i < 3; ++i) {
        std::string answer = Exchange(port, Get("/other"));
        EXPECT_EQ(StatusOf(answer), 200);
        EXPECT_NE(BodyOf(answer).find("plain"), std::string::npos);
    }
    gates[1].Open();
    std::string answer = waiter.ReadAnswer();
    EXPECT_EQ(StatusOf(answer), 200);
    // Run by the I/O thread, woken for reading, and the byte was there.
    EXPECT_EQ(BodyOf(answer), "http-io " + std::to_string(kWaitRead) + " 1");
    // The connection goes on after a fiber's answer.
    waiter.Send(Get("/other"));
    EXPECT_EQ(StatusOf(waiter.ReadAnswer()), 200);
}

TEST_F(FiberServerTest, PipelinedRequestsOfFiberRoutesAreAnsweredInOrder) {
    Start();
    RawClient client("127.0.0.1", port);
    std::string requests;
    for (int i = 0; i < 5; ++i) requests += Get(i % 2 ? "/pause" : "/other");
    client.Send(requests);
    for (int i = 0; i < 5; ++i) {
        std::string body = BodyOf(client.ReadAnswer());
        EXPECT_TRUE(body.ends_with(i % 2 ? " paused" : " plain")) << i << ": " << body;
    }
}

TEST_F(FiberServerTest, ManyFibersOfOneThreadInterleaveAndEachGetsItsOwnWakeUp) {
    Start();
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int n = 0; n < kGates; ++n) {
        clients.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        clients.back()->Send(Get("/wait?n=" + std::to_string(n)));
    }
    ASSERT_TRUE(test::Eventually([&] { return waiting.load() == kGates; }));
    // Opened in reverse: each answer comes only after its own gate.
    for (int n = kGates - 1; n >= 0; --n) {
        gates[n].Open();
        std::string answer = clients[static_cast<size_t>(n)]->ReadAnswer();
        EXPECT_EQ(BodyOf(answer), "http-io " + std::to_string(kWaitRead) + " 1") << n;
    }
}

TEST_F(FiberServerTest, ATimeOutOrAPauseWakesTheFiberWithoutTheSocket) {
    Start();
    EXPECT_EQ(BodyOf(Exchange(port, Get("/timeout"))), std::to_string(kWaitTimeout) + " 1");
    EXPECT_EQ(BodyOf(Exchange(port, Get("/pause"))), "http-io paused");
    // The gate's socket left the reactor with its fiber: a byte now wakes nobody.
    gates[0].Open();
    EXPECT_TRUE(BodyOf(Exchange(port, Get("/other"))).ends_with(" plain"));
}

TEST_F(FiberServerTest, ASocketAndATimeOutCompletingTogetherWakeTheFiberOnce) {
    Start();
    gates[3].Open();  // never read: ready all along
    RawClient client("127.0.0.1", port);
    for (int i = 0; i < 300; ++i) {
        client.Send(Get("/race"));
        std::string body = BodyOf(client.ReadAnswer());
        EXPECT_TRUE(body == std::to_string(kWaitRead) || body == std::to_string(kWaitTimeout)) << body;
    }
}

TEST_F(FiberServerTest, ASocketClosedAndItsNumberTakenAgainIsWaitedOnAsTheNewSocket) {
    Start();
    // Woken for reading both times, the second not by its time-out.
    EXPECT_EQ(BodyOf(Exchange(port, Get("/reopen"))), "1 " + std::to_string(kWaitRead * 100 + kWaitRead));
    // The thread goes on serving.
    EXPECT_TRUE(BodyOf(Exchange(port, Get("/other"))).ends_with(" plain"));
}

size_t ThreadsOfThisProcess() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

TEST_F(FiberServerTest, FibersWritingLogLinesThatCannotBeWrittenYetLeaveTheirThreadToOthersAndStartNoThreadEach) {
    // Today's log is a pipe nobody reads yet: opening it to write waits, as a
    // log on a network folder that does not answer does.
    const std::string saved_folder = GetProgramFolder();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fiber_log_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "logWebService");
    const std::string log = (folder / "logWebService" / (DateTime::Now().Format("yyyymmdd") + ".log")).string();
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    SetProgramFolderForTesting(folder.string());
    server.settings().max_workers = 4;
    const size_t threads_before = ThreadsOfThisProcess();
    Start();
    constexpr int kLogging = 30;
    std::vector<std::unique_ptr<RawClient>> logging;
    for (int i = 0; i < kLogging; ++i) {
        logging.push_back(std::make_unique<RawClient>("127.0.0.1", port));
        logging.back()->Send(Get("/log"));
    }
    std::this_thread::sleep_for(200ms);
    // The one I/O thread answers others while the lines wait, and the lines
    // wait on the pool's workers (bounded), not on a thread each. (A route
    // answered by a worker finds the four taken, as its own failures' lines
    // would take them.)
    for (int i = 0; i < 3; ++i) {
        auto began = std::chrono::steady_clock::now();
        std::string answer = Exchange(port, Get("/pause"));
        EXPECT_TRUE(BodyOf(answer).ends_with(" paused")) << answer;
        EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    }
    EXPECT_LE(server.worker_count(), 4u);
    EXPECT_LE(ThreadsOfThisProcess(), threads_before + server.io_thread_count() + 4 + 1);  // + housekeeping
    // Read at last: the lines are written and the fibers answer.
    int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    for (auto& client : logging) {
        std::string answer = client->ReadAnswer();
        EXPECT_TRUE(BodyOf(answer).ends_with(" logged")) << answer;
    }
    std::string lines(16384, '\0');
    ssize_t got = ::read(reader, lines.data(), lines.size());
    ASSERT_GT(got, 0);
    lines.resize(static_cast<size_t>(got));
    size_t count = 0;
    for (size_t at = lines.find("a fiber's failure"); at != std::string::npos; at = lines.find("a fiber's failure", at + 1))
        ++count;
    EXPECT_EQ(count, static_cast<size_t>(kLogging));
    ::close(reader);
    SetProgramFolderForTesting(saved_folder);
    std::filesystem::remove_all(folder);
}

TEST_F(FiberServerTest, StopGoesOnServingAWaitingFiberPastTheGracePeriod) {
    server.settings().stop_grace = 100ms;
    server.settings().stop_abandon_after = 5s;
    Start();
    RawClient waiter("127.0.0.1", port);
    waiter.Send(Get("/wait?n=2"));
    ASSERT_TRUE(test::Eventually([&] { return waiting.load() == 1; }));
    // The database answers after the grace period: the reactor still runs
    // the fiber to its end, and the stop is done without abandoning it.
    std::thread late([&] {
        std::this_thread::sleep_for(300ms);
        gates[2].Open();
    });
    auto began = std::chrono::steady_clock::now();
    server.Deactivate();
    late.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 3s);
    EXPECT_EQ(server.worker_count(), 0u);
    EXPECT_TRUE(waiter.WaitClosed());
}

}  // namespace
}  // namespace zelto::http
