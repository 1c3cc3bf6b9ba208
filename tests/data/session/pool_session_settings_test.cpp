// The session settings on a server that does not know one of the variables
// the pool names: the server answers 1193 (unknown system variable), the pool
// falls back to a plainer form, and the session still comes out usable and
// still comes back clean.
#include <gtest/gtest.h>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

class PoolSessionSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { env_ = new DataEnv("dsett", true); }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        DisconnectSharedConnection();
        ClearConnectionPool();
    }
    void TearDown() override { ClearConnectionPool(); }
    static DataEnv* env_;
};
DataEnv* PoolSessionSettingsTest::env_ = nullptr;

std::string Scalar(Connection& c, const std::string& sql) {
    DataSet ds;
    OpenQuery(ds, sql, &c);
    ds.First();
    return ds.FieldAt(0).IsNull() ? "<null>" : ds.FieldAt(0).AsString();
}

bool ServerKnows(const test::TestDatabase& db, const std::string& variable) {
    try {
        db.Scalar("select @@session." + variable);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TEST_F(PoolSessionSettingsTest, AnUnknownVariableFallsBackToAFormTheServerAccepts) {
    // The first two forms differ only in the isolation variable's name; start
    // from the one this server lacks, as on a server of the other family.
    int unknown_form = -1;
    std::string isolation_variable;
    if (!ServerKnows(env_->Db(), "tx_isolation")) {
        unknown_form = 0;
        isolation_variable = "transaction_isolation";
    } else if (!ServerKnows(env_->Db(), "transaction_isolation")) {
        unknown_form = 1;
        isolation_variable = "tx_isolation";
    } else {
        GTEST_SKIP() << "this server knows both names of the isolation variable";
    }

    const ConnectionSettings settings = ReadConnectionSettings();
    PooledSession* s = AcquireSession(settings);
    const unsigned long id = mysql_thread_id(s->mysql);
    s->settings_variant = unknown_form;
    ASSERT_TRUE(ResetSession(*s));
    EXPECT_GT(s->settings_variant, unknown_form);
    ReleaseSession(s);

    auto c = NewDatabaseConnection();
    ASSERT_EQ(c->ServerConnectionId(), id);
    EXPECT_EQ(Scalar(*c, "select @@character_set_client"), "latin1");
    EXPECT_EQ(Scalar(*c, "select @@character_set_results"), "latin1");
    EXPECT_EQ(Scalar(*c, "select instr(@@session.sql_mode, 'NO_BACKSLASH_ESCAPES') > 0"), "1");
    EXPECT_EQ(Scalar(*c, "select @@session." + isolation_variable), "READ-COMMITTED");
    EXPECT_EQ(Scalar(*c, "select database()"), env_->Db().Name());
    EXPECT_EQ(Scalar(*c, "select 'pão'"), "pão");

    // Whether or not the plainer form tracks state changes, what the lease
    // leaves behind is gone for the next one, and the settings come back.
    ExecuteSQL("set @resto = 'x'", c.get());
    ExecuteSQL("set session sql_mode = ''", c.get());
    c.reset();
    auto next = NewDatabaseConnection();
    ASSERT_EQ(next->ServerConnectionId(), id);
    EXPECT_EQ(Scalar(*next, "select coalesce(@resto, 'limpo')"), "limpo");
    EXPECT_EQ(Scalar(*next, "select instr(@@session.sql_mode, 'NO_BACKSLASH_ESCAPES') > 0"), "1");
    EXPECT_EQ(Scalar(*next, "select @@session." + isolation_variable), "READ-COMMITTED");
}

// Both lock waits of every session are bounded by the limits in force, and a
// lease that changed them hands on the bound, not its change.
TEST_F(PoolSessionSettingsTest, SessionsWaitForLocksNoLongerThanTheLimitsBound) {
    const SessionLimits saved = CurrentSessionLimits();
    SessionLimits limits = saved;
    limits.lock_wait = std::chrono::seconds(3);
    SetSessionLimits(limits);
    const char* kBounds = "select concat(@@session.lock_wait_timeout, '|', @@session.innodb_lock_wait_timeout)";
    auto c = NewDatabaseConnection();
    const unsigned long id = c->ServerConnectionId();
    EXPECT_EQ(Scalar(*c, kBounds), "3|3");
    ExecuteSQL("set session lock_wait_timeout = 600, innodb_lock_wait_timeout = 600", c.get());
    c.reset();
    auto next = NewDatabaseConnection();
    ASSERT_EQ(next->ServerConnectionId(), id);
    EXPECT_EQ(Scalar(*next, kBounds), "3|3");
    // The bound is on waits for locks only: a statement that works longer
    // (a load generated, a report) is never cut.
    limits.lock_wait = std::chrono::seconds(1);
    SetSessionLimits(limits);
    ClearConnectionPool();
    auto working = NewDatabaseConnection();
    EXPECT_EQ(Scalar(*working, "select sleep(1.5)"), "0");
    working.reset();
    SetSessionLimits(saved);
}

}  // namespace
}  // namespace zelto
