// The cap on open database sessions: leases over it wait for a session to come
// free and give up after the wait; lost sessions give their place back; many
// threads never push the server past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using namespace std::chrono_literals;
using test::DataEnv;
using test::TestDatabase;

constexpr const char* kAllBusy = "Todas as conexões com o banco de dados estão em uso; tente novamente";

class SessionCapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dcap", true);
        other_ = new TestDatabase("dcapb", true);
    }
    static void TearDownTestSuite() {
        delete other_;
        delete env_;
    }
    void SetUp() override {
        saved_ = CurrentSessionLimits();
        DisconnectSharedConnection();
        ClearConnectionPool();
        ASSERT_EQ(GetPoolStatistics().open, 0u) << "a session of an earlier test is still leased";
    }
    void TearDown() override {
        DisconnectSharedConnection();
        ClearConnectionPool();
        SetSessionLimits(saved_);
    }
    static void Cap(size_t sessions, std::chrono::milliseconds wait) { SetSessionLimits({sessions, wait}); }
    static ConnectionSettings OtherSettings() {
        ConnectionSettings s = ReadConnectionSettings();
        s.database = other_->Name();
        return s;
    }
    static std::string Scalar(Connection& c, const std::string& sql) {
        DataSet ds;
        OpenQuery(ds, sql, &c);
        ds.First();
        return ds.FieldAt(0).AsString();
    }

    static DataEnv* env_;
    static TestDatabase* other_;
    SessionLimits saved_;
};
DataEnv* SessionCapTest::env_ = nullptr;
TestDatabase* SessionCapTest::other_ = nullptr;

// Spins until a lease is waiting in the pool or `done` says it never had to.
void AwaitWaiter(const std::atomic<bool>& done) {
    while (GetPoolStatistics().waiting == 0 && !done) std::this_thread::yield();
}

TEST_F(SessionCapTest, LeaseOverTheCapGetsTheFirstSessionFreed) {
    struct Case {
        const char* name;
        bool waiter_on_other_settings;  // the freed idle session is closed to make room
    };
    for (const Case& c : {Case{"same settings", false}, Case{"other settings", true}}) {
        SCOPED_TRACE(c.name);
        ClearConnectionPool();
        Cap(3, 60s);
        std::vector<ConnectionPtr> held;
        for (int i = 0; i < 3; ++i) held.push_back(NewDatabaseConnection());
        ConnectionSettings wanted = c.waiter_on_other_settings ? OtherSettings() : ReadConnectionSettings();

        std::atomic<bool> got{false};
        unsigned long waiter_id = 0;
        std::string waiter_database;
        std::thread waiter([&] {
            Connection mine(wanted);
            mine.Connect();
            got = true;
            waiter_id = mine.ServerConnectionId();
            waiter_database = Scalar(mine, "select database()");
        });
        AwaitWaiter(got);
        EXPECT_FALSE(got) << "the lease over the cap did not wait";
        EXPECT_EQ(GetPoolStatistics().open, 3u);

        unsigned long freed = held.back()->ServerConnectionId();
        held.pop_back();
        waiter.join();
        ASSERT_TRUE(got);
        EXPECT_EQ(waiter_database, wanted.database);
        if (c.waiter_on_other_settings) EXPECT_NE(waiter_id, freed);
        else EXPECT_EQ(waiter_id, freed) << "the freed session was not handed over";
        PoolStatistics after = GetPoolStatistics();
        EXPECT_EQ(after.open, 3u);
        EXPECT_EQ(after.peak_open, 3u);
    }
}

TEST_F(SessionCapTest, NoSessionFreedWithinTheWaitFailsWithTheMessage) {
    Cap(2, 300ms);
    auto a = NewDatabaseConnection();
    auto b = NewDatabaseConnection();
    uint64_t refused = GetPoolStatistics().refused;
    auto start = std::chrono::steady_clock::now();
    try {
        NewDatabaseConnection();
        ADD_FAILURE() << "a third session was opened over the cap";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), kAllBusy);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    PoolStatistics after = GetPoolStatistics();
    EXPECT_EQ(after.refused, refused + 1);
    EXPECT_EQ(after.open, 2u);
    EXPECT_EQ(after.waiting, 0u);
    // The held sessions still work.
    EXPECT_EQ(Scalar(*a, "select 1"), "1");
}

