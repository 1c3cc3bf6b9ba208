// Data collections posted by handheld devices through real HTTP on the demo
// store: the stored collection and its code, and the three failure replies,
// none of which leaves a row behind.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/secure/manager_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kPath = "/zelto/secure/coletadados";

class ManagerCollectorTest : public ManagerAppTest {
protected:
    static void SetUpTestSuite() {
        ManagerAppTest::SetUpTestSuite();
        Sql("delete from usuario where usuario_id like 'J2-COL-%'");
        Sql("insert into usuario (usuario_id, codigo, nome, login, flagexcluido) "
            "values"
            " ('J2-COL-45', '0045', 'COLETOR J2', 'j2coletor', '0'),"
            " ('J2-COL-XX', 'A7', 'COLETOR J2 B', 'j2coletorb', '0')");
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id = "
            "'J2-COL-TOKEN'");
        // Posts pass the gate with a token of today.
        Sql(SessionTokenRowsSql({{"J2-COL-TOKEN", "J2-COL-45"}}));
    }
    static void TearDownTestSuite() {
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id = "
            "'J2-COL-TOKEN'");
        Sql("delete from usuario where usuario_id like 'J2-COL-%'");
    }

    // Every post carries the token of J2-COL-45 whatever user the body names: the gate checks only
    // the token, while the body's userId chooses the user code that goes into the collection's
    // code.
    static HttpAnswer PostCollection(const std::string& body) {
        return Post(kPath, "auth-token: J2-COL-TOKEN\r\n", body);
    }

    // Items go before their headers because the subquery finds them through the header names; in
    // the other order, items would be left with no header. The 'J2 Anterior' rows seeded by the
    // code-in-use test also match 'J2 %' and are removed here.
    void TearDown() override {
        Sql("delete from coletadadositem where coletadados_id in"
            " (select coletadados_id from coletadados where nome like 'J2 %')");
        Sql("delete from coletadados where nome like 'J2 %'");
    }

    // Counts the headers of every collection these tests name with 'J2 '; each refusal test
    // expects "0" here.
    static std::string Count() { return Scalar("select count(*) from coletadados where nome like 'J2 %'"); }
};

TEST_F(ManagerCollectorTest, StoresTheCollectionUnderDeviceNumberUserCodeAndTime) {
    const std::string body = R"({"id":12,"userId":"J2-COL-45","description":"J2 Contagem",)"
                             R"("items":[{"sku":"7891","value":2.5},{"sku":"7892","value":3}]})";
    const HttpAnswer answer = PostCollection(body);
    ASSERT_EQ(answer.status, 200);
    const json reply = json::parse(answer.body);
    ASSERT_EQ(reply.at("success"), true) << answer.body;
    const std::string code = reply.at("data").at("code").get<std::string>();
    // 12, then the user's code 0045 as the number 45, then hhnnss.
    ASSERT_TRUE(std::regex_match(code, std::regex("1245([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9]"))) << code;

    // Name, device number, a flagexcluido stored as '0' rather than null, and a datacadastro
    // within the last day (1 for true) give "J2 Contagem|12|0|1".
    EXPECT_EQ(Scalar("select concat(nome, '|', id, '|', coalesce(flagexcluido, "
                     "'<null>'), '|',"
                     " datacadastro > now() - interval 1 day) from coletadados "
                     "where codigo = '" +
                     code + "'"),
              "J2 Contagem|12|0|1");
    // Each item keeps the posted value as quantidadeinformada and as quantidade, with a
    // quantidadeembalagem of 1, shown to four decimals; ordering by product code keeps the string
    // stable.
    EXPECT_EQ(Scalar("select group_concat(concat(produto_codigo, ':', "
                     "quantidadeinformada, ':', quantidadeembalagem,"
                     " ':', quantidade) order by produto_codigo separator ' ') "
                     "from coletadadositem i"
                     " inner join coletadados c on (c.coletadados_id = "
                     "i.coletadados_id) where c.codigo = '" +
                     code + "'"),
              "7891:2.5000:1.0000:2.5000 7892:3.0000:1.0000:3.0000");
}

