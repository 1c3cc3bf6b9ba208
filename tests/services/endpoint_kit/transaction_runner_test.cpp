// The transaction runner on real SQL: a committed work, every kind of failure
// rolled back into the route's message, and a deadlock victim's work run
// again up to the attempts allowed.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "data/query.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "tests/services/endpoint_kit/kit_test_support.h"

namespace zelto::test {
namespace {

class TransactionRunnerTest : public ::testing::Test {
public:
    void SetUp() override {
        env_.Db().Execute(
            "create table if not exists kit_writes (id int primary key, note varchar(20)); delete from kit_writes");
        connection_ = NewDatabaseConnection();
    }
    static std::string Rows() {
        return KitTestEnv().Db().Scalar("select coalesce(group_concat(id order by id), '') from kit_writes");
    }
    void Insert(int id) { ExecuteSQL("insert into kit_writes (id) values (" + std::to_string(id) + ")", connection_.get()); }
    // A server error as the server reports a deadlock's victim (1213).
    void RaiseDeadlock() {
        ExecuteSQL("BEGIN NOT ATOMIC SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, MESSAGE_TEXT = 'Deadlock found'; END",
                   connection_.get());
    }

    AppTestEnv& env_ = KitTestEnv();
    ConnectionPtr connection_;
};

TEST_F(TransactionRunnerTest, CommitsOrRollsBackIntoTheMessage) {
    struct Case {
        const char* why;
        std::function<void(TransactionRunnerTest&)> work;
        std::string message;  // empty: committed
        std::string rows;
    };
    const Case cases[] = {
        {"committed", [](TransactionRunnerTest& t) { t.Insert(1); }, "", "1"},
        {"a failure's own text",
         [](TransactionRunnerTest& t) {
             t.Insert(1);
             throw std::runtime_error("Estoque insuficiente");
         },
         "Estoque insuficiente", ""},
        {"a failure without text never reads as success",
         [](TransactionRunnerTest& t) {
             t.Insert(1);
             throw std::runtime_error("");
         },
         "Falha ao gravar", ""},
        {"a server error",
         [](TransactionRunnerTest& t) {
             t.Insert(1);
             t.Insert(1);
         },
         "Duplicate entry", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        env_.Db().Execute("delete from kit_writes");
        const std::string message = RunInTransaction(*connection_, [&] { c.work(*this); });
        if (c.message.empty())
            EXPECT_EQ(message, "");
        else
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(TransactionRunnerTest, DeadlockVictimRunsAgainUpToTheAttempts) {
    const struct {
        int attempts;
        int deadlocks;  // runs that end as a deadlock's victim before one that commits
        int runs;
        bool committed;
    } cases[] = {
        {1, 1, 1, false},  // no second run unless asked for
        {3, 2, 3, true},   // each victim's rows rolled back, the third run commits
        {3, 3, 3, false},  // out of attempts: the deadlock's message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.attempts) + " attempts, " + std::to_string(c.deadlocks) + " deadlocks");
        env_.Db().Execute("delete from kit_writes");
        int runs = 0;
        const std::string message = RunInTransaction(
            *connection_,
            [&] {
                ++runs;
                Insert(runs);
                if (runs <= c.deadlocks) RaiseDeadlock();
            },
            c.attempts);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(message.empty(), c.committed) << message;
        EXPECT_EQ(Rows(), c.committed ? std::to_string(c.runs) : "");
    }
}

TEST_F(TransactionRunnerTest, OtherServerErrorsRunOnce) {
    int runs = 0;
    const std::string message = RunInTransaction(
        *connection_,
        [&] {
            ++runs;
            Insert(7);
            Insert(7);
        },
        5);
    EXPECT_EQ(runs, 1);
    EXPECT_NE(message.find("Duplicate entry"), std::string::npos) << message;
    EXPECT_EQ(Rows(), "");
}

}  // namespace
}  // namespace zelto::test
