// The server at the end of its resources: descriptors (the process limit) and
// the memory that request bodies hold at once.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "raw_client.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

using namespace std::chrono_literals;
using test::Exchange;
using test::RawClient;

constexpr std::string_view kGet = "GET / HTTP/1.1\r\nHost: h\r\n\r\n";

int StatusOf(const std::string& answer) {
    std::smatch match;
    if (std::regex_search(answer, match, std::regex("^HTTP/1\\.1 (\\d{3}) "))) return std::stoi(match[1]);
    return 0;
}

std::string HeaderOf(const std::string& answer, const std::string& name) {
    std::smatch match;
    if (std::regex_search(answer, match, std::regex("\r\n" + name + ": ([^\r]*)\r\n"))) return match[1];
    return std::string();
}

// A server in a child process whose descriptor limit is lowered, so that the
// test's own clients do not count against it.
class LimitedServerProcess {
public:
    explicit LimitedServerProcess(rlim_t descriptors) {
        int port_pipe[2], stop_pipe[2];
        if (::pipe2(port_pipe, O_CLOEXEC) != 0 || ::pipe2(stop_pipe, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(port_pipe[0]);
            ::close(stop_pipe[1]);
            RunChild(descriptors, port_pipe[1], stop_pipe[0]);
        }
        ::close(port_pipe[1]);
        ::close(stop_pipe[0]);
        stop_fd_ = stop_pipe[1];
        if (::read(port_pipe[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        ::close(port_pipe[0]);
    }

    ~LimitedServerProcess() {
        if (pid_ > 0 && exit_status_ < 0) ::kill(pid_, SIGKILL);
        Stop();
    }

    uint16_t port() const { return port_; }

    // Stops the server and returns the child's exit status (0: it stopped cleanly).
    int Stop() {
        if (stop_fd_ >= 0) {
            ::close(stop_fd_);
            stop_fd_ = -1;
        }
        if (pid_ > 0 && exit_status_ < 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        return exit_status_;
    }

private:
    [[noreturn]] static void RunChild(rlim_t descriptors, int port_fd, int stop_fd) {
        try {
            // What the test process had open is not the server's: only what
            // the server opens counts against its limit.
            const unsigned low = static_cast<unsigned>(std::min(port_fd, stop_fd));
            const unsigned high = static_cast<unsigned>(std::max(port_fd, stop_fd));
            if (low > 3) ::close_range(3, low - 1, 0);
            if (high > low + 1) ::close_range(low + 1, high - 1, 0);
            ::close_range(high + 1, ~0u, 0);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = std::min(descriptors, limit.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
            HttpServer server;
            server.AddBinding("127.0.0.1", 0);
            server.SetCommandHandler([](ConnectionContext&, Request&, Response& response) { response.set_content("ok"); });
            server.Activate();
            uint16_t port = server.bound_port();
            if (::write(port_fd, &port, sizeof port) != sizeof port) ::_exit(3);
            char byte;
            while (::read(stop_fd, &byte, 1) < 0 && errno == EINTR) {
            }
            server.Deactivate();
            ::_exit(0);
        } catch (...) {
            ::_exit(4);
        }
    }

    pid_t pid_ = -1;
    int stop_fd_ = -1;
    uint16_t port_ = 0;
    int exit_status_ = -1;
};

TEST(ServerDescriptorLimitTest, ClientsPastTheLimitAreTurnedAwayAtOnceAndServedOnceDescriptorsFree) {
    LimitedServerProcess process(64);
    ASSERT_NE(process.port(), 0) << "the server process did not start";
    // Idle kept-alive connections until the server runs out of descriptors: the
    // first client it cannot keep is told so, not left waiting.
    std::vector<std::unique_ptr<RawClient>> idle;
    std::string refusal;
    while (idle.size() < 200) {
        auto client = std::make_unique<RawClient>("127.0.0.1", process.port());
        ASSERT_TRUE(client->connected());
        client->Send(kGet);
        std::string answer = client->ReadAnswer(false, 20s);
        if (StatusOf(answer) != 200) {
            refusal = answer;
            break;
        }
        idle.push_back(std::move(client));
    }
    EXPECT_EQ(StatusOf(refusal), 503) << "after " << idle.size() << " idle connections: " << refusal;
    EXPECT_EQ(HeaderOf(refusal, "Connection"), "close");
    EXPECT_GT(idle.size(), 20u);
    // The listener goes on turning clients away while the limit lasts, each
    // at once: one left waiting would wait for as long as the idle ones stay.
    for (int i = 0; i < 3; ++i) {
        RawClient again("127.0.0.1", process.port());
        again.Send(kGet);
        EXPECT_EQ(StatusOf(again.ReadAnswer(false, 20s)), 503) << i;
        EXPECT_TRUE(again.WaitClosed(20s)) << i;
    }
    // Once some connections end, new clients are served as usual.
    for (int i = 0; i < 2; ++i) {
        idle.back()->Send("GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(StatusOf(idle.back()->ReadAnswer()), 200);
        EXPECT_TRUE(idle.back()->WaitClosed());
        idle.pop_back();
    }
    std::string served = Exchange(process.port(), kGet);
    EXPECT_EQ(StatusOf(served), 200) << served;
    EXPECT_TRUE(served.ends_with("\r\n\r\nok"));
    EXPECT_EQ(process.Stop(), 0);
}

struct BodyCapCase {
    const char* name;
    std::string requests;       // sent in one write on a fresh connection
    std::vector<int> statuses;  // the answers, in order
};

std::string Post(size_t length, const std::string& extra_headers = "") {
    return "POST / HTTP/1.1\r\nHost: h\r\n" + extra_headers + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string PostChunked(const std::vector<size_t>& chunks) {
    std::string request = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[20];
    for (size_t chunk : chunks) {
        std::snprintf(size, sizeof size, "%zx\r\n", chunk);
        request += size + std::string(chunk, 'c') + "\r\n";
    }
    return request + "0\r\n\r\n";
}

TEST(ServerBodyMemoryTest, BodiesPastTheServersCapAreRefusedAndTheCapIsFreedAfterEachRequest) {
    HttpServer server;
    EXPECT_EQ(server.settings().max_total_body_bytes, 256ull << 20);
    server.settings().max_total_body_bytes = 1000;
    server.settings().max_body_bytes = 5000;  // a body may pass the cap without passing its own limit
    std::atomic<int> calls = 0;
    server.AddBinding("127.0.0.1", 0);
    server.SetCommandHandler([&](ConnectionContext&, Request& request, Response& response) {
        ++calls;
        response.set_content(std::to_string(request.body().size()));
    });
    server.Activate();
    std::string full = Post(1000) + std::string(1000, 'a');
    std::vector<BodyCapCase> cases = {
        {"a length at the cap", full, {200}},
        {"a length past the cap, refused before it is sent", Post(1001), {503}},
        {"past the cap, though asked to continue", Post(1001, "Expect: 100-continue\r\n"), {503}},
        {"the cap again, after the refusals", full, {200}},
        {"one after another on a connection, each at the cap", full + full, {200, 200}},
        {"chunked within the cap", PostChunked({300, 300}), {200}},
        {"chunked, growing past the cap", PostChunked({300, 300, 500}), {503}},
        // Making room for the second chunk copies the first: both buffers are held at that moment.
        {"chunked, whose growing would hold two buffers past the cap", PostChunked({600, 300}), {503}},
        {"the cap once more, after a chunked refusal", full, {200}},
    };
    for (const BodyCapCase& c : cases) {
        RawClient client("127.0.0.1", server.bound_port());
        client.Send(c.requests);
        for (int status : c.statuses) {
            std::string answer = client.ReadAnswer();
            ASSERT_EQ(StatusOf(answer), status) << c.name << ": " << answer;
            if (status == 503) {
                EXPECT_EQ(HeaderOf(answer, "Connection"), "close") << c.name;
                EXPECT_TRUE(client.WaitClosed()) << c.name;
            } else {
                EXPECT_EQ(HeaderOf(answer, "Connection"), "") << c.name;
            }
        }
    }
    EXPECT_EQ(calls.load(), 6);
}

TEST(ServerBodyMemoryTest, BodiesCountTogetherWhileTheirHandlersRun) {
    HttpServer server;
    server.settings().max_total_body_bytes = 1000;
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    server.AddBinding("127.0.0.1", 0);
    server.SetCommandHandler([&](ConnectionContext&, Request& request, Response& response) {
        if (request.path() == "/hold") {
            entered.set_value();
            released.wait();
        }
        response.set_content(std::to_string(request.body().size()));
    });
    server.Activate();
    uint16_t port = server.bound_port();
    auto post = [](const char* path, size_t length) {
        return "POST " + std::string(path) + " HTTP/1.1\r\nHost: h\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n" + std::string(length, 'b');
    };
    RawClient holder("127.0.0.1", port);
    holder.Send(post("/hold", 600));
    entered.get_future().wait();
    // The held body counts: a second one that would pass the cap beside it is refused...
    EXPECT_EQ(StatusOf(Exchange(port, post("/", 401))), 503);
    // ...one that fits beside it is not.
    EXPECT_EQ(StatusOf(Exchange(port, post("/", 400))), 200);
    release.set_value();
    std::string held = holder.ReadAnswer();
    EXPECT_TRUE(held.ends_with("\r\n\r\n600")) << held;
    // Its handler has returned: the whole cap is free again, the holder's connection still open.
    EXPECT_EQ(StatusOf(Exchange(port, post("/", 1000))), 200);
    holder.Send(post("/", 1000));
    EXPECT_EQ(StatusOf(holder.ReadAnswer()), 200);
}

}  // namespace
}  // namespace zelto::http
