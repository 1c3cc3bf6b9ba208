// Named locks of the database server: one lock for keys the database takes
// as equal, given back on every way out, and a session lost while holding
// one never carries on in a fresh session without it.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "data/connection.h"
#include "data/named_lock.h"
#include "data/query.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

class NamedLockTest : public ::testing::Test {
public:
    static DataEnv& Env() { return *env_; }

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

// Whether another session can take the lock of (kind, key) at once.
bool FreeElsewhere(std::string_view kind, std::string_view key) {
    auto other = NewDatabaseConnection();
    try {
        NamedLock probe(*other, kind, key, 0, "busy");
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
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

// The server answers KILL before the killed session has given up its named
// locks; it is gone from the process list once it has.
void KillAndAwaitGone(unsigned long id) {
    test::ExecuteOnServer("KILL " + std::to_string(id));
    const std::string still_there =
        "select count(*) from information_schema.processlist where id = " + std::to_string(id);
    for (int i = 0; i < 5000 && NamedLockTest::Env().Db().Scalar(still_there) != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(NamedLockTest, SessionLostWhileHoldingALockFailsEveryLaterStatement) {
    auto holder = NewDatabaseConnection();
    NamedLock lock(*holder, "pedido", "P-2", 0, "busy");
    KillAndAwaitGone(holder->ServerConnectionId());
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
