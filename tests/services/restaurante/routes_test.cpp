// The waiter endpoint's route table, walked whole: every route under its
// method and "Accept" rule, the write routes refusing a token of no valid
// user before they read the order, and the reply forms.
#include <gtest/gtest.h>

#include "services/restaurante/server.h"
#include "tests/services/restaurante/waiter_test_support.h"
#include "tests/services/support/route_table_walk.h"

namespace zelto::test {
namespace {

using WaiterRoutesTest = WaiterTest;

TEST_F(WaiterRoutesTest, EveryRouteOfTheTableAnswers) {
    // A token of a deleted user is refused by the write routes.
    WalkRouteTable(TRestauranteServer::Table(), env->Port(), {"/zelto/restaurante/", "TOK-DEL", "", {}});
}

}  // namespace
}  // namespace zelto::test
