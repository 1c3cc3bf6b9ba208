// Idle sessions in the pool: how many of one settings are kept, and how long
// one may sit unused before it is closed instead of handed out.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"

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

}  // namespace
}  // namespace zelto
