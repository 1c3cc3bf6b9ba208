// Counters of table sequencia, GUID ids and the server time.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

// The suite shares one database. SetUp empties sequencia and the pedido, prevenda and animal
// tables, so each test starts with no counter row.
class SequenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dseq", true);
        env_->Db().Execute(
            "CREATE TABLE sequencia (sequencia_id int NOT NULL AUTO_INCREMENT, tabela varchar(60) NOT NULL,"
            " campo varchar(60) NOT NULL, valor varchar(20) DEFAULT NULL, prefixo varchar(10) DEFAULT NULL,"
            " PRIMARY KEY (sequencia_id), UNIQUE KEY ux (tabela, campo)) ENGINE=InnoDB;"
            "CREATE TABLE pedido (pedido_id varchar(36) primary key, numero varchar(20)) ENGINE=InnoDB;"
            "CREATE TABLE prevenda (prevenda_id varchar(36) primary key, numero varchar(20)) ENGINE=InnoDB;"
            "CREATE TABLE pessoa (pessoa_id varchar(36) primary key, codigo varchar(20)) ENGINE=InnoDB;"
            "CREATE TABLE animal (animal_id varchar(36) primary key, codigo varchar(20) unique) ENGINE=InnoDB");
    }
    static void TearDownTestSuite() { delete env_; }
    void SetUp() override { env_->Db().Execute("delete from sequencia; delete from pedido; delete from prevenda; delete from animal"); }
    static DataEnv* env_;
};
DataEnv* SequenceTest::env_ = nullptr;

// Each case's setup seeds sequencia (and for one case pedido), then one draw is checked both for
// the code it returns and for the counter stored in valor. Valor 41 with code 000042 already in
// pedido skips to 43. Valor 9 with prefix A gives "A000010" for prevenda only. 1234566 yields
// 1234567, longer than six digits and not cut. "x1" counts as 0, and digits 0 pads nothing.
TEST_F(SequenceTest, CasesOfTheCounter) {
    struct Case {
        const char* name;
        const char* setup;
        const char* table;
        const char* column;
        int digits;
        const char* expected;
        const char* stored;
    };
    const Case cases[] = {
        {"no counter row yet", "", "pessoa", "codigo", 6, "000001", "1"},
        {"code already used is skipped",
         "insert into sequencia (tabela, campo, valor) values ('pedido','numero','41');"
         "insert into pedido values ('a', '000042')",
         "pedido", "numero", 6, "000043", "43"},
        {"pre-sale prefix", "insert into sequencia (tabela, campo, valor, prefixo) values ('prevenda','numero','9','A')",
         "prevenda", "numero", 6, "A000010", "10"},
        {"prefix only for pre-sales",
         "insert into sequencia (tabela, campo, valor, prefixo) values ('pedido','numero','9','A')", "pedido", "numero",
         6, "000010", "10"},
        {"longer than the digits", "insert into sequencia (tabela, campo, valor) values ('pedido','numero','1234566')",
         "pedido", "numero", 6, "1234567", "1234567"},
        {"non-numeric counter counts as 0", "insert into sequencia (tabela, campo, valor) values ('pedido','numero','x1')",
         "pedido", "numero", 6, "000001", "1"},
        {"no padding", "", "pedido", "numero", 0, "1", "1"},
    };
    for (const Case& c : cases) {
        // Called per case so every case starts from empty tables rather than from the previous
        // case's counter.
        SetUp();
        // An empty setup string runs no statement.
        if (*c.setup) env_->Db().Execute(c.setup);
        auto conn = NewDatabaseConnection();
        EXPECT_EQ(NextSequenceValue(c.table, c.column, c.digits, conn.get()), c.expected) << c.name;
        // Selecting by tabela alone is enough, since each case has at most one counter row.
        EXPECT_EQ(env_->Db().Scalar(std::string("select valor from sequencia where tabela='") + c.table + "'"), c.stored)
            << c.name;
    }
}

// Two threads each draw 500 codes, each draw in its own transaction that also inserts the code
// into animal, whose codigo is unique, before committing. 1000 distinct codes running from 000001
// to 001000 show that no code was handed out twice.
TEST_F(SequenceTest, TwoThreadsInTransactionsNeverShareACode) {
    std::vector<std::string> codes[2];
    auto draw = [](std::vector<std::string>& out) {
        auto conn = NewDatabaseConnection();
        for (int i = 0; i < 500; ++i) {
            Transaction tx = BeginConnectionTransaction(*conn);
            std::string code = NextSequenceValue("animal", "codigo", 6, conn.get());
            ExecuteSQL("insert into animal values (uuid(), '" + code + "')", conn.get());
            tx.Commit();
            out.push_back(code);
        }
    };
    std::thread a(draw, std::ref(codes[0])), b(draw, std::ref(codes[1]));
    a.join();
    b.join();
    std::set<std::string> all(codes[0].begin(), codes[0].end());
    all.insert(codes[1].begin(), codes[1].end());
    EXPECT_EQ(all.size(), 1000u);
    EXPECT_EQ(*all.begin(), "000001");
    EXPECT_EQ(*all.rbegin(), "001000");
}

TEST_F(SequenceTest, FirstDrawsOfANewCounterNeverShareACode) {
    // The counter row does not exist yet; every draw commits before its code
    // is used, as the waiter's order numbers are drawn. Read committed takes
    // no gap lock, so two first draws can both find no row.
    constexpr int kRounds = 10, kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        env_->Db().Execute("delete from sequencia");
        std::vector<std::string> codes(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&codes, i] {
                auto conn = NewDatabaseConnection();
                // A draw the server ends with error 1213 is retried in a new transaction, at most
                // five times. Any other error, or a sixth failure, is rethrown, and an exception
                // leaving a thread's function calls std::terminate.
                for (int attempt = 0;; ++attempt) {
                    try {
                        Transaction tx = BeginConnectionTransaction(*conn);
                        codes[i] = NextSequenceValue("pedido", "numero", 6, conn.get());
                        tx.Commit();
                        return;
                    } catch (const DatabaseError& e) {
                        if (e.Code() != 1213 || attempt == 5) throw;  // a deadlock is drawn again
                    }
                }
            });
        for (auto& t : threads) t.join();
        // The eight codes of a round must be eight distinct strings.
        EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), static_cast<size_t>(kThreads))
            << "round " << round;
    }
}

// The draws pass no connection and run after OpenSharedConnection. SetUp emptied sequencia, so
// they count from 000001.
TEST_F(SequenceTest, OnTheServiceWideConnection) {
    OpenSharedConnection();
    EXPECT_EQ(NextSequenceValue("pessoa", "codigo", 6), "000001");
    EXPECT_EQ(NextSequenceValue("pessoa", "codigo", 6), "000002");
}

// A key is 36 characters: uppercase hex digits with hyphens at 8, 13, 18 and 23, and 100 draws
// must all differ.
TEST(Guid, Form) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string g = NewGuidKey();
        ASSERT_EQ(g.size(), 36u);
        for (size_t k = 0; k < g.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) EXPECT_EQ(g[k], '-');
            else EXPECT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'A' && g[k] <= 'F')) << g;
        }
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace zelto
