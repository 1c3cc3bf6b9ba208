// The loads' product queries join the prices and costs once for all products
// rather than calling the stored price functions per product: each product's
// values must be what the functions give (db/functions.sql), with their
// orders, ties and fallbacks, and the terminal load's price filter and the
// products' order must stay. The reference queries below call the functions.
#include <string>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/bridge/general_load_sql.h"
#include "services/bridge/pdv_load_sql.h"
#include "tests/services/bridge/bridge_test_support.h"

namespace zelto::test {
namespace {

// Every product starts "PRC-"; the keys need no rows of their own.
const char* const kRowsSql = R"SQL(
insert into produto (produto_id, codigo, nome, flagservico, precocustomedio, tpreco01, flagexcluido) values
 ('PRC-A', 'PRCA', 'Newest by change, else creation', '0', 1, null, '0'),
 ('PRC-B', 'PRCB', 'Ties by id; a null own price falls back', '0', 1.2345, null, null),
 ('PRC-C', 'PRCC', 'Undated rows last; a price for every table', '0', null, null, '0'),
 ('PRC-D', 'PRCD', 'Service without price', '1', 3, null, '0'),
 ('PRC-E', 'PRCE', 'Only the cached price', '0', null, 9.99, '0'),
 ('PRC-G', 'PRCG', 'Own price zero', '0', null, 4, '0'),
 ('PRC-H', 'PRCH', 'Rows name it in lower case', '0', null, null, '0'),
 ('PRC-X', 'PRCX', 'Deleted', '0', null, 5, '1');
insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal, datacadastro,
                                dataalterado, flagexcluido) values
 ('PRC-A1', 'PRC-A', 'PRC-TP', 5, '2024-01-01', '2024-02-01', '0'),
 ('PRC-A2', 'PRC-A', 'PRC-TP', 6, '2024-03-01', null, null),
 ('PRC-A3', 'PRC-A', 'PRC-TP', 9, '2024-01-01', '2025-01-01', '1'),
 ('PRC-A4', 'PRC-A', 'PRC-OUTRA', 8, '2026-01-01', null, '0'),
 ('PRC-B2', 'PRC-B', 'PRC-TP', 8, '2024-05-05 10:00:00', null, '0'),
 ('PRC-B1', 'PRC-B', 'PRC-TP', 7, null, '2024-05-05 10:00:00', '0'),
 ('PRC-C1', 'PRC-C', 'PRC-TP', 11, null, null, '0'),
 ('PRC-C2', 'PRC-C', 'PRC-TP', 12, '2020-01-01', null, '0'),
 ('PRC-E1', 'PRC-E', 'PRC-OUTRA', 3, '2024-01-01', null, '0'),
 ('PRC-G1', 'PRC-G', 'PRC-TP', 4.5, '2024-01-01', null, '0'),
 ('PRC-H1', 'prc-h', 'PRC-TP', 2.75, '2024-01-01', null, '0'),
 ('PRC-X1', 'PRC-X', 'PRC-TP', 5, '2024-01-01', null, '0');
insert into produtotabelaprecoempresa (produtotabelaprecoempresa_id, produto_id, tabelapreco_id, empresa_id,
                                       precofinal, flagexcluido) values
 ('PRC-BE1', 'PRC-B', null, 'PRC-E', 4, '0'),
 ('PRC-BE2', 'PRC-B', 'PRC-TP', 'PRC-E', null, '0'),
 ('PRC-CE1', 'PRC-C', null, 'PRC-E', 10.5, null),
 ('PRC-CE2', 'PRC-C', 'PRC-TP', 'PRC-E', 1, '1'),
 ('PRC-DE1', 'PRC-D', 'PRC-TP', 'PRC-OUTRA', 2, '0'),
 ('PRC-GE1', 'PRC-G', 'PRC-TP', 'PRC-E', 0, '0'),
 ('PRC-GE2', 'PRC-G', 'PRC-TP', 'PRC-E', 6, '0'),
 ('PRC-HE1', 'prc-h', null, 'prc-e', 2.5, '0');
insert into estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal) values
 ('PRC-CA2', 'PRC-EC', 'PRC-A', 3), ('PRC-CA1', 'PRC-EC', 'PRC-A', 2), ('PRC-CA3', 'PRC-OUTRA', 'PRC-A', 1),
 ('PRC-CD1', 'PRC-EC', 'PRC-D', null), ('PRC-CH1', 'PRC-EC', 'prc-h', 0.5)
)SQL";

