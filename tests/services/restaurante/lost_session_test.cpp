// A request whose database session is killed while it holds the order's
// locks fails and writes nothing; the requests after it get fresh sessions
// and number their items as if nothing had happened.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/services/restaurante/waiter_test_support.h"

namespace zelto::test {
namespace {

constexpr const char* kDone = "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}";

class LostSessionTest : public WaiterTest {
protected:
    // The cost function of the demo store, slowed down for one product so that a
    // request can be caught in the middle.
    static void SlowCostFor(const char* produto_id, bool slow) {
        const std::string delay = slow ? std::string("if(pProduto = '") + produto_id + "', sleep(30), 0) + " : "";
        Sql(
            "CREATE OR REPLACE FUNCTION getPrecoCustoCMV(pProduto varchar(36), pEstrutura varchar(36))"
            " RETURNS decimal(15,4) READS SQL DATA RETURN " + delay +
            "coalesce((SELECT ec.custofinal FROM estruturacustoproduto ec WHERE ec.produto_id = pProduto AND"
            " ec.estruturacusto_id = pEstrutura ORDER BY ec.estruturacustoproduto_id LIMIT 1),"
            " (SELECT p.precocustomedio FROM produto p WHERE p.produto_id = pProduto), 0)");
    }
    void TearDown() override { SlowCostFor("", false); }
};

TEST_F(LostSessionTest, KilledMidRequestFailsAndWritesNothing) {
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA",
                       "{\"numeromesa\":\"50\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}"),
              kDone);
    SlowCostFor("PR-SUCO", true);
    HttpAnswer killed;
    std::thread request([&] {
        killed = Post("/zelto/restaurante/pedidos", "TOK-ANA",
                      "[{\"mesa\":\"50\",\"produtoId\":\"PR-COCA\",\"quantidade\":1},"
                      "{\"produtoId\":\"PR-SUCO\",\"quantidade\":1}]");
    });
    // The request's session, caught inside the slow cost while it holds the
    // table's and the order's locks.
    const std::string session = RunningSession("%getPrecoCustoCMV%");
    ASSERT_NE(session, "<null>");
    Sql("KILL " + session);
    request.join();
    EXPECT_EQ(killed.status, 500) << killed.body;
    SlowCostFor("", false);

    // Nothing of the killed batch was written, and the order goes on.
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), sum(valortotal)) from pedidoproduto"), "1|6.5000");
    std::vector<std::thread> adds;
    for (int i = 0; i < 10; ++i)
        adds.emplace_back([] {
            EXPECT_EQ(Post("/zelto/restaurante/pedido", "TOK-ANA",
                           "{\"numeromesa\":\"50\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}")
                          .body,
                      kDone);
        });
    for (auto& t : adds) t.join();
    EXPECT_EQ(Scalar("select count(*) from pedido"), "1");
    EXPECT_EQ(Scalar("select group_concat(numeroitem order by numeroitem) from pedidoproduto"), "1,2,3,4,5,6,7,8,9,10,11");
    EXPECT_EQ(Scalar("select valortotal from pedido"), "71.5000");
}

}  // namespace
}  // namespace zelto::test
