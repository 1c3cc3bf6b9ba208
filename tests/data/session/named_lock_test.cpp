// Named locks of the database server: one lock for keys the database takes
// as equal, given back on every way out, and a session lost while holding
// one never carries on in a fresh session without it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/lock_waiters.h"
#include "data/session/named_lock.h"
#include "data/session/query.h"
#include "tests/support/data_env.h"
#include "tests/support/lock_probe.h"
#include "tests/web/http/raw_client.h"

namespace zelto {
namespace {

using http::test::Eventually;
using test::DataEnv;
using test::FreeElsewhere;

class NamedLockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { env_ = new DataEnv("dlock", true); }
    static void TearDownTestSuite() { delete env_; }
    static DataEnv* env_;
};
DataEnv* NamedLockTest::env_ = nullptr;

std::string Scalar(Connection& c, const std::string& sql) {
    DataSet ds;
    OpenQuery(ds, sql, &c);
    ds.First();
    return ds.FieldAt(0).AsString();
}

TEST_F(NamedLockTest, KeysTheDatabaseTakesAsEqualShareOneLock) {
    const struct {
        const char* held;
        const char* probe;
        const char* probe_kind;
        bool shared;
    } cases[] = {
        {"40", "40", "mesa", true},      {"40", "40 ", "mesa", true},   {"a1", "A1", "mesa", true},
        {"40", "4", "mesa", false},      {"40", "40", "comanda", false}, {"40", " 40", "mesa", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " / " + c.probe + " / " + c.probe_kind);
        auto holder = NewDatabaseConnection();
        NamedLock lock(*holder, "mesa", c.held, 0, "busy");
        EXPECT_EQ(FreeElsewhere(c.probe_kind, c.probe), !c.shared);
    }
}

TEST_F(NamedLockTest, GivenBackWhenTheObjectGoes) {
    auto holder = NewDatabaseConnection();
    {
        NamedLock lock(*holder, "pedido", "P-1", 0, "busy");
        EXPECT_EQ(holder->NamedLocksHeld(), 1);
        EXPECT_FALSE(FreeElsewhere("pedido", "P-1"));
        EXPECT_THROW(NamedLock(*NewDatabaseConnection(), "pedido", "P-1", 0, "ocupado"), std::runtime_error);
    }
    EXPECT_EQ(holder->NamedLocksHeld(), 0);
    EXPECT_TRUE(FreeElsewhere("pedido", "P-1"));
}

// Writers piling onto a held lock: as many as the bound wait (keys the
// database takes as equal count as one lock), the rest are refused at once
// with the lock's busy text, and the waiters take the lock in turn once it
// is given back. A lock that is free, or one taken without waiting, never
// counts.
TEST_F(NamedLockTest, WaitersPastTheBoundAreRefusedAtOnce) {
    const LockWaitLimits saved = CurrentLockWaitLimits();
    SetLockWaitLimits({3, 5});
    const uint64_t refused_before = GetLockWaitStatistics().refused;
    auto holder = NewDatabaseConnection();
    std::optional<NamedLock> held;
    held.emplace(*holder, "mesa", "70", 0, "busy");
    auto other_holder = NewDatabaseConnection();
    std::optional<NamedLock> other_held;
    other_held.emplace(*other_holder, "mesa", "71", 0, "busy");

    // Six on table 70 (as "70", "70 " and "70  "), three on table 71: the
    // bound of 3 per lock and 5 in all lets 3 + 2 wait.
    const std::vector<const char*> keys = {"70", "70 ", "70  ", "70", "70 ", "70", "71", "71", "71"};
    std::vector<std::string> outcomes(keys.size());  // "taken", or the refusal's text
    std::vector<std::chrono::steady_clock::duration> took(keys.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < keys.size(); ++i)
        threads.emplace_back([&, i] {
            const auto started = std::chrono::steady_clock::now();
            try {
                auto connection = NewDatabaseConnection();
                NamedLock lock(*connection, "mesa", keys[i], 30, "A mesa está ocupada");
                outcomes[i] = "taken";
            } catch (const std::runtime_error& e) {
                outcomes[i] = e.what();
            }
            took[i] = std::chrono::steady_clock::now() - started;
        });
    // Well within the waiters' 30 s, so none has given up yet.
    Eventually(
        [&] {
            const LockWaitStatistics s = GetLockWaitStatistics();
            return s.waiting + (s.refused - refused_before) >= keys.size();
        },
        std::chrono::seconds(20));
    EXPECT_EQ(GetLockWaitStatistics().waiting, 5u);
    EXPECT_EQ(GetLockWaitStatistics().refused - refused_before, 4u);
    // A free lock is taken while the bound is full, and a lock taken without
    // waiting is refused by its own wait, not by the bound.
    EXPECT_TRUE(FreeElsewhere("mesa", "72"));
    EXPECT_FALSE(FreeElsewhere("mesa", "70"));
    EXPECT_EQ(GetLockWaitStatistics().refused - refused_before, 4u);

    held.reset();
    other_held.reset();
    for (auto& t : threads) t.join();
    int taken = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        if (outcomes[i] == "taken") {
            ++taken;
        } else {
            EXPECT_EQ(outcomes[i], "A mesa está ocupada");
            // Refused at once, not after the 30 s a waiter may wait.
            EXPECT_LT(took[i], std::chrono::seconds(15));
        }
    }
    EXPECT_EQ(taken, 5);
    EXPECT_EQ(GetLockWaitStatistics().waiting, 0u);
    SetLockWaitLimits(saved);
}

TEST_F(NamedLockTest, SessionLostWhileHoldingALockFailsEveryLaterStatement) {
    auto holder = NewDatabaseConnection();
    NamedLock lock(*holder, "pedido", "P-2", 0, "busy");
    ASSERT_TRUE(test::KillSessionAndAwaitGone(holder->ServerConnectionId()));
    // The lock went with the session: another writer may hold it by now, so
    // this connection must not go on as if it still held it.
    EXPECT_TRUE(FreeElsewhere("pedido", "P-2"));
    EXPECT_THROW(Scalar(*holder, "select 1"), DatabaseError);
    EXPECT_THROW(ExecuteSQL("do 1", holder.get()), DatabaseError);
    lock.Release();
    // Once the lock is given up the connection may take a fresh session.
    EXPECT_EQ(Scalar(*holder, "select 1"), "1");
    // And the next request gets a fresh session as usual.
    EXPECT_EQ(Scalar(*NewDatabaseConnection(), "select 2"), "2");
}

TEST_F(NamedLockTest, SessionLostInsideATransactionFailsToo) {
    auto holder = NewDatabaseConnection();
    Transaction transaction = BeginConnectionTransaction(*holder);
    test::ExecuteOnServer("KILL " + std::to_string(holder->ServerConnectionId()));
    EXPECT_THROW(Scalar(*holder, "select 1"), DatabaseError);
    EXPECT_THROW(transaction.Commit(), DatabaseError);
}

}  // namespace
}  // namespace zelto
