// The generic table read and write: a table's rows as an envelope named after
// it, posted rows written all or none, and the table names refused before
// any statement runs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Run before and after the suite; each delete matches only its table's "H1-" keys.
constexpr const char* kCleanup =
    "delete from variavel where variavel_id like 'H1-%'; delete from banco where banco_id like 'H1-%';"
    " delete from coletadadositem where coletadadositem_id like 'H1-%';";

// Keeps ASCII letters, digits, '-', '_' and '.', and sends every other byte as %XX; a space
// becomes "%20", not '+'.
std::string FormEncode(std::string_view text) {
    std::string out;
    // Iterating as unsigned char keeps isalnum's argument non-negative and prints bytes at 0x80
    // and above as two hex digits, for example 0xC3 as "%C3".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            // Four bytes hold '%', two hex digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// A posted envelope of settings rows (id, name, value).
std::string SettingsRows(std::string_view table, const json& rows) {
    json envelope;
    // The metadata and the data are both keyed by the posted table name; ordered_json keeps the
    // columns in this order when dumped.
    envelope["metadata"][std::string(table)] = json::array({{{"name", "variavel_id"}, {"type", "string"}, {"size", 36}},
                                                            {{"name", "nome"}, {"type", "string"}, {"size", 60}},
                                                            {{"name", "valor"}, {"type", "string"}, {"size", 255}}});
    envelope["data"][std::string(table)] = rows;
    return envelope.dump();
}

class TableRowsTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        Sql(kCleanup);
    }
    static void TearDownTestSuite() { Sql(kCleanup); }

    static HttpAnswer PostRows(std::string_view table, const json& rows) {
        // Both form values are encoded, so a table name holding "%20" is posted as "%2520", that
        // is, with a literal "%20" in the name.
        return Post("/zelto/core/postdata",
                    "tabela=" + FormEncode(table) + "&jsondata=" + FormEncode(SettingsRows(table, rows)));
    }
};

TEST_F(TableRowsTest, ReadsTheRowOfATableByItsKeyAsAnEnvelopeNamedAfterTheTable) {
    const json reply = json::parse(GetText("/zelto/core/getdata/produto/PR-COCA"));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_FALSE(reply["metadata"]["produto"].empty());
    ASSERT_EQ(reply["data"]["produto"].size(), 1u);
    EXPECT_EQ(reply["data"]["produto"][0]["produto_id"], "PR-COCA");
    EXPECT_EQ(reply["data"]["produto"][0]["nome"], "Coca-Cola Lata 350ml");

    // The id is a quoted value: a quote in it matches nothing.
    for (const char* id : {"NAOEXISTE", "x'%20or%20'1'='1"}) {
        const json none = json::parse(GetText(std::string("/zelto/core/getdata/produto/") + id));
        EXPECT_EQ(none["message"], "Nenhum dado encontrado") << id;
        EXPECT_TRUE(!none.contains("data") || none["data"]["produto"].empty()) << id;
    }
}

TEST_F(TableRowsTest, ATableNameThatIsNoTableOfTheStoreIsRefused) {
    for (const char* table : {"naoexiste", "produto%20where%201%3D1", "produto%60", "information_schema.tables",
                              "1produto", "produto%3Bdelete"}) {
        SCOPED_TRACE(table);
        // Each name must be refused on both the read route and the write route.
        EXPECT_EQ(Get(std::string("/zelto/core/getdata/") + table + "/PR-COCA").status, 500);
        EXPECT_EQ(PostRows(table, json::array({{{"variavel_id", "H1-X"}, {"nome", "h1-x"}, {"valor", "x"}}})).status,
                  500);
    }
    // None of the refused posts wrote a row.
    EXPECT_EQ(Scalar("select count(*) from variavel where variavel_id like 'H1-%'"), "0");
}

