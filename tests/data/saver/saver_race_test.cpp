// Insert-or-update against another writer of the same new key: the look
// finds the key free, the other writer's insert commits while ours waits on
// it, and our insert meets a duplicate key. That row is updated instead and
// the transaction goes on; a plain insert ("I") and a clash on another unique
// column still fail.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/saver/row_state_saver.h"
#include "data/session/query.h"
#include "tests/data/saver/saver_env.h"

namespace zelto {
namespace {

using test::Rows;
using test::SaverEnv;

class SaverRaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new SaverEnv("race");
        env_->Db().Execute(
            "CREATE TABLE conta (conta_id varchar(10) NOT NULL, nome varchar(40), apelido varchar(10),"
            " PRIMARY KEY (conta_id), UNIQUE KEY ux_apelido (apelido)) ENGINE=InnoDB DEFAULT CHARSET=latin1");
    }
    static void TearDownTestSuite() { delete env_; }

    static SaverEnv* env_;
};
SaverEnv* SaverRaceTest::env_ = nullptr;

enum class Around { kOwnTransaction, kCallersTransaction, kNoTransaction };

// Waits until the session `id` waits on a row lock. The server refreshes the
// list it reads from only when nobody has read it for 100 ms.
bool WaitsOnALock(Connection& watcher, unsigned long id) {
    for (int i = 0; i < 100; ++i) {
        DataSet waiting;
        OpenQuery(waiting,
                  "select count(*) n from information_schema.innodb_trx where trx_state = 'LOCK WAIT'"
                  " and trx_mysql_thread_id = " + std::to_string(id),
                  &watcher);
        waiting.First();
        if (waiting["n"].AsInt() > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
}

TEST_F(SaverRaceTest, AKeyStoredByAnotherWriterMeanwhileIsUpdatedUnlessTheRowIsAnExplicitInsert) {
    struct Case {
        const char* name;
        const char* other_id;  // the other writer stores (other_id, 'outro', 'ap')
        const char* flag;      // of our row ('K', 'meu', 'ap'), saved before a row ('L', 'ele', null)
        Around around;
        unsigned error;        // what the save raises, 0 for none
        const char* table;
        const char* flags;     // of the dataset after a save that went through
    };
    const Case cases[] = {
        {"unchanged row in the caller's transaction", "K", "N", Around::kCallersTransaction, 0,
         "K|meu|ap;L|ele|<null>", "K:N L:N"},
        {"row read without a stored row, own transaction", "K", "X", Around::kOwnTransaction, 0,
         "K|meu|ap;L|ele|<null>", "K:I L:N"},
        {"unchanged row without a transaction", "K", "N", Around::kNoTransaction, 0, "K|meu|ap;L|ele|<null>",
         "K:N L:N"},
        {"explicit insert", "K", "I", Around::kOwnTransaction, 1062, "K|outro|ap", nullptr},
        {"the clash is on another unique column", "Z", "N", Around::kCallersTransaction, 1062, "Z|outro|ap",
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        env_->Db().Execute("delete from conta");
        ConnectionPtr ours = NewDatabaseConnection();
        ConnectionPtr other = NewDatabaseConnection();
        ConnectionPtr watcher = NewDatabaseConnection();

        DataSet rows;
        OpenEmptyTable(rows, "conta", ours.get());
        rows.Append();
        rows["myflagoperacao"].SetString(k.flag);
        rows["conta_id"].SetString("K");
        rows["nome"].SetString("meu");
        rows["apelido"].SetString("ap");
        rows.Post();
        rows.Append();
        rows["conta_id"].SetString("L");
        rows["nome"].SetString("ele");
        rows.Post();

        Transaction others = BeginConnectionTransaction(*other);
        ExecuteSQL(std::string("insert into conta (conta_id, nome, apelido) values ('") + k.other_id +
                       "', 'outro', 'ap')",
                   other.get());

        const unsigned long our_session = ours->ServerConnectionId();
        unsigned raised = 0;
        std::thread save([&] {
            try {
                if (k.around == Around::kCallersTransaction) {
                    Transaction transaction = BeginConnectionTransaction(*ours);
                    SaveDataSetToTable(rows, "conta", false, ours.get());
                    transaction.Commit();
                } else {
                    SaveDataSetToTable(rows, "conta", k.around == Around::kOwnTransaction, ours.get());
                }
            } catch (const DatabaseError& e) {
                raised = e.Code() ? e.Code() : 1;
            }
        });
        const bool waited = WaitsOnALock(*watcher, our_session);
        others.Commit();
        save.join();
        ASSERT_TRUE(waited) << "our insert never waited on the other writer's row";

        EXPECT_EQ(raised, k.error);
        EXPECT_EQ(Rows(*watcher, "select conta_id, nome, apelido from conta order by conta_id"), k.table);
        if (k.flags) {
            std::string flags;
            for (rows.First(); !rows.Eof(); rows.Next())
                flags += (flags.empty() ? "" : " ") + rows["conta_id"].AsString() + ":" +
                         rows["myflagoperacao"].AsString();
            EXPECT_EQ(flags, k.flags);
        }
    }
}

}  // namespace
}  // namespace zelto
