// A table another program holds past the lock bound: whichever statement of
// a route waits for it (a read before the route's transaction, one inside it,
// one outside any transaction), the waiter app reads "Banco de dados ocupado,
// tente novamente" in that path's failure shape, and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/restaurante/waiter_test_support.h"
#include "tests/services/support/locks_held_elsewhere.h"

namespace zelto::test {
namespace {

constexpr const char* kBusy = "Banco de dados ocupado, tente novamente";

class BusyDatabaseTest : public WaiterTest {};

TEST_F(BusyDatabaseTest, ALockWaitThatRunsOutReadsTheSameOnEveryPath) {
    const std::string add = R"({"numeromesa":"12","produto_id":"PR-XBUR","complemento":"","quantidade":2})";
    const std::string batch = R"([{"mesa":"12","produtoId":"PR-XBUR","quantidade":1}])";
    constexpr const char* kItem = "/zelto/restaurante/pedido";
    constexpr const char* kBatch = "/zelto/restaurante/pedidos";
    const struct {
        const char* what;
        std::vector<std::string> tables;  // locked for writing elsewhere
        const char* method;
        const char* path;
        const char* token;  // the fixture's tokens the items tests add with
        std::string body;
        int status;
        std::string answer;
    } cases[] = {
        {"an item's reads before its transaction", {"pedido"}, "POST", kItem, "TOK-ANA", add, 500,
         RaisedFailurePage(kBusy)},
        {"an item's transaction", {"filaimpressaodocumento"}, "POST", kItem, "TOK-ANA", add, 200,
         FailedStatusReply(kBusy)},
        {"a batch's reads before its transaction", {"pedido"}, "POST", kBatch, "TOK-BRU", batch, 500,
         RaisedFailurePage(kBusy)},
        {"a batch's transaction", {"filaimpressaodocumento"}, "POST", kBatch, "TOK-BRU", batch, 200,
         FailedStatusReply(kBusy)},
        {"a read outside any transaction", {"pedido"}, "GET", "/zelto/restaurante/mesas", "", "", 500,
         RaisedFailurePage(kBusy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env->ResetFixture();
        HttpAnswer answer;
        {
            LocksHeldElsewhere held({LockTablesForWriting(c.tables)});
            answer = std::string(c.method) == "GET" ? Get(c.path) : Post(c.path, c.token, c.body);
        }
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.answer);
        EXPECT_EQ(Scalar("select count(*) from pedido"), "0");
        EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), "0");
        EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "0");
    }
    // The same add goes through once the tables are free.
    EXPECT_EQ(PostText(kItem, "TOK-ANA", add),
              "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}");
}

}  // namespace
}  // namespace zelto::test
