// What one lease leaves in its session never reaches the next: named locks,
// prepared statements (by name and through the client), table locks, open
// handlers, user variables, another default database, and a query that
// failed half-way through its rows inside an open transaction.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "data/saver/row_state_saver.h"
#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/named_lock.h"
#include "data/session/query.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

class PoolDirtySessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dsujo", true);
        env_->Db().Execute(
            "create table sujeira (a int primary key) engine=InnoDB;"
            "create table limpa (a int) engine=InnoDB;"
            "create table arquivo (arquivo_id varchar(10) primary key, conteudo longblob) engine=InnoDB;"
            "insert into sujeira select seq from seq_1_to_1000");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        env_->Db().Execute("delete from arquivo; insert into arquivo values ('K1', 'x')");
        ClearConnectionPool();
    }
    static DataEnv* env_;
};
DataEnv* PoolDirtySessionTest::env_ = nullptr;

std::string Scalar(Connection& c, const std::string& sql) {
    DataSet ds;
    OpenQuery(ds, sql, &c);
    ds.First();
    return ds.FieldAt(0).IsNull() ? "<null>" : ds.FieldAt(0).AsString();
}

// Everything of an earlier lease the session still carries, as "what; what";
// empty for a clean session.
std::string Leftovers(Connection& c, const std::string& database) {
    std::string found;
    auto note = [&](const std::string& what) { found += (found.empty() ? "" : "; ") + what; };
    auto answer = [&](const std::string& sql) {
        try {
            return Scalar(c, sql);
        } catch (const DatabaseError& e) {
            return std::string("error: ") + e.what();
        }
    };
    if (answer("select coalesce(is_used_lock('zelto-sujo'), 'livre')") != "livre") note("named lock");
    if (answer("select coalesce(@sujo, 'limpo')") != "limpo") note("user variable");
    if (answer("select database()") != database) note("another database");
    if (answer("select @@in_transaction") != "0") note("open transaction");
    // Named with their database, so that each probe tells one thing.
    if (answer("select count(*) from " + database + ".limpa") != "0") note("table locks");
    if (answer("select count(*) from " + database + ".sujeira where a > 1000") != "0")
        note("row of an unfinished transaction");
    // Every statement prepared through the client was closed again.
    if (answer("select sum(if(variable_name = 'COM_STMT_PREPARE', variable_value, -variable_value))"
               " from information_schema.session_status"
               " where variable_name in ('COM_STMT_PREPARE', 'COM_STMT_CLOSE')") != "0")
        note("client prepared statement");
    for (const char* statement : {"execute s", "handler sujeira read first"}) {
        try {
            ExecuteSQL(statement, &c);
            note(std::string("'") + statement + "' ran");
        } catch (const DatabaseError&) {
        }
    }
    return found;
}

// One row of `arquivo` through the saver: blobs travel as client prepared statements.
void SaveFile(Connection& c, const char* flag, const char* id) {
    DataSet ds;
    OpenEmptyTable(ds, "arquivo", &c);
    ds.Append();
    ds["myflagoperacao"].SetString(flag);
    ds["arquivo_id"].SetString(id);
    ds["conteudo"].SetBytes(std::string("\0:conteudo", 10));
    ds.Post();
    SaveDataSetToTable(ds, "arquivo", false, &c);
}

// The lease ends; the next lease of the same settings gets the same session.
void ExpectNextLeaseClean(Connection& first, const std::string& database) {
    const unsigned long id = first.ServerConnectionId();
    first.Disconnect();
    auto next = NewDatabaseConnection();
    EXPECT_EQ(next->ServerConnectionId(), id) << "the session was not handed on";
    EXPECT_EQ(Leftovers(*next, database), "");
}

