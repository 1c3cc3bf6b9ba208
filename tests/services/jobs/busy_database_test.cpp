// A lock another program holds past the lock bound: the delivery devices
// read "Banco de dados ocupado, tente novamente" in the 500 answer, whether
// the report's reads before its transaction waited (a table locked) or its
// transaction did (the delivery's row, written by a transaction left open),
// and nothing is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/locks_held_elsewhere.h"

namespace zelto::test {
namespace {

constexpr const char* kBusy = "Banco de dados ocupado, tente novamente";

class JobsBusyDatabaseTest : public JobsTest {
protected:
    static void Cleanup() { Sql("delete from controleentrega where controleentrega_id = 'BZ-ENTREGA'"); }
    void SetUp() override { Cleanup(); }
    void TearDown() override { Cleanup(); }

    static HttpAnswer Report(const nlohmann::json& data) {
        return Post("/zelto/jobs/controleentrega/put/", "Content-Type: application/x-www-form-urlencoded\r\n",
                    "data=" + UrlEncoded(nlohmann::json({{"data", data}}).dump()));
    }
};

TEST_F(JobsBusyDatabaseTest, ALockWaitThatRunsOutReadsTheSameOnEveryPath) {
    const nlohmann::json delivery = {{"controleentrega", {{"controleentrega_id", "BZ-ENTREGA"}, {"obs", "entregue"}}}};
    const struct {
        const char* what;
        std::vector<std::string> hold;
    } cases[] = {
        {"the report's reads before its transaction", {LockTablesForWriting({"controleentrega"})}},
        {"the report's transaction",
         {"START TRANSACTION", "INSERT INTO controleentrega (controleentrega_id) VALUES ('BZ-ENTREGA')"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer answer;
        {
            LocksHeldElsewhere held(c.hold);
            answer = Report(delivery);
        }
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body, RaisedFailurePage(kBusy));
        EXPECT_EQ(Scalar("select count(*) from controleentrega where controleentrega_id = 'BZ-ENTREGA'"), "0");
    }
    // The same report is stored once the locks are gone.
    EXPECT_EQ(Report(delivery).body, "{\"success\":1}");
    EXPECT_EQ(Scalar("select obs from controleentrega where controleentrega_id = 'BZ-ENTREGA'"), "entregue");
}

}  // namespace
}  // namespace zelto::test
