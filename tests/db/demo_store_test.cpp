// Every table of the demo store can be read and holds rows, and the stored
// functions answer the argument forms the service uses with the values the
// demo's prices, costs and limits give.
#include "tests/db/demo_ids_support.h"
#include "tests/db/sql_session_support.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <set>

namespace zelto::test {
namespace {

class DemoStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db_ = new TestDatabase("dbdemo"); }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    static TestDatabase* db_;
};
TestDatabase* DemoStore::db_ = nullptr;

TEST_F(DemoStore, EveryTableReadsAndHoldsRows) {
    // Tables that the service only ever writes start empty.
    const std::set<std::string> written_only = {"auditoriaexclusao"};
    SqlSession s(*db_);
    auto tables = s.Query("select table_name from information_schema.tables where table_schema = database() "
                          "order by table_name");
    ASSERT_GE(tables.rows.size(), 160u);
    for (auto& row : tables.rows) {
        const std::string& table = row[0];
        try {
            auto rows = s.Query("select * from " + table + " limit 1");
            if (!written_only.count(table)) {
                EXPECT_EQ(rows.rows.size(), 1u) << table << " has no demo row";
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << table << ": " << e.what();
        }
    }
}

TEST_F(DemoStore, StoredFunctionsAnswerWithTheDemoValues) {
    SqlSession s(*db_);
    struct Case { const char* call; const char* value; } cases[] = {
        {"getVariavel('rappi-url')", "http://127.0.0.1:1/"},
        {"getVariavel('sem-variavel')", "<null>"},
        // Own limit; no own limit at a company that shares credit; own limit at
        // the other company; a person without any limit.
        {"getLimiteCredito('{E1}', '{P5}')", "500.0000"},
        {"getLimiteCredito('{E2}', '{P5}')", "500.0000"},
        {"getLimiteCredito('{E1}', '{P7}')", "2000.0000"},
        {"getLimiteCredito('{E1}', '{P8}')", "0.0000"},
        {"getPrecoTabela('{PR1}', '{T1}')", "10.0000"},
        {"getPrecoTabela('{PR1}', '{T2}')", "9.0000"},
        {"getPrecoTabela('{PR3}', '{T2}')", "<null>"},  // its row there is deleted
        {"getPrecoTabela('{PR5}', '{T1}')", "<null>"},
        {"getPreco('{PR3}', '{T2}')", "25.0000"},  // falls back to the product's own price
        {"getpreco('{PR2}', '{T1}')", "8.5000"},
        {"getPreco('{PR5}', '{T1}')", "<null>"},
        {"getPrecoEmpresa('{PR1}', '{T1}', '{E2}')", "9.5000"},
        {"getPrecoEmpresa('{PR1}', '{T1}', '{E1}')", "10.0000"},
        {"getPrecoEmpresa('{PR5}', '{T1}', '{E1}')", "<null>"},
        {"getPrecoCustoCMV('{PR1}', '{EC1}')", "6.0000"},
        {"getPrecoCustoCMV('{PR8}', '{EC1}')", "0.0000"},
        {"getPrecoCustoCMV('00000004-0000-0000-0000-000000000099', '{EC1}')", "0.0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.Value(WithDemoIds(std::string("select ") + c.call)), c.value) << c.call;
}

TEST_F(DemoStore, StoredFunctionsTakeColumnsOfTheSameQuery) {
    SqlSession s(*db_);
    auto r = s.Query(WithDemoIds(
        "select p.codigo, getPrecoEmpresa(p.produto_id, e.tabelapreco_id, e.empresa_id), "
        "getPrecoCustoCMV(p.produto_id, e.estruturacusto_id), getLimiteCredito(e.empresa_id, '{P5}') "
        "from produto p cross join empresa e where p.produto_id = '{PR1}' order by e.empresa_codigo"));
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0], (std::vector<std::string>{"000001", "10.0000", "6.0000", "500.0000"}));
    EXPECT_EQ(r.rows[1], (std::vector<std::string>{"000001", "9.5000", "6.0000", "500.0000"}));
}

TEST_F(DemoStore, AccentedTextIsStoredInLatin1) {
    SqlSession s(*db_);
    EXPECT_EQ(s.Value("select hex(nome) from cidade where codigoibge = '3550308'"), "53E36F205061756C6F");
    EXPECT_EQ(s.Value("select hex(codigo) from turnocolaborador order by codigo limit 1"), "31BA");
}

TEST_F(DemoStore, PicturesAreJpegFiles) {
    SqlSession s(*db_);
    EXPECT_EQ(s.Value("select count(*) from imagem where hex(left(imagem, 3)) = 'FFD8FF' and hex(right(imagem, 2)) = 'FFD9'"),
              "3");
    EXPECT_EQ(s.Value("select count(*) from imagem where imagem is null"), "1");
}

}  // namespace
}  // namespace zelto::test
