// A table another program holds past the lock bound: the pre-sale app reads
// "Banco de dados ocupado, tente novamente" in the failure shape of the path
// that waited (the 500 answer from the reads before a new pre-sale's
// transaction, the status reply from the transaction), and nothing is
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/prevenda/writes_test_support.h"
#include "tests/services/support/locks_held_elsewhere.h"

namespace zelto::test {
namespace {

constexpr const char* kBusy = "Banco de dados ocupado, tente novamente";

using PreSaleBusyDatabaseTest = PreSaleWriteTest;

TEST_F(PreSaleBusyDatabaseTest, ALockWaitThatRunsOutReadsTheSameOnEveryPath) {
    const std::string body = R"({"nome":"W-OCUPADO"})";
    const struct {
        const char* what;
        std::vector<std::string> tables;  // locked for writing elsewhere
        int status;
        std::string answer;
    } cases[] = {
        {"the reads before its transaction", {"prevenda"}, 500, RaisedFailurePage(kBusy)},
        // The number is drawn inside the transaction that writes the pre-sale.
        {"its transaction", {"sequencia"}, 200, FailedStatusReply(kBusy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer answer;
        {
            LocksHeldElsewhere held({LockTablesForWriting(c.tables)});
            answer = Post("/zelto/prevenda/novopedido", "auth-token: TOK-ANA\r\n", body);
        }
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.answer);
        EXPECT_EQ(Scalar("select count(*) from prevenda where nomepessoa = 'W-OCUPADO'"), "0");
    }
    // The same pre-sale opens once the tables are free.
    const WriteReply reply = Write("novopedido", body);
    EXPECT_TRUE(reply.success) << reply.message;
    EXPECT_EQ(Scalar("select count(*) from prevenda where nomepessoa = 'W-OCUPADO'"), "1");
}

}  // namespace
}  // namespace zelto::test
