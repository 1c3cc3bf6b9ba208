// The transaction runner against the real database: a deadlock's victim runs
// the work again from the start, a database that stays busy reads as one
// text of ours, and every other failure keeps its message; the work commits
// whole or not at all, a deadlock provoked by a second session runs it again
// up to its bound, and a session lost inside the transaction fails the
// request.
#include "services/endpoint_kit/transaction_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/query.h"
#include "tests/support/data_env.h"
#include "tests/support/log_lines.h"

namespace zelto {
namespace {

using namespace std::chrono_literals;
using test::DataEnv;

constexpr unsigned kDeadlock = 1213;

// How a run of the work ends, after it has written its row.
enum class Ending { kCommits, kDeadlock, kLockWait, kStoreTrigger, kRefusal };

void End(Ending ending) {
    switch (ending) {
        case Ending::kCommits: return;
        case Ending::kDeadlock:
            throw DatabaseError(1213, "Deadlock found when trying to get lock; try restarting transaction");
        case Ending::kLockWait: throw DatabaseError(1205, "Lock wait timeout exceeded; try restarting transaction");
        case Ending::kStoreTrigger: throw DatabaseError(1644, "vinculo recusado");
        case Ending::kRefusal: throw std::runtime_error("Saldo insuficiente");
    }
}

TEST(TransactionRunner, ADeadlocksVictimRunsAgainAndABusyDatabaseIsNeverShownAsIs) {
    test::DataEnv env("runner", true);
    env.Db().Execute("CREATE TABLE escrita (n int NOT NULL) ENGINE=InnoDB");
    struct Case {
        const char* name;
        std::vector<Ending> runs;  // how each run ends; the last one repeats
        int attempts;
        std::string reply;
        size_t runs_made;
        int rows;  // left written: only a committed run leaves its row
    };
    const Case cases[] = {
        {"a victim runs again", {Ending::kDeadlock, Ending::kDeadlock, Ending::kCommits}, kDeadlockAttempts, "", 3,
         1},
        {"a victim on every run", {Ending::kDeadlock}, kDeadlockAttempts, std::string(kDatabaseBusy),
         kDeadlockAttempts, 0},
        {"without retries", {Ending::kDeadlock, Ending::kCommits}, 1, std::string(kDatabaseBusy), 1, 0},
        {"a lock wait that timed out", {Ending::kLockWait, Ending::kCommits}, kDeadlockAttempts,
         std::string(kDatabaseBusy), 1, 0},
        {"the store's own trigger message", {Ending::kStoreTrigger, Ending::kCommits}, kDeadlockAttempts,
         "vinculo recusado", 1, 0},
        {"a refusal of the work", {Ending::kRefusal, Ending::kCommits}, kDeadlockAttempts, "Saldo insuficiente", 1,
         0},
    };
    ConnectionPtr connection = NewDatabaseConnection();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        env.Db().Execute("delete from escrita");
        size_t run = 0;
        const std::string reply = RunInTransaction(*connection, [&] {
            ExecuteSQL("insert into escrita (n) values (" + std::to_string(run) + ")", connection.get());
            End(k.runs[std::min(run++, k.runs.size() - 1)]);
        }, k.attempts);
        EXPECT_EQ(reply, k.reply);
        EXPECT_EQ(run, k.runs_made);
        EXPECT_EQ(env.Db().Scalar("select count(*) from escrita"), std::to_string(k.rows));
        EXPECT_FALSE(connection->InTransaction());
    }

    // The log keeps the server's own words for each busy database answered.
    const std::vector<std::string> log = test::LoggedLines(env.Folder());
    for (const std::string server_text : {"Deadlock found when trying to get lock; try restarting transaction",
                                          "Lock wait timeout exceeded; try restarting transaction"}) {
        const std::string ending = "banco de dados ocupado: " + server_text;
        auto logged = [&](const std::string& line) { return line.ends_with(ending); };
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), logged)) << ending;
    }

    // Raised instead of answered, for routes whose failure is the 500 answer.
    int runs = 0;
    try {
        CommitInTransaction(*connection, [&] {
            ++runs;
            End(Ending::kDeadlock);
        });
        ADD_FAILURE() << "no failure raised";
    } catch (const DatabaseError& e) {
        // The 500 answer shows the busy text too; the log keeps the server's.
        EXPECT_EQ(e.Code(), 1213u);
        EXPECT_EQ(e.what(), kDatabaseBusy);
        EXPECT_STREQ(e.ServerText(), "Deadlock found when trying to get lock; try restarting transaction");
    }
    EXPECT_EQ(runs, kDeadlockAttempts);
}

class TransactionRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("kit_tx", true);
        env_->Db().Execute(
            "create table conta (id int primary key, saldo int not null) engine=InnoDB;"
            "create table lancamento (id int primary key, texto varchar(40)) engine=InnoDB;"
            "create table carga (n int) engine=InnoDB");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override {
        env_->Db().Execute("delete from conta; insert into conta values (1, 0), (2, 0);"
                           "delete from lancamento; delete from carga");
    }
    static std::string Scalar(const std::string& sql) { return env_->Db().Scalar(sql); }
    static std::string Entries() { return Scalar("select coalesce(group_concat(id order by id), '') from lancamento"); }
    // The balances of accounts 1 and 2, "a/b".
    static std::string Balances() { return Scalar("select group_concat(saldo order by id separator '/') from conta"); }

    static DataEnv* env_;
};
DataEnv* TransactionRunnerTest::env_ = nullptr;

TEST_F(TransactionRunnerTest, WorkThatSucceedsIsCommitted) {
    auto connection = NewDatabaseConnection();
    int runs = 0;
    const std::string failure = RunInTransaction(*connection, [&] {
        ++runs;
        ExecuteSQL("insert into lancamento values (1, 'venda')", connection.get());
        ExecuteSQL("update conta set saldo = saldo + 5 where id = 1", connection.get());
    }, 3);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(connection->InTransaction());
    // Seen from another session: committed.
    EXPECT_EQ(Entries(), "1");
    EXPECT_EQ(Balances(), "5/0");
}

// Whatever fails inside the work on a real session, everything it wrote is
// rolled back, the text for the status reply comes back (never an empty
// text, which would read as success), and only a deadlock runs the work
// again.
TEST_F(TransactionRunnerTest, AFailureRollsBackAndAnswersItsText) {
    const struct {
        const char* what;
        std::function<void(Connection&)> fail;
        std::string answer;  // empty: the database's own text of the failed statement
    } cases[] = {
        {"a failure without a text", [](Connection&) { throw std::runtime_error(""); }, "Falha ao gravar"},
        {"a statement the database refuses",
         [](Connection& c) { ExecuteSQL("insert into lancamento values (1, 'repetido')", &c); }, ""},
        {"a lock wait that runs out",
         [](Connection& c) {
             ExecuteSQL("set innodb_lock_wait_timeout = 1", &c);
             ExecuteSQL("update conta set saldo = saldo + 1 where id = 2", &c);
         },
         std::string(kDatabaseBusy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Another session holds account 2 for the lock wait case.
        auto other = NewDatabaseConnection();
        Transaction holding = BeginConnectionTransaction(*other);
        ExecuteSQL("update conta set saldo = saldo + 100 where id = 2", other.get());

        auto connection = NewDatabaseConnection();
        int runs = 0;
        std::string database_text;
        const std::string failure = RunInTransaction(*connection, [&] {
            ++runs;
            ExecuteSQL("insert into lancamento values (1, 'venda')", connection.get());
            ExecuteSQL("update conta set saldo = saldo + 5 where id = 1", connection.get());
            try {
                c.fail(*connection);
            } catch (const DatabaseError& e) {
                database_text = e.what();
                throw;
            }
        }, 5);
        holding.Rollback();
        EXPECT_EQ(failure, c.answer.empty() ? database_text : c.answer);
        EXPECT_FALSE(failure.empty());
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(Entries(), "");
        EXPECT_EQ(Balances(), "0/0");
    }
}

// Another program holds what the work needs: a row in its transaction, the
// table by LOCK TABLES. Held until Release, or at most 15 s so that a wait
// without a bound ends the test instead of hanging it.
class LockHolder {
public:
    explicit LockHolder(std::vector<std::string> statements)
        : thread_([this, statements = std::move(statements)] { Run(statements); }) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return holding_ || !failure_.empty(); });
    }
    ~LockHolder() { Release(); }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    const std::string& Failure() const { return failure_; }

