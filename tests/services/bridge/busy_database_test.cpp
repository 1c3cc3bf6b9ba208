// A table another program holds past the lock bound: the bridge program
// reads "Banco de dados ocupado, tente novamente" in the failure shape of the
// route that waited ("N|" from a load's generation, the 500 answer from a
// terminal's report on the service-wide connection), and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/services/bridge/bridge_test_support.h"
#include "tests/services/support/locks_held_elsewhere.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBusy = "Banco de dados ocupado, tente novamente";
constexpr const char* kFormPost = "Content-Type: application/x-www-form-urlencoded\r\nAccept: text/html\r\n";

class BridgeBusyDatabaseTest : public BridgeTest {
protected:
    static void Cleanup() {
        Sql("delete from statusterminalpdv where empresa_id = 'BZ-EMP'");
        // A failed generation keeps its lock file for the operator.
        std::error_code ignored;
        fs::remove(Folder() + "gerarcarga.act", ignored);
    }
    void SetUp() override { Cleanup(); }
    void TearDown() override { Cleanup(); }
};

TEST_F(BridgeBusyDatabaseTest, ALockWaitThatRunsOutReadsTheSameOnEveryRoute) {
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
        {"a load's generation", {"cargapadrao"}, "GET", "/zelto/bridge/gerarcarga/BZ-NENHUMA", "", 200,
         std::string("N|") + kBusy},
        {"a terminal's report", {"statusterminalpdv"}, "POST", "/zelto/bridge/statusterminalpdv", report, 500,
         RaisedFailurePage(kBusy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer answer;
        {
            LocksHeldElsewhere held({LockTablesForWriting(c.tables)});
            answer = std::string(c.method) == "GET" ? Get(c.path, "") : Post(c.path, kFormPost, c.body);
        }
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.answer);
        EXPECT_EQ(Scalar("select count(*) from statusterminalpdv where empresa_id = 'BZ-EMP'"), "0");
        Cleanup();
    }
    // The report goes through once the table is free.
    EXPECT_EQ(Post("/zelto/bridge/statusterminalpdv", kFormPost, report).body, "Y");
}

}  // namespace
}  // namespace zelto::test