TEST_F(TableRowsTest, PostedRowsAreInsertedOrUpdatedByKeyAllOrNone) {
    HttpAnswer first =
        PostRows("variavel", json::array({{{"variavel_id", "H1-V1"}, {"nome", "h1-um"}, {"valor", "1"}}}));
    EXPECT_EQ(first.status, 200);
    // A successful post answers with 200 and an empty body.
    EXPECT_EQ(first.body, "");
    // The first row updates H1-V1 from 1 to 2, and the second inserts H1-V2.
    EXPECT_EQ(PostRows("variavel", json::array({{{"variavel_id", "H1-V1"}, {"nome", "h1-um"}, {"valor", "2"}},
                                                {{"variavel_id", "H1-V2"}, {"nome", "h1-dois"}, {"valor", "3"}}}))
                  .status,
              200);
    // Ordered by name, "h1-dois" comes before "h1-um".
    EXPECT_EQ(Scalar("select group_concat(concat(nome, '=', valor) order by nome) from variavel"
                     " where variavel_id like 'H1-%'"),
              "h1-dois=3,h1-um=2");

    // The second row breaks the unique name: the first is not written either.
    EXPECT_EQ(PostRows("variavel", json::array({{{"variavel_id", "H1-V3"}, {"nome", "h1-tres"}, {"valor", "4"}},
                                                {{"variavel_id", "H1-V4"}, {"nome", "h1-tres"}, {"valor", "5"}}}))
                  .status,
              500);
    // Neither row of the failed post is in the table.
    EXPECT_EQ(Scalar("select count(*) from variavel where variavel_id in ('H1-V3', 'H1-V4')"), "0");
    // Text that is no JSON writes nothing either.
    EXPECT_EQ(Post("/zelto/core/postdata", "tabela=variavel&jsondata=%7Bnao").status, 500);
}

TEST_F(TableRowsTest, ParallelPostsOfOneNewKeyAllSucceedAndLeaveOneRow) {
    constexpr int kPosts = 10;
    std::vector<HttpAnswer> answers(kPosts);
    std::vector<std::thread> posts;
    for (int i = 0; i < kPosts; ++i) {
        // Each thread writes only its own slot of answers, so no two threads write the same
        // element; i is captured by value.
        posts.emplace_back([&, i] {
            json envelope;
            envelope["metadata"]["banco"] = json::array({{{"name", "banco_id"}, {"type", "string"}, {"size", 36}},
                                                         {{"name", "nome"}, {"type", "string"}, {"size", 60}}});
            envelope["data"]["banco"] = json::array({{{"banco_id", "H1-B"}, {"nome", "h1-" + std::to_string(i)}}});
            answers[i] = Post("/zelto/core/postdata", "tabela=banco&jsondata=" + FormEncode(envelope.dump()));
        });
    }
    // All threads are joined before answers is read.
    for (std::thread& post : posts) post.join();
    for (const HttpAnswer& answer : answers) {
        EXPECT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.body, "");
    }
    // Ten posts of one new key leave exactly one row.
    EXPECT_EQ(Scalar("select count(*) from banco where banco_id = 'H1-B'"), "1");
    // The stored name comes from one of the posts; which one is not checked.
    EXPECT_EQ(Scalar("select nome like 'h1-%' from banco where banco_id = 'H1-B'"), "1");
}

// A key wider than its column is refused, never cut: cut, a 40-character
// id would land on another row's 36 characters. Free texts keep the cut.
TEST_F(TableRowsTest, AKeyPastItsColumnIsRefusedATextIsCut) {
    // "H1-K" plus 32 'K's is 36 characters, the column's width.
    const std::string other = "H1-K" + std::string(32, 'K');  // 36 characters
    const json first = json::array({{{"variavel_id", other}, {"nome", "h1-outra"}, {"valor", "1"}}});
    ASSERT_EQ(PostRows("variavel", first).status, 200);
    // 36 + 4 = 40 characters; cut to 36, this id would equal other's and overwrite that row.
    const HttpAnswer refused =
        PostRows("variavel", json::array({{{"variavel_id", other + "XXXX"}, {"nome", "h1-larga"}, {"valor", "2"}}}));
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("\"variavel_id\" tem 40 caracteres; a coluna guarda 36"), std::string::npos)
        << refused.body;
    // Only the first row exists under "H1-K", with its value unchanged.
    EXPECT_EQ(Scalar("select group_concat(concat(nome, '=', valor)) from variavel where variavel_id like 'H1-K%'"),
              "h1-outra=1");
    // A name past its 60 characters is a free text: stored cut, as the store's programs expect.
    EXPECT_EQ(PostRows("variavel", json::array({{{"variavel_id", "H1-T1"}, {"nome", "h1-" + std::string(70, 'n')},
                                                 {"valor", "3"}}}))
                  .status,
              200);
    // "h1-" plus 70 letters is 73 characters, and 60 are stored.
    EXPECT_EQ(Scalar("select length(nome) from variavel where variavel_id = 'H1-T1'"), "60");
}

