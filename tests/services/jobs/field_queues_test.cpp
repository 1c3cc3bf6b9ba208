// The label print queue and the collector queue through real HTTP: what a
// queued product stores, the reply's count of the whole queue, a company's
// label list and clearing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Fixture whose every row carries a JF- prefix in its company or its product, so that TearDown can
// find it by pattern. The seeded label rows use test companies with demo products, and the rows
// queued over HTTP use the JF-PROD product under a demo company.
class JobsFieldQueueTest : public JobsTest {
protected:
    // JF-E1 gets two labels and JF-E2 one, so the list-and-clear test can show that clearing one
    // company leaves the other company's row in place.
    void SetUp() override {
        // Labels of two companies of the test's own.
        Sql("insert into filaimpressaoetiqueta (produto_id, empresa_id) values ('PR-COCA', 'JF-E1'),"
            " ('PR-SUCO', 'JF-E1'), ('PR-COCA', 'JF-E2')");
    }
    void TearDown() override {
        // Both columns are matched because the seeded rows are JF- only in empresa_id, while rows
        // queued by the tests are JF- only in produto_id.
        Sql("delete from filaimpressaoetiqueta where empresa_id like 'JF-%' or produto_id like 'JF-%'");
        // Collector rows are only added with the JF-PROD product, so the product pattern alone
        // removes them.
        Sql("delete from filacoletor where produto_id like 'JF-%'");
    }

    // Posts token and id as a form to a jobs route. The values are pasted in without URL encoding,
    // so callers pass text that needs no escaping.
    static HttpAnswer Queue(const std::string& route, const std::string& token, const std::string& id) {
        return Post("/zelto/jobs/" + route, "Content-Type: application/x-www-form-urlencoded\r\n",
                    "token=" + token + "&id=" + id);
    }
    // Counts every row of the table, demo rows included. The table name is pasted into the SQL as
    // given.
    static int Count(const std::string& table) { return std::stoi(Scalar("select count(*) from " + table)); }
};

TEST_F(JobsFieldQueueTest, ALabelRequestAnswersTheLengthOfTheWholeQueue) {
    // Every company's labels count, the demo store's and the test's own.
    const int queued = Count("filaimpressaoetiqueta") + 1;
    // The three seeded rows plus the new one make 4. More than 4 means at least one other row
    // existed already, so the number in the reply is shown to cover labels beyond the test's own.
    ASSERT_GT(queued, 4);
    // TOK-BRU is Bruno's token, whose user belongs to E2, as the check below expects.
    const HttpAnswer answer = Queue("filaimpressaoetiqueta/put", "TOK-BRU", "JF-PROD");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "{\"success\":1,\"message\":\"Solicitação de etiqueta concluída. Existem " +
                               std::to_string(queued) + " etiqueta(s) na fila para impressão.\"}");
    // Filed under the company of the token's user.
    EXPECT_EQ(Scalar("select group_concat(empresa_id) from filaimpressaoetiqueta where produto_id = 'JF-PROD'"),
              "E2");
}

// Same rule for the collector queue. Here the stored row records both the company and the user
// behind the token, E1 and U-ANA for TOK-ANA.
TEST_F(JobsFieldQueueTest, ACollectedItemAnswersTheLengthOfTheWholeQueue) {
    const int queued = Count("filacoletor") + 1;
    const HttpAnswer answer = Queue("coletaritem/put", "TOK-ANA", "JF-PROD");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "{\"success\":1,\"message\":\"Solicitação concluída. Existem " + std::to_string(queued) +
                               " item(s) coletados.\"}");
    EXPECT_EQ(Scalar("select group_concat(concat(empresa_id, '|', usuario_id)) from filacoletor"
                     " where produto_id = 'JF-PROD'"),
              "E1|U-ANA");
}

// Counts of both queues are taken first and compared after every refused call, so any stray insert
// shows up.
TEST_F(JobsFieldQueueTest, ARefusedRequestQueuesNothing) {
    const int labels = Count("filaimpressaoetiqueta");
    const int items = Count("filacoletor");
    for (const char* route : {"filaimpressaoetiqueta/put", "coletaritem/put"}) {
        // Every token from TokensOfNoValidUser must get the same expired-token answer on both
        // routes.
        for (const RefusedToken& refused : TokensOfNoValidUser()) {
            SCOPED_TRACE(std::string(route) + " " + refused.why);
            EXPECT_EQ(Queue(route, refused.token, "JF-PROD").body,
                      "{\"success\":0,\"message\":\"Token expirado.\"}");
        }
        // Set after the inner loop, so that a failure of the empty-id check still names the route.
        SCOPED_TRACE(route);
        // A valid token with an empty id makes the refusal the id's own and not the token's.
        EXPECT_EQ(Queue(route, "TOK-ANA", "").body, "{\"success\":0,\"message\":\"Informe o c\\u00f3digo.\"}");
    }
    EXPECT_EQ(Count("filaimpressaoetiqueta"), labels);
    EXPECT_EQ(Count("filacoletor"), items);
}

