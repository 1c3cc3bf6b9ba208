// A table another program holds past the lock bound: the tills read "Banco
// de dados ocupado, tente novamente" in the failure shape of the path that
// waited ("N|" from a settlement's transaction, the 500 answer from a read
// before it, from a terminal's report, from a read outside any
// transaction), and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/core/core_test_support.h"
#include "tests/services/support/locks_held_elsewhere.h"

namespace zelto::test {
namespace {

constexpr const char* kBusy = "Banco de dados ocupado, tente novamente";

class CoreBusyDatabaseTest : public CoreTest {
protected:
    static void Cleanup() {
        Sql("delete from titulopagar where titulopagar_id = 'BZ-T1';"
            " delete from titulopagarmovimentosaida where movimentosaida_id = 'BZ-MS1';"
            " delete from statusterminalpdv where empresa_id = 'BZ-EMP'");
    }
    void SetUp() override {
        Cleanup();
        Sql("insert into titulopagar (titulopagar_id, pessoa_id, empresa_id, valor, datavencimento, flagquitado,"
            " flagcancelado, flagexcluido, datacadastro) values"
            " ('BZ-T1', 'P-CAI', 'E1', 40, '2026-01-01', '0', '0', '0', '2026-01-01')");
    }
    void TearDown() override { Cleanup(); }
};

TEST_F(CoreBusyDatabaseTest, ALockWaitThatRunsOutReadsTheSameOnEveryPath) {
    const std::string settle = "pessoa_id=P-CAI&empresa_id=E1&movimentosaida_id=BZ-MS1&valor=10";
    const std::string report = "empresa_id=BZ-EMP&cnpj=11222333000181&numerocaixa=001&terminal=PDV01&versao=1.0";
    const struct {
        const char* what;
        std::vector<std::string> tables;  // locked for writing elsewhere
        const char* method;
        const char* path;
        std::string body;
        int status;
        std::string answer;
    } cases[] = {
        {"a settlement's transaction", {"titulopagar"}, "POST", "/zelto/core/processarvale", settle, 200,
         std::string("N|") + kBusy},
        {"a settlement's reads before its transaction", {"pessoa"}, "POST", "/zelto/core/processarvale", settle, 500,
         RaisedFailurePage(kBusy)},
        {"a terminal's report", {"statusterminalpdv"}, "POST", "/zelto/core/statusterminalpdv", report, 500,
         RaisedFailurePage(kBusy)},
        {"a read outside any transaction", {"titulopagar"}, "GET", "/zelto/core/getcreditopessoa/E1/P-CAI", "", 500,
         RaisedFailurePage(kBusy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer answer;
        {
            LocksHeldElsewhere held({LockTablesForWriting(c.tables)});
            answer = std::string(c.method) == "GET" ? Get(c.path) : Post(c.path, c.body);
        }
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.answer);
        EXPECT_EQ(Scalar("select concat_ws('|', valor, flagquitado) from titulopagar where titulopagar_id = 'BZ-T1'"),
                  "40.0000|0");
        EXPECT_EQ(Scalar("select count(*) from titulopagarmovimentosaida where movimentosaida_id = 'BZ-MS1'"), "0");
        EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where empresa_id = 'BZ-EMP'"), "0");
    }
    // The report goes through once the table is free.
    EXPECT_EQ(Post("/zelto/core/statusterminalpdv", report).body, "Y");
}

}  // namespace
}  // namespace zelto::test
