// Idle sessions in the pool: how many of one settings are kept, how long one
// may sit unused before it is closed instead of handed out, and the
// housekeeping that closes those past their lifetime with no lease to look.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using namespace std::chrono_literals;
using test::DataEnv;

// What the pool keeps per settings; the tests reach past these, not to them.
constexpr size_t kIdleCap = 64;
constexpr auto kIdleAge = 5min;

class PoolIdleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { env_ = new DataEnv("didle", true); }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        saved_ = CurrentSessionLimits();
        DisconnectSharedConnection();
        ClearConnectionPool();
        ASSERT_EQ(GetPoolStatistics().open, 0u) << "a session of an earlier test is still leased";
        // Room for every session these tests open, whatever the environment says.
        SetSessionLimits({kIdleCap + 8, 10s});
    }
    void TearDown() override {
        ClearConnectionPool();
        SetSessionLimits(saved_);
    }
    static DataEnv* env_;
    SessionLimits saved_;
};
DataEnv* PoolIdleTest::env_ = nullptr;

unsigned long ServerId(PooledSession* s) { return mysql_thread_id(s->mysql); }

TEST_F(PoolIdleTest, SessionsBeyondTheIdleCapAreClosedWhenGivenBackOldestFirst) {
    std::vector<ConnectionPtr> held;
    for (size_t i = 0; i < kIdleCap + 1; ++i) held.push_back(NewDatabaseConnection());
    const unsigned long first_back = held.front()->ServerConnectionId();
    for (ConnectionPtr& c : held) c.reset();  // the first one given back is the oldest idle

    PoolStatistics after = GetPoolStatistics();
    EXPECT_EQ(after.idle, kIdleCap);
    EXPECT_EQ(after.open, kIdleCap);

    // The kept ones are handed out again, without connecting; the oldest is gone.
    std::set<unsigned long> handed_out;
    for (size_t i = 0; i < kIdleCap; ++i) {
        held[i] = NewDatabaseConnection();
        handed_out.insert(held[i]->ServerConnectionId());
    }
    EXPECT_EQ(handed_out.size(), kIdleCap);
    EXPECT_EQ(handed_out.count(first_back), 0u);
    EXPECT_EQ(GetPoolStatistics().opened, after.opened);
}

TEST_F(PoolIdleTest, AnIdleSessionPastTheIdleAgeIsClosedNotHandedOut) {
    struct Case {
        const char* name;
        std::chrono::minutes idle_for;
        bool another_given_back;  // the age is judged when a session comes back, not when one is leased
        bool kept;
    };
    const Case cases[] = {
        {"leased within the idle age", kIdleAge - 1min, false, true},
        {"leased past the idle age", kIdleAge + 1min, false, false},
        {"another given back within the idle age", kIdleAge - 1min, true, true},
        {"another given back past the idle age", kIdleAge + 1min, true, false},
    };
    const ConnectionSettings settings = ReadConnectionSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearConnectionPool();
        PooledSession* old = AcquireSession(settings);
        PooledSession* other = c.another_given_back ? AcquireSession(settings) : nullptr;
        const unsigned long old_id = ServerId(old);
        ReleaseSession(old);
        // As if it had sat in the pool that long (the pool reads this under its
        // lock; nothing else runs here).
        old->idle_since -= c.idle_for;
        const PoolStatistics before = GetPoolStatistics();
        if (other) {
            ReleaseSession(other);
            EXPECT_EQ(GetPoolStatistics().idle, c.kept ? 2u : 1u);
            // The newest idle session goes out first: take it out of the way.
            other = AcquireSession(settings);
        }
        PooledSession* next = AcquireSession(settings);
        EXPECT_EQ(ServerId(next) == old_id, c.kept);
        PoolStatistics after = GetPoolStatistics();
        EXPECT_EQ(after.opened - before.opened, c.kept ? 0u : 1u);
        EXPECT_EQ(after.open, other ? 2u : 1u) << "the closed session kept its place";
        ReleaseSession(next);
        if (other) ReleaseSession(other);
    }
}

TEST_F(PoolIdleTest, TheHousekeepingClosesSessionsIdlePastTheirLifetimeWithoutALease) {
    constexpr size_t kBurst = 16;
    struct Case {
        const char* name;
        std::chrono::milliseconds idle_lifetime;
        bool closed;
    };
    const Case cases[] = {
        {"a short idle lifetime", 200ms, true},
        {"the default idle lifetime", SessionLimits{}.idle_lifetime, false},
    };
    EXPECT_EQ(SessionLimits{}.idle_lifetime, kIdleAge);
    const ConnectionSettings settings = ReadConnectionSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearConnectionPool();
        ASSERT_TRUE(http::test::Eventually([&] { return env_->Db().SessionsOnServer() == 0; }, 30s));
        // A burst: every session leased at once, then all given back, each
        // kept idle whatever the time the others took to come back.
        std::vector<PooledSession*> burst;
        for (size_t i = 0; i < kBurst; ++i) burst.push_back(AcquireSession(settings));
        // Counted until it is exact: the server may still list the session
        // of the previous count for a moment after it closed.
        const auto on_server_are = [&](size_t count) {
            return http::test::Eventually([&] { return env_->Db().SessionsOnServer() == count; }, 30s);
        };
        EXPECT_TRUE(on_server_are(kBurst)) << env_->Db().SessionsOnServer();
        for (PooledSession* s : burst) ReleaseSession(s);
        SetSessionLimits({kIdleCap + 8, 10s, 10s, c.idle_lifetime});
        const PoolStatistics before = GetPoolStatistics();
        ASSERT_EQ(before.idle, kBurst);

        if (c.closed) {
            // No lease from here on: only the housekeeping closes them.
            size_t closed = 0;
            EXPECT_TRUE(http::test::Eventually([&] {
                closed += CloseIdleSessions();
                return env_->Db().SessionsOnServer() == 0;
            }, 30s)) << env_->Db().SessionsOnServer() << " sessions still open on the server";
            EXPECT_EQ(closed, kBurst);
        } else {
            EXPECT_EQ(CloseIdleSessions(), 0u);
            EXPECT_TRUE(on_server_are(kBurst)) << env_->Db().SessionsOnServer();
        }
        const PoolStatistics after = GetPoolStatistics();
        EXPECT_EQ(after.idle, c.closed ? 0u : kBurst);
        EXPECT_EQ(after.open, c.closed ? 0u : kBurst) << "a closed session kept its place under the cap";
        EXPECT_EQ(after.dropped, before.dropped) << "an idle session closed on time is not a broken one";
        EXPECT_EQ(after.reused + after.opened, before.reused + before.opened) << "nothing was leased";
    }
}

}  // namespace
}  // namespace zelto
