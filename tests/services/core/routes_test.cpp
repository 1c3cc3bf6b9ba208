// The core endpoint's route table: the whole table walked (method, "Accept"
// rule, reply form of every route) and the start page. The twin product-code
// paths and query values over placeholders are in products_test.cpp.
#include <gtest/gtest.h>

#include "services/core/server.h"
#include "tests/services/core/core_test_support.h"
#include "tests/services/support/route_table_walk.h"

namespace zelto::test {
namespace {

class CoreRoutesTest : public CoreTest {};

TEST_F(CoreRoutesTest, EveryRouteOfTheTableAnswers) {
    WalkRouteTable(TCoreServer::Table(), env->Port(),
                   {"/zelto/core/", "NO-SUCH-TOKEN", "",
                    // Writes, and the calls to the update server and the delivery platform.
                    {"statusterminalpdv", "faturarprevenda", "processarvale", "processarvalepresente", "postdata",
                     "upload64file", "processarcontagem/{id}/{usuario_id}",
                     "getocorrencia/processarcontagem/{id}/{usuario_id}", "calcularestoqueocorrencia/{id}",
                     "processarpromocaorelampago", "getpromocaorelampago/{codigo}", "rappitoken",
                     "getrappitoken/{empresa_id}", "zeltojobinstall", "exportimg"}});
}

TEST_F(CoreRoutesTest, BannerAndTheAcceptRule) {
    EXPECT_EQ(GetText("/zelto/core/inicio"), "<html><heading/><body><h2>Zelto - Zelto Core Server </h2></body></html>");
    EXPECT_EQ(Get("/zelto/core/inicio", "").status, 404);
    EXPECT_EQ(Get("/zelto/core/inicio", "application/json").status, 404);
    // Routes without a produced type answer whatever "Accept" says.
    EXPECT_EQ(Get("/zelto/core/getcep/01001000", "application/json").status, 200);
    EXPECT_EQ(Get("/zelto/core/produtocodigo/1", "").status, 200);
}

}  // namespace
}  // namespace zelto::test