// Each table is cleared by its own id column, so the rows whose produto_id is 'prc-h' go as well,
// since their ids still start "PRC-".
const char* const kCleanupSql = R"SQL(
delete from produto where produto_id like 'PRC-%';
delete from produtotabelapreco where produtotabelapreco_id like 'PRC-%';
delete from produtotabelaprecoempresa where produtotabelaprecoempresa_id like 'PRC-%';
delete from estruturacustoproduto where estruturacustoproduto_id like 'PRC-%'
)SQL";

class ProductPricesTest : public BridgeTest {
protected:
    // Cleaning before inserting keeps rows left by a run that stopped early from colliding with or
    // adding to this run's rows.
    void SetUp() override {
        Sql(kCleanupSql);
        Sql(kRowsSql);
    }
    void TearDown() override { Sql(kCleanupSql); }

    // The columns of the rows whose product starts "PRC-", in the query's
    // order, each row "value|value|..." with "<null>" for a null.
    static std::vector<std::string> Rows(const std::string& sql, const std::vector<std::string>& columns) {
        // Each call opens a connection of its own, so the reference query and the load's query are
        // read the same way.
        DataSet rows;
        auto connection = NewDatabaseConnection();
        OpenQuery(rows, sql, connection.get());
        std::vector<std::string> out;
        // The query's order is kept, so comparing two results checks the products' order as well
        // as their values.
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // A starts-with test (rfind at position 0): products of other suites in the same
            // database never enter the comparison.
            if (rows["produto_id"].AsString().rfind("PRC-", 0) != 0) continue;
            std::string line;
            for (const std::string& column : columns)
                line += (rows[column].IsNull() ? std::string("<null>") : rows[column].AsString()) + "|";
            out.push_back(line);
        }
        return out;
    }
};

// The reference applies the terminal load's filter: not deleted, and a company price above zero or
// a service. So PRC-D (a service) stays with null prices, while PRC-E, PRC-G and PRC-X drop out.
TEST_F(ProductPricesTest, TerminalLoadPricesAreWhatTheFunctionsGive) {
    const std::vector<std::string> columns = {"produto_id", "valortabela", "valorunitario", "valorcmv"};
    // Built by calling the stored functions per product; the literal list below pins what they
    // return.
    const std::vector<std::string> expected =
        Rows("select produto_id, getPrecoTabela(produto_id, 'PRC-TP') valortabela,"
             " getPrecoEmpresa(produto_id, 'PRC-TP', 'PRC-E') valorunitario,"
             " getPrecoCustoCMV(produto_id, 'PRC-EC') valorcmv from produto"
             " where coalesce(flagexcluido, '0') = '0'"
             " and (coalesce(getPrecoEmpresa(produto_id, 'PRC-TP', 'PRC-E'), 0) > 0 or flagservico = '1')"
             " order by produto_id",
             columns);
    // What the functions give, written out: the reference is no tautology.
    EXPECT_EQ(expected, (std::vector<std::string>{"PRC-A|6|6|2|", "PRC-B|7|7|1.2345|", "PRC-C|12|10.5|0|",
                                                  "PRC-D|<null>|<null>|3|", "PRC-H|2.75|2.5|0.5|"}));
    // The keys mirror the reference query's company, price table and cost structure. Comparing
    // whole vectors checks the filter and the row order as well as each price.
    EXPECT_EQ(Rows(bridge::PdvProductsSql({"PRC-E", "PRC-TP", "PRC-EC"}), columns), expected);
}

// The general load filters only on deletion, so PRC-E and PRC-G appear here, though the terminal
// load leaves them out.
TEST_F(ProductPricesTest, GeneralLoadPriceIsWhatGetPrecoGives) {
    const std::vector<std::string> columns = {"produto_id", "tpreco01"};
    const std::vector<std::string> expected =
        Rows("select produto_id, getPreco(produto_id, 'PRC-TP') tpreco01 from produto"
             " where coalesce(flagexcluido, '0') = '0' order by produto_id",
             columns);
    // PRC-E's 9.99 is its tpreco01, as its only price row is in another table; PRC-G's 4.5 comes
    // from its table row, whatever its company price.
    EXPECT_EQ(expected, (std::vector<std::string>{"PRC-A|6|", "PRC-B|7|", "PRC-C|12|", "PRC-D|<null>|", "PRC-E|9.99|",
                                                  "PRC-G|4.5|", "PRC-H|2.75|"}));
    // The product export query must give getPreco's value and order for every product of the
    // suite.
    EXPECT_EQ(Rows(bridge::ProductExportQuery("PRC-TP"), columns), expected);
}

}  // namespace
}  // namespace zelto::test
