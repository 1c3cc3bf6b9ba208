// A table another program holds past the lock bound: a handheld device's
// data collection answers the route's failure reply with "Banco de dados
// ocupado, tente novamente", and nothing is written.
#include <gtest/gtest.h>

#include <string>

#include "tests/services/secure/manager_test_support.h"
#include "tests/services/support/locks_held_elsewhere.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

class ManagerBusyDatabaseTest : public ManagerAppTest {
protected:
    static void SetUpTestSuite() {
        ManagerAppTest::SetUpTestSuite();
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id = 'BZ-COL-TOKEN'");
        // Posts pass the gate with a token of today.
        Sql(SessionTokenRowsSql({{"BZ-COL-TOKEN", "U-ANA"}}));
    }
    static void TearDownTestSuite() {
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id = 'BZ-COL-TOKEN'");
    }
    static void Cleanup() {
        Sql("delete from coletadadositem where coletadados_id in"
            " (select coletadados_id from coletadados where nome = 'BZ Ocupado')");
        Sql("delete from coletadados where nome = 'BZ Ocupado'");
    }
    void SetUp() override { Cleanup(); }
    void TearDown() override { Cleanup(); }
};

TEST_F(ManagerBusyDatabaseTest, ACollectionWhoseTableStaysLockedAnswersTheBusyDatabase) {
    const std::string body = R"({"id":3,"userId":"U-ANA","description":"BZ Ocupado","items":[{"sku":"1","value":2}]})";
    HttpAnswer answer;
    {
        LocksHeldElsewhere held({LockTablesForWriting({"coletadados"})});
        answer = Post("/zelto/secure/coletadados", "auth-token: BZ-COL-TOKEN\r\n", body);
    }
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, FailedStatusReply("Erro no servidor Banco de dados ocupado, tente novamente"));
    EXPECT_EQ(Scalar("select count(*) from coletadados where nome = 'BZ Ocupado'"), "0");
    // The same collection is stored once the table is free.
    answer = Post("/zelto/secure/coletadados", "auth-token: BZ-COL-TOKEN\r\n", body);
    EXPECT_NE(answer.body.find("\"success\":true"), std::string::npos) << answer.body;
    EXPECT_EQ(Scalar("select count(*) from coletadados where nome = 'BZ Ocupado'"), "1");
}

}  // namespace
}  // namespace zelto::test
