// The transaction runner against the real database: a deadlock's victim runs
// the work again from the start, a database that stays busy reads as one
// text of ours, and every other failure keeps its message.
#include "services/endpoint_kit/transaction_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/query.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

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

    // Raised instead of answered, for routes whose failure is the 500 answer.
    int runs = 0;
    try {
        CommitInTransaction(*connection, [&] {
            ++runs;
            End(Ending::kDeadlock);
        });
        ADD_FAILURE() << "no failure raised";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.Code(), 1213u);
    }
    EXPECT_EQ(runs, kDeadlockAttempts);
}

}  // namespace
}  // namespace zelto
