// The manager app's route table, walked whole behind the gate (a token of
// today): every route under its method and "Accept" rule, the sales monitor
// answering a user who is not privileged with nothing, and the reply forms
// (the approvals' answers carry no character set).
#include <gtest/gtest.h>

#include "services/secure/server.h"
#include "tests/services/secure/manager_test_support.h"
#include "tests/services/support/route_table_walk.h"

namespace zelto::test {
namespace {

using ManagerRoutesTest = ManagerAppTest;

TEST_F(ManagerRoutesTest, EveryRouteOfTheTableAnswers) {
    // Ana's token is of today, so the gate lets it through; Ana is not
    // privileged, so the monitor refuses it. The data collector writes.
    ASSERT_EQ(Scalar("select coalesce(flagprivilegiado, '0') from usuario where usuario_id = 'U-ANA'"), "0");
    WalkRouteTable(TSecureServer::Table(), env->Port(),
                   {"/zelto/secure/", "TOK-ANA", "auth-token: TOK-ANA\r\n", {"coletadados"}});
}

}  // namespace
}  // namespace zelto::test