// The back office finds a collection by its code alone. A code that a
// stored collection has (another one of the same second, or one of the same
// time on another day) is not given again: the collection takes the next
// free second. Here every second of the day but noon is taken for device 987
// and user 45, whatever the clock says; then noon too, and the collection is
// refused with nothing written.
TEST_F(ManagerCollectorTest, ACodeInUseIsNeverGivenToAnotherCollection) {
    // seq_0_to_86399 gives one row per second of a day. Each code is '98745' then hh, nn and ss,
    // so seq 3661 gives 98745010101. Skipping seq 43200 (12 × 3600) leaves noon free, and dating
    // the rows yesterday shows that a code from another day still blocks.
    Sql("insert into coletadados (coletadados_id, codigo, nome, datacadastro, id) select concat('J2-F-', seq), "
        "concat('98745', lpad(seq div 3600, 2, '0'), lpad(seq div 60 mod 60, 2, '0'), lpad(seq mod 60, 2, '0')), "
        "'J2 Anterior', now() - interval 1 day, '987' from seq_0_to_86399 where seq <> 43200");
    // One item per seeded header, so an 'ANTERIOR' item would appear in the check below if the new
    // collection shared a seeded code.
    Sql("insert into coletadadositem (coletadadositem_id, coletadados_id, produto_codigo, quantidade) "
        "select concat('J2-FI-', seq), concat('J2-F-', seq), 'ANTERIOR', 1 from seq_0_to_86399 where seq <> 43200");
    const std::string body = R"({"id":987,"userId":"J2-COL-45","description":"J2 Nova",)"
                             R"("items":[{"sku":"7891","value":2}]})";
    const HttpAnswer answer = PostCollection(body);
    const json reply = json::parse(answer.body);
    ASSERT_EQ(reply.at("success"), true) << answer.body;
    // Noon is the one second left, so the code must be 98745120000 whatever the clock says.
    EXPECT_EQ(reply.at("data").at("code"), "98745120000");
    // What the back office reads under the code: this collection alone.
    EXPECT_EQ(Scalar("select group_concat(concat_ws(':', c.nome, i.produto_codigo, i.quantidade)) from coletadados c "
                     "inner join coletadadositem i on (c.coletadados_id = i.coletadados_id) "
                     "where c.codigo = '98745120000'"),
              "J2 Nova:7891:2.0000");
    // 86399 seeded codes plus the new one fill all 86400 seconds.
    EXPECT_EQ(Scalar("select count(*) from coletadados where codigo like '98745______'"), "86400");

    // With no second left, the post is refused with the server-error prefix, and its name 'J2
    // Cheia' is found on no row.
    const HttpAnswer full = PostCollection(R"({"id":987,"userId":"J2-COL-45","description":"J2 Cheia","items":[]})");
    const json refused = json::parse(full.body);
    EXPECT_EQ(refused.at("success"), false) << full.body;
    EXPECT_EQ(refused.value("message", "").rfind("Erro no servidor ", 0), 0u) << full.body;
    EXPECT_EQ(Scalar("select count(*) from coletadados where nome = 'J2 Cheia'"), "0");
}