// A number its column cannot hold is refused with the route's 500 answer,
// never stored clamped to 99999999999.9999 or rounded into a whole number;
// no row of the post is written, and a stored row keeps its values.
TEST_F(TableRowsTest, ANumberItsColumnCannotHoldIsRefused) {
    // H1-C0 holds 7 before any case runs.
    Sql("insert into coletadadositem (coletadadositem_id, produto_codigo, quantidade) values ('H1-C0', '001', 7)");
    // Every post inserts H1-C1 with 1 as its first row, so a refused second row must also keep
    // H1-C1 from being written.
    auto post = [](const char* flag, const char* id, const json& quantidade, const char* type) {
        json envelope;
        envelope["metadata"]["coletadadositem"] =
            json::array({{{"name", "myflagoperacao"}, {"type", "string"}, {"size", 1}},
                         {{"name", "coletadadositem_id"}, {"type", "string"}, {"size", 36}},
                         {{"name", "quantidade"}, {"type", type}, {"size", 11}}});
        envelope["data"]["coletadadositem"] =
            json::array({{{"myflagoperacao", "I"}, {"coletadadositem_id", "H1-C1"}, {"quantidade", 1}},
                         {{"myflagoperacao", flag}, {"coletadadositem_id", id}, {"quantidade", quantidade}}});
        return Post("/zelto/core/postdata",
                    "tabela=coletadadositem&jsondata=" + FormEncode(envelope.dump()));
    };
    const struct {
        const char* flag;
        const char* id;
        json quantidade;
        const char* type;
        const char* error;
    } cases[] = {
        {"I", "H1-C2", 123456789012345LL, "float", "\"quantidade\" vale 123456789012345; a coluna decimal(15,4)"},
        {"I", "H1-C2", -100000000000LL, "float", "\"quantidade\" vale -100000000000; a coluna decimal(15,4)"},
        {"I", "H1-C2", "123456789012345", "string", "\"quantidade\" vale 123456789012345; a coluna decimal(15,4)"},
        {"I", "H1-C2", "1,5", "string", "\"quantidade\" vale 1,5; a coluna decimal(15,4) guarda s"},
        {"E", "H1-C0", 123456789012345LL, "float", "\"quantidade\" vale 123456789012345; a coluna decimal(15,4)"},
        {"N", "H1-C0", 1e14, "float", "\"quantidade\" vale 100000000000000; a coluna decimal(15,4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.quantidade.dump());
        const HttpAnswer refused = post(c.flag, c.id, c.quantidade, c.type);
        EXPECT_EQ(refused.status, 500);
        EXPECT_NE(refused.body.find(c.error), std::string::npos) << refused.body;
        // After each refused post only H1-C0 remains, still at 7.0000, with decimal(15,4) showing
        // four decimal places.
        EXPECT_EQ(Scalar("select group_concat(concat(coletadadositem_id, '=', quantidade) order by coletadadositem_id)"
                         " from coletadadositem where coletadadositem_id like 'H1-%'"),
                  "H1-C0=7.0000");
    }
    // At the column's end the row is stored as sent.
    EXPECT_EQ(post("E", "H1-C0", 99999999999.9999, "float").status, 200);
    // 99999999999.9999 is the largest decimal(15,4) value; the update of H1-C0 and the insert of
    // H1-C1 are both stored.
    EXPECT_EQ(Scalar("select group_concat(concat(coletadadositem_id, '=', quantidade) order by coletadadositem_id)"
                     " from coletadadositem where coletadadositem_id like 'H1-%'"),
              "H1-C0=99999999999.9999,H1-C1=1.0000");
}

}  // namespace
}  // namespace zelto::test