TEST_F(PoolDirtySessionTest, NothingALeaseLeavesInItsSessionReachesTheNext) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> leave;
    };
    auto execute = [](const char* sql) { return [sql](Connection& c) { ExecuteSQL(sql, &c); }; };
    auto query = [](const char* sql) { return [sql](Connection& c) { Scalar(c, sql); }; };
    const Case cases[] = {
        {"named lock in a query", query("select get_lock('zelto-sujo', 0)")},
        {"named lock by DO", execute("do get_lock('zelto-sujo', 0)")},
        {"named lock into a variable",
         [](Connection& c) {
             DataSet ds;
             OpenQuery(ds, "select get_lock('zelto-sujo', 0) into @sujo", &c);
         }},
        {"named lock into a variable by a filled statement",
         [](Connection& c) {
             static const StatementTemplate kLock{"select get_lock(", ", 0) into @sujo"};
             DataSet ds;
             OpenQuery(ds, FilledStatement(kLock, {"zelto-sujo"}), &c);
         }},
        {"user variable by DO", execute("do @sujo := 1")},
        {"prepared statement", execute("prepare s from 'select 1'")},
        {"prepared statement sent as a query",
         [](Connection& c) {
             DataSet ds;
             OpenQuery(ds, "prepare s from 'select 1'", &c);
         }},
        {"table locks", execute("lock tables sujeira read")},
        {"open handler", execute("handler sujeira open")},
        {"another default database", execute("use information_schema")},
        {"client prepared statement of the saver", [](Connection& c) { SaveFile(c, "I", "K2"); }},
        {"failing client prepared statement of the saver",
         [](Connection& c) { EXPECT_THROW(SaveFile(c, "I", "K1"), DatabaseError); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearConnectionPool();  // a case that fails leaves nothing to the next one
        auto first = NewDatabaseConnection();
        c.leave(*first);
        ExpectNextLeaseClean(*first, env_->Db().Name());
    }
}

TEST_F(PoolDirtySessionTest, ANamedLockStillHeldWhenItsConnectionIsGivenBackIsNotHandedOn) {
    auto first = NewDatabaseConnection();
    const unsigned long id = first->ServerConnectionId();
    NamedLock lock(*first, "mesa", "40", 0, "ocupada");
    first->Disconnect();
    auto next = NewDatabaseConnection();
    EXPECT_EQ(next->ServerConnectionId(), id);
    auto other = NewDatabaseConnection();
    EXPECT_NO_THROW(NamedLock(*other, "mesa", "40", 0, "ocupada"));
}

// Runs `sql` on `c` in another thread and kills it from outside once the
// server sleeps on one of its rows; the query's failure is rethrown.
void KillWhileSleeping(Connection& c, const std::string& sql, const test::TestDatabase& db) {
    const std::string id = std::to_string(c.ServerConnectionId());
    std::exception_ptr failure;
    std::thread query([&] {
        try {
            DataSet ds;
            OpenQuery(ds, sql, &c);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Only a bound for a broken run: the kill comes as soon as the server sleeps.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (db.Scalar("select count(*) from information_schema.processlist where id = " + id +
                     " and state = 'User sleep'") == "0") {
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "the query never reached its sleeping row";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    test::ExecuteOnServer("KILL QUERY " + id);
    query.join();
    if (failure) std::rethrow_exception(failure);
}

TEST_F(PoolDirtySessionTest, AQueryFailingHalfWayThroughItsRowsLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(Connection&)> fail;
    };
    // Row 500 of 1000 fails; the rows before it have already been sent.
    auto failing = [](const char* sql) { return [sql](Connection& c) { Scalar(c, sql); }; };
    const Case cases[] = {
        {"value out of range", failing("select a, if(a = 500, 18446744073709551615 + a, a) from sujeira order by a")},
        {"subquery with two rows",
         failing("select a, if(a = 500, (select b.a from sujeira b where b.a <= s.a - 498), a) from sujeira s order by a")},
        {"killed query",
         [](Connection& c) {
             KillWhileSleeping(c, "select a, if(a = 500, sleep(60), a) from sujeira order by a", env_->Db());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearConnectionPool();
        auto first = NewDatabaseConnection();
        ExecuteSQL("start transaction", first.get());
        ExecuteSQL("insert into sujeira values (1001)", first.get());
        EXPECT_THROW(c.fail(*first), DatabaseError);
        ExpectNextLeaseClean(*first, env_->Db().Name());
        EXPECT_EQ(env_->Db().Scalar("select count(*) from sujeira"), "1000");
    }
}

}  // namespace
}  // namespace zelto