// Devices posting collections for one user at once, in the same second:
// each collection gets a code of its own, under which the back office reads
// its items alone.
TEST_F(ManagerCollectorTest, CollectionsPostedAtOnceGetCodesOfTheirOwn) {
    // Twelve threads post for one device (988) and one user at once, so most of them fall in the
    // same second and compete for the same hhnnss.
    constexpr int kDevices = 12;
    // Sized before any thread starts, so each thread writes only its own element and the vector
    // never reallocates under them.
    std::vector<HttpAnswer> answers(kDevices);
    std::vector<std::thread> devices;
    for (int i = 0; i < kDevices; ++i)
        devices.emplace_back([&answers, i] {
            // Each body differs in name (J2 ParN) and sku (PN), so the lookup under each returned
            // code can tell whose items it finds.
            answers[i] = PostCollection(R"({"id":988,"userId":"J2-COL-45","description":"J2 Par)" +
                                        std::to_string(i) + R"(","items":[{"sku":"P)" + std::to_string(i) +
                                        R"(","value":1}]})");
        });
    // All threads are joined before any answer is read.
    for (std::thread& device : devices) device.join();
    std::set<std::string> codes;
    for (int i = 0; i < kDevices; ++i) {
        SCOPED_TRACE(answers[i].body);
        const json reply = json::parse(answers[i].body);
        ASSERT_EQ(reply.at("success"), true);
        const std::string code = reply.at("data").at("code").get<std::string>();
        codes.insert(code);
        EXPECT_EQ(Scalar("select group_concat(concat_ws(':', c.nome, i.produto_codigo)) from coletadados c "
                         "inner join coletadadositem i on (c.coletadados_id = i.coletadados_id) "
                         "where c.codigo = '" + code + "'"),
                  "J2 Par" + std::to_string(i) + ":P" + std::to_string(i));
    }
    // The set holds twelve entries only if no two collections got the same code.
    EXPECT_EQ(codes.size(), static_cast<size_t>(kDevices));
}

TEST_F(ManagerCollectorTest, AUserCodeThatIsNoNumberOrNoUserCountsAsZero) {
    // J2-COL-XX has the code 'A7', which is no number, and J2-NOBODY has no user row. Both give
    // device 7, then user 0, then six digits of hhnnss, for example 70143005.
    for (const char* user : {"J2-COL-XX", "J2-NOBODY"}) {
        const HttpAnswer answer =
            PostCollection(std::string(R"({"id":7,"userId":")") + user + R"(","description":"J2 B","items":[]})");
        const json reply = json::parse(answer.body);
        ASSERT_EQ(reply.at("success"), true) << answer.body;
        EXPECT_TRUE(std::regex_match(reply.at("data").at("code").get<std::string>(), std::regex("70[0-9]{6}")))
            << user << " " << answer.body;
    }
}

TEST_F(ManagerCollectorTest, ABlankBodyIsAnInvalidRequest) {
    // A blank body gets the invalid-request reply, with the body in brackets, not the server-error
    // prefix.
    const HttpAnswer answer = PostCollection("   ");
    const json reply = json::parse(answer.body);
    EXPECT_EQ(reply.at("success"), false);
    EXPECT_EQ(reply.at("message"), "Requisição inválida [   ]");
}

TEST_F(ManagerCollectorTest, AValueOfTheWrongTypeFailsBeforeAnythingIsWritten) {
    // In order: id as a string, a fractional id, userId as a number, a null description, items as
    // an object, a numeric sku after a valid item, a value as a string, an array at the top, and
    // JSON cut short.
    const std::vector<std::string> bodies = {
        R"({"id":"12","userId":"J2-COL-45","description":"J2 C","items":[]})",
        R"({"id":12.5,"userId":"J2-COL-45","description":"J2 C","items":[]})",
        R"({"id":12,"userId":45,"description":"J2 C","items":[]})",
        R"({"id":12,"userId":"J2-COL-45","description":null,"items":[]})",
        R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":{"sku":"1","value":1}})",
        R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":[{"sku":"1","value":1},{"sku":2,"value":1}]})",
        R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":[{"sku":"1","value":"1"}]})",
        R"([{"id":12}])",
        R"({"id":12,)",
    };
    for (const std::string& body : bodies) {
        const HttpAnswer answer = PostCollection(body);
        const json reply = json::parse(answer.body);
        EXPECT_EQ(reply.at("success"), false) << body;
        const std::string message = reply.at("message").get<std::string>();
        EXPECT_EQ(message.rfind("Erro no servidor ", 0), 0u) << message;
        // The message must end with a space followed by the whole posted body.
        EXPECT_TRUE(message.size() > body.size() && message.ends_with(" " + body)) << message;
    }
    // No body in the list left a header behind.
    EXPECT_EQ(Count(), "0");
}

// Stored, these would be clamped, wrapped or cut: 1e14 as 99999999999.9999,
// 2^64 - 1 as -1, a product code past its 30 characters as another code.
TEST_F(ManagerCollectorTest, ValuesPastTheirColumnsAreRefusedBeforeAnythingIsWritten) {
    // Pairs each body with the exact error text its reply must carry between the prefix and the
    // echoed body.
    const struct {
        std::string body;
        std::string error;
    } cases[] = {
        {R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":[{"sku":"1","value":1e14}]})",
         "\"value\" fora do intervalo aceito"},
        {R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":[{"sku":"1","value":-100000000000}]})",
         "\"value\" fora do intervalo aceito"},
        {R"({"id":18446744073709551615,"userId":"J2-COL-45","description":"J2 C","items":[]})",
         "\"id\" fora do intervalo aceito"},
        {R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":[{"sku":"1","value":true}]})",
         "\"value\" não é um número"},
        {R"({"id":12,"userId":"J2-COL-45","description":"J2 C","items":[{"sku":")" + std::string(31, '7') +
             R"(","value":1}]})",
         "\"sku\" tem 31 caracteres; a coluna guarda 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const json reply = json::parse(PostCollection(c.body).body);
        EXPECT_EQ(reply.at("success"), false);
        // The whole message is the prefix, the error, a space and the body, for example "Erro no
        // servidor \"id\" fora do intervalo aceito {...}".
        EXPECT_EQ(reply.at("message"), "Erro no servidor " + c.error + " " + c.body);
    }
    EXPECT_EQ(Count(), "0");
    // The largest value the column holds is stored as it came.
    const json stored = json::parse(PostCollection(R"({"id":9223372036854775807,"userId":"J2-COL-45",)"
                                                   R"("description":"J2 C","items":[{"sku":"1",)"
                                                   R"("value":99999999999.9999}]})")
                                        .body);
    // The bounds themselves pass: the largest int64 as id and 99999999999.9999 as value.
    EXPECT_EQ(stored.at("success"), true);
    // Read back through concat_ws, both numbers show unchanged, so neither was clamped or rounded.
    EXPECT_EQ(Scalar("select concat_ws('|', c.id, i.quantidade) from coletadados c inner join coletadadositem i"
                     " on (i.coletadados_id = c.coletadados_id) where c.nome = 'J2 C'"),
              "9223372036854775807|99999999999.9999");
}

