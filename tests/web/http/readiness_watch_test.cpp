// The readiness watch over a real socket pair: a wait completes on new bytes;
// bytes a caller leaves unread bring no second completion unless its next
// wait says the socket is ready already; a cancel or a close completes the
// wait as cancelled; a socket ready when it is registered is reported.
#include "web/http/readiness_watch.h"

#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/error.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zelto::http {
namespace {

using namespace std::chrono_literals;

class ReadinessWatchTest : public ::testing::Test {
protected:
    ReadinessWatchTest() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds), 0);
        ours = fds[0];
        peer = fds[1];
    }
    ~ReadinessWatchTest() override {
        if (!watch.registered()) ::close(ours);
        ::close(peer);
    }

    // Queues a wait (one at a time, as a connection does).
    void Arm(bool ready_now = false) {
        done = cancelled = false;
        watch.Wait(false, &Record, this, ready_now);
    }
    // Runs the reactor until the wait completes or `time` has passed:
    // whether it completed. A wait that must not complete is given kChance,
    // only a chance to show it wrongly would.
    bool Ran(std::chrono::milliseconds time = 10s) {
        context.restart();
        auto until = std::chrono::steady_clock::now() + time;
        while (!done && !context.stopped() && std::chrono::steady_clock::now() < until) context.run_one_until(until);
        return done;
    }
    static constexpr std::chrono::milliseconds kChance{100};
    static void Record(void* test, const boost::system::error_code& error) {
        auto* self = static_cast<ReadinessWatchTest*>(test);
        self->done = true;
        self->cancelled = error == boost::asio::error::operation_aborted;
    }
    void Send(const std::string& bytes) { ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
    // Reads up to `most` bytes; how many came.
    ssize_t Take(size_t most) {
        char buffer[256];
        return ::recv(ours, buffer, std::min(most, sizeof buffer), MSG_DONTWAIT);
    }

    boost::asio::io_context context;
    ReadinessWatch watch{context};
    int ours = -1, peer = -1;
    bool done = false, cancelled = false;
};

TEST_F(ReadinessWatchTest, EachEdgeCompletesOneWaitAndLeftoverBytesNeedReadyNow) {
    watch.Register(ours);
    Arm();
    EXPECT_FALSE(Ran(kChance));  // nothing sent: no completion, and none for the registration itself
    Send("abcdef");
    EXPECT_TRUE(Ran());
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Take(2), 2);
    // Four bytes left behind: the socket says nothing more of them.
    Arm();
    EXPECT_FALSE(Ran(kChance));
    watch.Cancel();
    EXPECT_TRUE(Ran());
    EXPECT_TRUE(cancelled);
    Arm(/*ready_now=*/true);
    EXPECT_TRUE(Ran());
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Take(100), 4);
    // New bytes bring a new edge, whether the wait came before them or after.
    Arm();
    Send("g");
    EXPECT_TRUE(Ran());
    EXPECT_EQ(Take(100), 1);
    Send("h");
    Arm();
    EXPECT_TRUE(Ran());
    EXPECT_EQ(Take(100), 1);
}

TEST_F(ReadinessWatchTest, ASocketReadyWhenRegisteredIsReported) {
    Send("early");
    watch.Register(ours);
    Arm();
    EXPECT_TRUE(Ran());
    EXPECT_EQ(Take(100), 5);
}

TEST_F(ReadinessWatchTest, AWaitQueuedWhenTheWatchClosesCompletesAsCancelled) {
    watch.Register(ours);
    Arm();
    EXPECT_FALSE(Ran(kChance));
    watch.Close();
    EXPECT_TRUE(Ran());
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(watch.registered());
    char byte;  // the descriptor is closed: the peer sees the end
    EXPECT_EQ(::recv(peer, &byte, 1, MSG_DONTWAIT), 0);
}

}  // namespace
}  // namespace zelto::http