TEST_F(SessionCapTest, IdleSessionOfOtherSettingsMakesRoomAtOnce) {
    Cap(2, 0ms);
    auto held = NewDatabaseConnection();
    NewDatabaseConnection();  // back to the pool, idle
    ASSERT_EQ(GetPoolStatistics().idle, 1u);
    Connection other(OtherSettings());
    other.Connect();
    EXPECT_EQ(Scalar(other, "select database()"), other_->Name());
    PoolStatistics after = GetPoolStatistics();
    EXPECT_EQ(after.open, 2u);
    EXPECT_EQ(after.idle, 0u);
}

void KillFromOutside(unsigned long id) { test::ExecuteOnServer("KILL " + std::to_string(id)); }

TEST_F(SessionCapTest, SessionTheServerDroppedGivesItsPlaceBack) {
    struct Case {
        const char* name;
        bool in_transaction;
    };
    for (const Case& c : {Case{"idle between statements", false}, Case{"inside a transaction", true}}) {
        SCOPED_TRACE(c.name);
        ClearConnectionPool();
        // Without any wait: a place that was not given back fails the next lease at once.
        Cap(2, 0ms);
        auto keeper = NewDatabaseConnection();
        auto victim = NewDatabaseConnection();
        std::optional<Transaction> tx;
        if (c.in_transaction) tx.emplace(BeginConnectionTransaction(*victim));
        KillFromOutside(victim->ServerConnectionId());
        ConnectionPtr replacement;
        if (c.in_transaction) {
            EXPECT_THROW(ExecuteSQL("select 1", victim.get()), DatabaseError);
            EXPECT_EQ(GetPoolStatistics().open, 1u);
            replacement = NewDatabaseConnection();
            EXPECT_EQ(Scalar(*replacement, "select 2"), "2");
        } else {
            // The statement notices the dropped session and takes a new place for itself.
            EXPECT_EQ(Scalar(*victim, "select 2"), "2");
        }
        EXPECT_EQ(GetPoolStatistics().open, 2u);
        EXPECT_THROW(NewDatabaseConnection(), DatabaseError);
    }
}

TEST_F(SessionCapTest, SharedConnectionKeepsItsPlaceWhenItsSessionIsReset) {
    Cap(1, 60s);
    OpenSharedConnection();
    unsigned long shared_id = GetSharedConnection()->ServerConnectionId();
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        auto c = NewDatabaseConnection();
        got = true;
    });
    AwaitWaiter(got);
    EXPECT_FALSE(got);
    // The lease ends with a user variable set: the session is reset, and the
    // waiting lease must not slip into its place meanwhile.
    ExecuteSQL("set @resto = 'x'");
    EXPECT_EQ(QueryFieldValue("select coalesce(@resto, 'limpo') r", "r"), "limpo");
    EXPECT_EQ(GetSharedConnection()->ServerConnectionId(), shared_id);
    EXPECT_FALSE(got);
    DisconnectSharedConnection();
    waiter.join();
    EXPECT_TRUE(got);
}

