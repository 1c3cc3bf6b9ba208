// The service-wide connection under many request threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

TEST(SharedConnection, HelpersRaiseBeforeItExistsExceptServerNow) {
    ResetSharedConnectionForTesting();
    ASSERT_FALSE(SharedConnectionExists());
    EXPECT_THROW(QueryFieldValue("select 1 a", "a"), DatabaseError);
    EXPECT_GT(ServerNow().Days(), 40000);
}

TEST(SharedConnection, TransactionIsInvisibleToOtherThreads) {
    DataEnv env("dshared", true);
    env.Db().Execute("create table marca (id int primary key)");
    OpenSharedConnection();

    std::atomic<bool> inserted{false}, done{false};
    std::atomic<int> seen_uncommitted{0}, reads{0};
    std::thread writer([&] {
        SharedTransactionScope tx;
        ExecuteSQL("insert into marca values (1)");
        // The writer sees its own row inside the transaction.
        EXPECT_EQ(QueryFieldValue("select count(*) n from marca", "n"), "1");
        inserted = true;
        // Only a chance for the readers to look while the row is uncommitted;
        // they never may see it, however the threads are scheduled.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tx.Rollback();
        done = true;
    });
    while (!inserted) std::this_thread::yield();
    std::vector<std::thread> readers;
    for (int t = 0; t < 15; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (QueryFieldValue("select count(*) n from marca", "n") != "0") ++seen_uncommitted;
                ServerNow();
                ++reads;
            }
        });
    }
    writer.join();
    for (auto& r : readers) r.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(seen_uncommitted, 0);
    EXPECT_EQ(reads, 15 * 20);
    // Nothing of the rolled-back transaction stays, and the connection is free.
    EXPECT_FALSE(ThisThreadHoldsSharedTransaction());
    EXPECT_EQ(QueryFieldValue("select count(*) n from marca", "n"), "0");
}

TEST(SharedConnection, CommitFromOneThreadOnly) {
    DataEnv env("dshared2", true);
    env.Db().Execute("create table marca (id int primary key)");
    OpenSharedConnection();
    EXPECT_THROW(CommitSharedTransaction(), DatabaseError);
    BeginSharedTransaction();
    EXPECT_THROW(BeginSharedTransaction(), DatabaseError);
    ExecuteSQL("insert into marca values (7)");
    std::thread other([] { EXPECT_THROW(CommitSharedTransaction(), DatabaseError); });
    other.join();
    CommitSharedTransaction();
    EXPECT_EQ(env.Db().Scalar("select count(*) from marca"), "1");
}

TEST(SharedConnection, GetSharedConnectionKeepsAConnectedOneAndReconnectsAfterStop) {
    DataEnv env("dshared3", true);
    OpenSharedConnection();
    unsigned long id = GetSharedConnection()->ServerConnectionId();
    // A changed Config.ini does not touch a connected service-wide connection.
    std::ofstream(env.Folder() + "Config.ini", std::ios::trunc) << "[DADOS]\r\nPORTA=1\r\n";
    EXPECT_EQ(GetSharedConnection()->ServerConnectionId(), id);
    DisconnectSharedConnection();
    EXPECT_EQ(ServerNow().Days(), 0);  // not connected: no time
    DataSet ds;
    OpenQuery(ds, "select 1 a");
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(GetSharedConnection(), DatabaseError);  // reconnects with the current (broken) DADOS
    env.Db().WriteConfigIni(env.Folder());
    EXPECT_TRUE(GetSharedConnection()->Connected());
    EXPECT_GT(ServerNow(false).Days(), 40000);
}

}  // namespace
}  // namespace zelto