// A product id wider than its column is refused, never cut: cut, this one
// would queue the product whose id is its first 36 characters. Ids of no
// product are queued as sent, as before: the programs reading the queues
// judge them.
TEST_F(JobsFieldQueueTest, AnIdPastItsColumnIsRefusedNeverCut) {
    const std::string product = "00000004-0000-0000-0000-000000000003";  // 36 characters, X-BURGUER
    // Joins this product's row counts in both queues with "|", to show that the full 36-character
    // id gained no rows.
    auto of_product = [&] {
        return Scalar("select count(*) from filaimpressaoetiqueta where produto_id = '" + product + "'") + "|" +
               Scalar("select count(*) from filacoletor where produto_id = '" + product + "'");
    };
    const std::string queued = of_product();
    const int labels = Count("filaimpressaoetiqueta");
    const int items = Count("filacoletor");
    for (const char* route : {"filaimpressaoetiqueta/put", "coletaritem/put"}) {
        SCOPED_TRACE(route);
        // Appending "-EXTRA" makes the id 42 characters, 6 past the 36-character column. The reply
        // names both numbers.
        const HttpAnswer refused = Queue(route, "TOK-ANA", product + "-EXTRA");
        EXPECT_EQ(refused.status, 200);
        // The refusal comes with status 200 and success 0, not with an HTTP error.
        EXPECT_EQ(refused.body, "{\"success\":0,\"message\":\"\\\"id\\\" tem 42 caracteres; a coluna guarda 36\"}");
    }
    EXPECT_EQ(Count("filaimpressaoetiqueta"), labels);
    EXPECT_EQ(Count("filacoletor"), items);
    // Had either route cut the id to 36 characters, the cut id would equal product and this count
    // would have grown.
    EXPECT_EQ(of_product(), queued);
}

TEST_F(JobsFieldQueueTest, ACompanysLabelsAreListedAndCleared) {
    // The token in the path is not checked.
    const json list = json::parse(Get("/zelto/jobs/filaimpressaoetiqueta/get/qualquer/JF-E1", "").body);
    // A listing has no success member, only metadata and data keyed by the table name.
    EXPECT_FALSE(list.contains("success"));
    EXPECT_TRUE(list["metadata"].contains("filaimpressaoetiqueta"));
    std::vector<std::string> products;
    for (const json& row : list["data"]["filaimpressaoetiqueta"]) {
        EXPECT_EQ(row["empresa_id"], "JF-E1");
        products.push_back(row["produto_id"]);
    }
    // Exactly the two JF-E1 rows, in this order; JF-E2's row must not appear.
    EXPECT_EQ(products, (std::vector<std::string>{"PR-COCA", "PR-SUCO"}));
    // An empty empresa_id query parameter wins over the company in the path and is refused. This
    // message ends in a space, unlike the delete route's.
    EXPECT_EQ(Get("/zelto/jobs/filaimpressaoetiqueta/get/qualquer/JF-E1?empresa_id=", "").body,
              "{\"success\":0,\"message\":\"Informe a empresa. \"}");

    const HttpAnswer cleared = Get("/zelto/jobs/filaimpressaoetiqueta/delete/JF-E1", "");
    EXPECT_EQ(cleared.status, 200);
    EXPECT_EQ(cleared.body,
              "{\"success\":1,\"message\":\"Solicita\\u00e7\\u00e3o de exclus\\u00e3o de etiqueta conclu\\u00edda.\"}");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaoetiqueta where empresa_id = 'JF-E1'"), "0");
    // JF-E2's row survives, so the delete is limited to the company in the path.
    EXPECT_EQ(Scalar("select count(*) from filaimpressaoetiqueta where empresa_id = 'JF-E2'"), "1");
    const json empty = json::parse(Get("/zelto/jobs/filaimpressaoetiqueta/get/qualquer/JF-E1", "").body);
    // After clearing, the listing still answers normally, with an empty array rather than a
    // refusal.
    EXPECT_EQ(empty["data"]["filaimpressaoetiqueta"], json::array());
    EXPECT_EQ(Get("/zelto/jobs/filaimpressaoetiqueta/delete/JF-E1?empresa_id=", "").body,
              "{\"success\":0,\"message\":\"Informe a empresa.\"}");
}

}  // namespace
}  // namespace zelto::test