// The service-wide connection whose session the server drops mid-statement
// keeps its place under the cap, and its next statement connects a new
// session in it at once. Requests that hold the other places may be waiting
// for it (for the server's time, say): given back, its place could go to one
// of them, and it would wait for a place they hold.
TEST_F(SessionCapTest, SharedConnectionKeepsItsPlaceWhenItsSessionIsLost) {
    Cap(2, 0ms);
    OpenSharedConnection();
    const unsigned long lost = GetSharedConnection()->ServerConnectionId();
    std::thread killer([&] {
        http::test::Eventually(
            [&] {
                return env_->Db().Scalar("select count(*) from information_schema.processlist where id = " +
                                         std::to_string(lost) + " and info like 'select sleep%'") == "1";
            },
            30s);
        KillFromOutside(lost);
    });
    EXPECT_THROW(QueryFieldValue("select sleep(60) s", "s"), DatabaseError);
    killer.join();
    auto held = NewDatabaseConnection();  // the one other place
    EXPECT_THROW(NewDatabaseConnection(), DatabaseError);
    EXPECT_EQ(QueryFieldValue("select 2 n", "n"), "2");
    EXPECT_NE(GetSharedConnection()->ServerConnectionId(), lost);
    EXPECT_EQ(GetPoolStatistics().open, 2u);
    // Stopped, it gives its place back to the requests.
    DisconnectSharedConnection();
    EXPECT_NO_THROW(NewDatabaseConnection());
}

TEST_F(SessionCapTest, FiftyThreadsNeverPassTheCapOnTheServer) {
    // A database of its own, so the server's count holds this test's sessions only.
    TestDatabase db("dcapload", true);
    ConnectionSettings settings = ReadConnectionSettings();
    settings.database = db.Name();
    constexpr size_t kCap = 5;
    constexpr int kThreads = 50, kRounds = 8;
    Cap(kCap, 120s);
    std::atomic<int> done{0}, failures{0};
    std::atomic<size_t> most_on_server{0}, most_in_pool{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                try {
                    Connection c(settings);
                    c.Connect();
                    size_t on_server = std::stoul(
                        Scalar(c, "select count(*) from information_schema.processlist where db = database()"));
                    size_t in_pool = GetPoolStatistics().open;
                    size_t seen = most_on_server;
                    while (on_server > seen && !most_on_server.compare_exchange_weak(seen, on_server)) {}
                    seen = most_in_pool;
                    while (in_pool > seen && !most_in_pool.compare_exchange_weak(seen, in_pool)) {}
                    ++done;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(done, kThreads * kRounds);
    EXPECT_LE(most_on_server, kCap);
    EXPECT_LE(most_in_pool, kCap);
    EXPECT_EQ(GetPoolStatistics().peak_open, kCap);
    ClearConnectionPool();
}

TEST(SessionLimits, ReadFromTheEnvironment) {
    struct Case {
        const char* max_sessions;  // nullptr: unset
        const char* wait_seconds;
        const char* lock_wait_seconds;
        size_t expected_max;
        std::chrono::milliseconds expected_wait;
        std::chrono::seconds expected_lock_wait;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 200, 10s, 10s}, {"5", "0", "1", 5, 0s, 1s},
        {"1000", "30", "120", 1000, 30s, 120s},     {"0", "-1", "0", 200, 10s, 10s},
        {"abc", "12x", "2s", 200, 10s, 10s},        {"", "", "", 200, 10s, 10s},
        {"12 ", "999999999", "86401", 200, 10s, 10s},
    };
    const char* const names[] = {"ZELTO_DB_MAX_SESSIONS", "ZELTO_DB_SESSION_WAIT_SECONDS",
                                 "ZELTO_DB_LOCK_WAIT_SECONDS"};
    auto restore = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    for (const Case& c : cases) {
        restore(names[0], c.max_sessions);
        restore(names[1], c.wait_seconds);
        restore(names[2], c.lock_wait_seconds);
        SessionLimits limits = SessionLimitsFromEnvironment();
        EXPECT_EQ(limits.max_sessions, c.expected_max) << (c.max_sessions ? c.max_sessions : "unset");
        EXPECT_EQ(limits.wait, c.expected_wait) << (c.wait_seconds ? c.wait_seconds : "unset");
        EXPECT_EQ(limits.lock_wait, c.expected_lock_wait) << (c.lock_wait_seconds ? c.lock_wait_seconds : "unset");
    }
    for (int i = 0; i < 3; ++i) restore(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace zelto
