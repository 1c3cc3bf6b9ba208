// Statements longer than the server takes (its max_allowed_packet): refused
// before they are sent, with the text the routes answer, and the session goes
// on. Sent, such a statement makes the server drop the session ("Server has
// gone away"), and a transaction with it.
#include <gtest/gtest.h>

#include <string>

#include "data/session/connection.h"
#include "data/session/connection_pool.h"
#include "data/session/query.h"
#include "tests/support/data_env.h"

namespace zelto {
namespace {

using test::DataEnv;

class StatementSizeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dsize", true);
        env_->Db().Execute("create table nota (id int primary key, texto longtext) default charset=latin1");
    }
    static void TearDownTestSuite() { delete env_; }
    static DataEnv* env_;
};
DataEnv* StatementSizeTest::env_ = nullptr;

std::string Scalar(Connection& c, const std::string& sql) {
    DataSet ds;
    OpenQuery(ds, sql, &c);
    ds.First();
    return ds.FieldAt(0).AsString();
}

// "insert into nota values (id, 'xxx...')" of exactly `length` bytes.
std::string InsertOfLength(int id, size_t length, char fill = 'x') {
    std::string head = "insert into nota values (" + std::to_string(id) + ", '";
    std::string sql = head;
    sql.append(length - head.size() - 2, fill);
    sql += "')";
    return sql;
}

// Past the length up to which statements go out without asking the limit.
constexpr size_t kLong = 200 * 1024;
// What InsertOfLength puts around the value for a one-digit id.
constexpr size_t kHeadAndTail = sizeof("insert into nota values (1, '')") - 1;

struct SizeCase {
    const char* name;
    bool in_transaction;
    bool as_query;     // through Query (rows expected) rather than Execute
    bool given_up;     // the text handed over (converted in place) rather than viewed
};

TEST_F(StatementSizeTest, AStatementPastTheServersPacketIsRefusedAndTheSessionGoesOn) {
    auto c = NewDatabaseConnection();
    const size_t packet = std::stoull(Scalar(*c, "select @@max_allowed_packet"));
    ASSERT_GT(packet, 1u << 20);
    const unsigned long session = c->ServerConnectionId();
    const uint64_t dropped = GetPoolStatistics().dropped;

    const SizeCase cases[] = {
        {"execute, viewed", false, false, false},
        {"execute, given up", false, false, true},
        {"query", false, true, false},
        {"execute in a transaction", true, false, false},
    };
    int id = 0;
    for (const SizeCase& k : cases) {
        SCOPED_TRACE(k.name);
        ExecuteSQL("delete from nota", c.get());
        Transaction transaction;
        if (k.in_transaction) transaction = BeginConnectionTransaction(*c);
        // A long statement the server takes runs (its length asks the limit).
        ExecuteSQL(InsertOfLength(++id, kLong), c.get());
        // The command byte goes with the text: a text as long as the packet is one byte too many.
        std::string too_long = InsertOfLength(++id, packet, '\'');
        try {
            if (k.as_query) {
                DataSet rows;
                c->Query(too_long, rows);
            } else if (k.given_up) {
                ExecuteSQL(std::move(too_long), c.get());
            } else {
                ExecuteSQL(too_long, c.get());
            }
            ADD_FAILURE() << "not refused";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.Code(), Connection::kStatementTooLarge);
            EXPECT_STREQ(error.what(), "Dados grandes demais para o banco de dados");
        }
        // The same session, and its transaction, go on.
        EXPECT_EQ(c->InTransaction(), k.in_transaction);
        if (k.in_transaction) transaction.Commit();
        EXPECT_EQ(Scalar(*c, "select count(*) from nota"), "1");
        EXPECT_EQ(Scalar(*c, "select length(texto) from nota"), std::to_string(kLong - kHeadAndTail));
        EXPECT_EQ(c->ServerConnectionId(), session);
    }
    EXPECT_EQ(GetPoolStatistics().dropped, dropped);
    // The next connection from the pool gets that same session, alive.
    c.reset();
    auto next = NewDatabaseConnection();
    EXPECT_EQ(next->ServerConnectionId(), session);
    EXPECT_EQ(Scalar(*next, "select 1"), "1");
}

}  // namespace
}  // namespace zelto