private:
    void Run(const std::vector<std::string>& statements) {
        try {
            auto connection = NewDatabaseConnection();
            for (const std::string& sql : statements) ExecuteSQL(sql, connection.get());
            std::unique_lock<std::mutex> lock(mutex_);
            holding_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 15s, [this] { return released_; });
            lock.unlock();
            ExecuteSQL("rollback", connection.get());
            ExecuteSQL("unlock tables", connection.get());
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mutex_);
            failure_ = e.what();
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false, released_ = false;
    std::string failure_;
    std::thread thread_;
};

// Every session waits for a lock held elsewhere no longer than the bound of
// its settings (ZELTO_DB_LOCK_WAIT_SECONDS), a row's or a whole table's: the
// statement fails with 1205, the work is rolled back and the route answers
// that the database is busy (or raises the failure, which reads the same, for
// its 500 answer).
TEST_F(TransactionRunnerTest, ALockHeldElsewhereEndsAtTheSessionBoundAndRollsBack) {
    const SessionLimits saved = CurrentSessionLimits();
    SessionLimits bounded = saved;
    bounded.lock_wait = 1s;
    SetSessionLimits(bounded);
    ClearConnectionPool();  // idle sessions set up under the old bound
    const struct {
        const char* what;
        std::vector<std::string> hold;
    } cases[] = {
        {"a row in another transaction", {"start transaction", "update conta set saldo = saldo + 100 where id = 2"}},
        {"the table locked for writing", {"lock tables conta write"}},
        {"the table locked for reading", {"lock tables conta read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool raised : {false, true}) {
            SetUp();
            LockHolder holder(c.hold);
            ASSERT_EQ(holder.Failure(), "");
            auto connection = NewDatabaseConnection();
            int runs = 0;
            auto work = [&] {
                ++runs;
                ExecuteSQL("insert into lancamento values (1, 'venda')", connection.get());
                ExecuteSQL("update conta set saldo = saldo + 5 where id = 2", connection.get());
            };
            if (raised) {
                try {
                    CommitInTransaction(*connection, work);
                    ADD_FAILURE() << "no failure raised";
                } catch (const DatabaseError& e) {
                    EXPECT_EQ(e.Code(), 1205u) << e.ServerText();
                    EXPECT_EQ(e.what(), kDatabaseBusy);
                    EXPECT_STREQ(e.ServerText(), "Lock wait timeout exceeded; try restarting transaction");
                }
            } else {
                EXPECT_EQ(RunInTransaction(*connection, work, kDeadlockAttempts), kDatabaseBusy);
            }
            EXPECT_EQ(runs, 1);
            EXPECT_FALSE(connection->InTransaction());
            holder.Release();
            EXPECT_EQ(Entries(), "");
            EXPECT_EQ(Balances(), "0/0");
            // The same connection writes once the lock is gone.
            EXPECT_EQ(RunInTransaction(*connection, work), "");
            EXPECT_EQ(Entries(), "1");
        }
    }
    SetSessionLimits(saved);
    ClearConnectionPool();
}

// A second writer that takes account 2 and then waits for account 1, which
// the runner's work already holds: when the work asks for account 2 the
// server finds the circle and rolls back the lighter transaction, the
// work's (the writer has loaded rows first to weigh more).
class CrossingWriter {
public:
    CrossingWriter() : thread_([this] { Run(); }) {}
    ~CrossingWriter() {
        if (thread_.joinable()) thread_.join();
    }

    // Until the writer holds account 2 and asks for account 1 (the list of
    // sessions is live; the list of transactions may answer from a cache).
    void AwaitWaiting(DataEnv& env) {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            if (const unsigned long id = session_id_.load())
                if (env.Db().Scalar("select count(*) from information_schema.processlist where id = " +
                                    std::to_string(id) + " and info like '%where id = 1'") == "1")
                    return;
            std::this_thread::sleep_for(2ms);
        }
        ADD_FAILURE() << "the crossing writer never waited for account 1";
    }
    // Once the writer is done: empty when it committed, else its failure.
    std::string Finish() {
        thread_.join();
        return failure_;
    }

private:
    void Run() {
        try {
            auto connection = NewDatabaseConnection();
            Transaction transaction = BeginConnectionTransaction(*connection);
            std::string rows = "insert into carga values (0)";
            for (int n = 1; n < 200; ++n) rows += ", (" + std::to_string(n) + ")";
            ExecuteSQL(rows, connection.get());
            ExecuteSQL("update conta set saldo = saldo + 10 where id = 2", connection.get());
            session_id_ = connection->ServerConnectionId();
            ExecuteSQL("update conta set saldo = saldo + 10 where id = 1", connection.get());
            transaction.Commit();
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }

    std::atomic<unsigned long> session_id_{0};
    std::string failure_;
    std::thread thread_;
};

// The work moves one unit into each account; its first `deadlocks` runs are
// each picked by the server as a deadlock's victim. It commits once (and
// only once) if a run is left within the bound; otherwise the busy text
// comes back and nothing of the work stays. The crossing writers always
// commit.
TEST_F(TransactionRunnerTest, ADeadlockRunsTheWorkAgainUpToItsBound) {
    const struct {
        int attempts;
        int deadlocks;
        int runs;
        bool commits;
    } cases[] = {
        {1, 0, 1, true},   // the default: one run
        {1, 1, 1, false},  // the default never runs again
        {3, 2, 3, true},
        {3, 3, 3, false},
        {5, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("attempts " + std::to_string(c.attempts) + ", deadlocks " + std::to_string(c.deadlocks));
        SetUp();
        auto connection = NewDatabaseConnection();
        std::vector<std::unique_ptr<CrossingWriter>> writers;
        int runs = 0;
        std::optional<DatabaseError> last_error;
        const std::string failure = RunInTransaction(*connection, [&] {
            ++runs;
            ExecuteSQL("update conta set saldo = saldo + 1 where id = 1", connection.get());
            if (runs <= c.deadlocks) {
                writers.push_back(std::make_unique<CrossingWriter>());
                writers.back()->AwaitWaiting(*env_);
            }
            try {
                ExecuteSQL("update conta set saldo = saldo + 1 where id = 2", connection.get());
            } catch (const DatabaseError& e) {
                last_error.emplace(e);
                throw;
            }
        }, c.attempts);
        EXPECT_EQ(runs, c.runs);
        for (auto& writer : writers) EXPECT_EQ(writer->Finish(), "");
        if (c.deadlocks > 0) {
            ASSERT_TRUE(last_error);
            EXPECT_EQ(last_error->Code(), kDeadlock) << last_error->what();
        }
        const int mine = c.commits ? 1 : 0;
        const std::string each = std::to_string(10 * c.deadlocks + mine);
        EXPECT_EQ(Balances(), each + "/" + each);
        if (c.commits)
            EXPECT_EQ(failure, "");
        else
            EXPECT_EQ(failure, kDatabaseBusy);
        EXPECT_FALSE(connection->InTransaction());
    }
}

// The session dies inside the transaction, before another statement or just
// before the commit: the request fails, writes nothing and is not run again
// (the work's first part would be missing from a fresh session); the next
// request on the same connection gets a fresh session and commits.
TEST_F(TransactionRunnerTest, ASessionLostInsideTheTransactionFailsTheRequest) {
    for (const bool statement_after : {true, false}) {
        SCOPED_TRACE(statement_after ? "lost before a statement" : "lost before the commit");
        SetUp();
        auto connection = NewDatabaseConnection();
        int runs = 0;
        const std::string failure = RunInTransaction(*connection, [&] {
            ++runs;
            ExecuteSQL("insert into lancamento values (1, 'venda')", connection.get());
            EXPECT_TRUE(test::KillSessionAndAwaitGone(connection->ServerConnectionId()));
            if (statement_after) ExecuteSQL("update conta set saldo = saldo + 5 where id = 1", connection.get());
        }, 5);
        EXPECT_NE(failure, "");
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(Entries(), "");
        EXPECT_EQ(Balances(), "0/0");

        EXPECT_EQ(RunInTransaction(*connection, [&] {
            ExecuteSQL("insert into lancamento values (2, 'seguinte')", connection.get());
        }), "");
        EXPECT_EQ(Entries(), "2");
    }
}

}  // namespace
}  // namespace zelto
