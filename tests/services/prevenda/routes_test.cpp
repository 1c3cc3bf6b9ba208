// The pre-sale route table through real HTTP.
#include "services/prevenda/server.h"
#include "tests/services/support/route_table_walk.h"
#include "tests/services/prevenda/prevenda_test_support.h"

namespace zelto::test {
namespace {

using PreSaleRoutesTest = PreSaleTest;

TEST_F(PreSaleRoutesTest, StartPageNeedsTheHtmlAcceptHeader) {
    EXPECT_EQ(Get("/zelto/prevenda/inicio", "").status, 404);
    const HttpAnswer answer = Get("/zelto/prevenda/inicio");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "<h1>Módulo Pré-Venda</h1>");
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(PreSaleRoutesTest, EveryRouteOfTheTableAnswers) {
    // A token of yesterday is refused by the writes.
    WalkRouteTable(TPrevendaServer::Table(), env->Port(), {"/zelto/prevenda/", "TOK-ONTEM", "", {}});
}

}  // namespace
}  // namespace zelto::test