TEST_F(ManagerCollectorTest, AFailingItemWritesNothingAndAnswersWithoutTheBody) {
    // The database refuses the second item: the header and the first item are
    // already in the transaction, which is not committed.
    Sql("create trigger j2_fail_item before insert on coletadadositem for each "
        "row begin "
        "if new.produto_codigo = 'J2-FALHA' then signal sqlstate '45000' set "
        "message_text = 'item recusado'; "
        "end if; end");
    // The first item passes the trigger and the second, sku J2-FALHA, is refused.
    const std::string body = R"({"id":3,"userId":"J2-COL-45","description":"J2 D","items":[{"sku":"1","value":1},)"
                             R"({"sku":"J2-FALHA","value":1}]})";
    const HttpAnswer answer = PostCollection(body);
    // Dropped right after the post and before any check, so a failed assertion or a parse error
    // cannot leave the trigger in place for later tests.
    Sql("drop trigger if exists j2_fail_item");
    const json reply = json::parse(answer.body);
    EXPECT_EQ(reply.at("success"), false) << answer.body;
    const std::string message = reply.value("message", "");
    EXPECT_EQ(message.rfind("Erro no servidor ", 0), 0u) << message;
    // Unlike type errors, this reply carries the database's own text but not the body; the
    // description 'J2 D' must be absent.
    EXPECT_NE(message.find("item recusado"), std::string::npos) << message;
    EXPECT_EQ(message.find("J2 D"), std::string::npos) << message;
    EXPECT_EQ(Count(), "0");
    // The first item, sku '1', must not survive as an orphan, which shows the whole transaction
    // was rolled back rather than just its header.
    EXPECT_EQ(Scalar("select count(*) from coletadadositem where produto_codigo "
                     "= '1' and coletadados_id not in"
                     " (select coletadados_id from coletadados)"),
              "0");
}

}  // namespace
}  // namespace zelto::test
