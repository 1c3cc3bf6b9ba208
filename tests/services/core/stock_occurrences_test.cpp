// The occurrence and purchase-order lists, the occurrence page, the NF-e key
// of an occurrence, the products of a storage location and the stock rows,
// through real HTTP. The lists read the demo store's occurrences and orders;
// the page, products and stock rows read rows of their own ("G1-...").
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kCentro = "9093BBCA-39BC-40D2-859F-17E1FC18B726";
constexpr const char* kCount = "00000072-0000-0000-0000-000000000001";

// An occurrence whose every text holds markup, its company and person, and
// products (one deleted) at a location of their own, with stock rows.
constexpr const char* kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome) values ('G1O-PES', 'G1<P>', 'ANA & "CIA" <script>x</script>');
insert into empresa (empresa_id, pessoa_id, estoque_id, flagexcluido) values ('G1O-EMP', 'G1O-PES', 'G1O-EST', '0');
insert into produto (produto_id, codigo, nome, localizacao_id, flagexcluido) values
 ('G1O-PR1', 'Z&1', 'ZETA <i>novo</i>', 'G1O-LOC', '0'),
 ('G1O-PR2', 'A''1', 'ALFA', 'G1O-LOC', null),
 ('G1O-PR3', 'X1', 'APAGADO', 'G1O-LOC', '1');
insert into produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade) values
 ('G1O-PE1', 'G1O-PR1', 'G1O-EMP', 'G1O-EST', 2.5000),
 ('G1O-PE2', 'G1O-PR2', 'G1O-EMP', 'G1O-EST', null),
 ('G1O-PE3', 'G1O-PR2', 'G1O-EMP', 'OUTRO', 1.0000);
insert into ocorrenciaproduto (ocorrenciaproduto_id, codigo, numero, empresa_id, pessoa_id, flagfinalidade,
  flagfinalizada, flagexcluido) values ('G1O-OC', 'G1O', '<b>7</b>', 'G1O-EMP', 'G1O-PES', '4', '1', '0');
insert into ocorrenciaprodutoitem (ocorrenciaprodutoitem_id, ocorrenciaproduto_id, produto_id, numero_item,
  quantidadeestoque, quantidade, quantidadeinformada) values
 ('G1O-I1', 'G1O-OC', 'G1O-PR1', 1, 3.0000, 3.0000, 2.5000),
 ('G1O-I2', 'G1O-OC', 'G1O-PR2', 2, 1.0000, 1.0000, null);
)SQL";

class StockOccurrencesTest : public CoreTest {
protected:
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        Sql(kRows);
    }
    static void TearDownTestSuite() {
        Sql("delete from ocorrenciaprodutoitem where ocorrenciaproduto_id = 'G1O-OC'");
        Sql("delete from ocorrenciaproduto where ocorrenciaproduto_id = 'G1O-OC'");
        Sql("delete from produtoestoque where produtoestoque_id like 'G1O-%'");
        Sql("delete from produto where produto_id like 'G1O-%'");
        Sql("delete from empresa where empresa_id = 'G1O-EMP'");
        Sql("delete from pessoa where pessoa_id = 'G1O-PES'");
    }

    // The reply's member names in order.
    static std::string Keys(const json& object) {
        std::string keys;
        for (const auto& [key, value] : object.items()) keys += (keys.empty() ? "" : ",") + key;
        return keys;
    }
};

// The lists: headers and items with field definitions and no status; the id,
// the company and the date (from midnight) filter when given, a text that is
// no date filters nothing, and a query value wins over the path.
TEST_F(StockOccurrencesTest, ListsFilterByIdCompanyAndDate) {
    const std::string centro = kCentro;
    const std::string company = "where empresa_id = '" + centro + "'";
    struct Case {
        std::string path;
        const char* header;
        const char* items;
        std::string headers, item_rows;  // expected counts
    } cases[] = {
        {"getocorrencia/" + std::string(kCount), "ocorrenciaproduto", "ocorrenciaprodutoitem", "1", "3"},
        {"getocorrencia/NAO-EXISTE?id=" + std::string(kCount), "ocorrenciaproduto", "ocorrenciaprodutoitem", "1", "3"},
        {"getocorrencia/NAO-EXISTE", "ocorrenciaproduto", "ocorrenciaprodutoitem", "0", "0"},
        {"ocorrencia/" + centro + "/2025-03-11", "ocorrenciaproduto", "ocorrenciaprodutoitem",
         Scalar("select count(*) from ocorrenciaproduto " + company + " and datacadastro >= '2025-03-11'"),
         Scalar("select count(*) from ocorrenciaprodutoitem i inner join ocorrenciaproduto o on "
                "(o.ocorrenciaproduto_id = i.ocorrenciaproduto_id) where o.empresa_id = '" + centro +
                "' and o.datacadastro >= '2025-03-11'")},
        {"ocorrencia/" + centro + "/ontem", "ocorrenciaproduto", "ocorrenciaprodutoitem",
         Scalar("select count(*) from ocorrenciaproduto " + company),
         Scalar("select count(*) from ocorrenciaprodutoitem i inner join ocorrenciaproduto o on "
                "(o.ocorrenciaproduto_id = i.ocorrenciaproduto_id) where o.empresa_id = '" + centro + "'")},
        {"pedidoentrada/" + centro + "/2025-01-01", "pedidoentrada", "pedidoentradaproduto", "1", "2"},
        {"pedidoentrada/" + centro + "/2025-03-02", "pedidoentrada", "pedidoentradaproduto", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const json reply = json::parse(GetText("/zelto/core/" + c.path));
        EXPECT_EQ(Keys(reply), "metadata,data");
        EXPECT_EQ(Keys(reply["metadata"]), std::string(c.header) + "," + c.items);
        EXPECT_EQ(reply["metadata"][c.header][0]["name"], std::string(c.header) + "_id");
        EXPECT_EQ(std::to_string(reply["data"][c.header].size()), c.headers);
        EXPECT_EQ(std::to_string(reply["data"][c.items].size()), c.item_rows);
    }
    // The invoiced order is not open; the 7 demo occurrences of the company are
    // not all after the 11th.
    const json orders = json::parse(GetText("/zelto/core/pedidoentrada/" + centro + "/2025-01-01"));
    EXPECT_EQ(orders["data"]["pedidoentrada"][0]["numero"], "000501");
    EXPECT_EQ(cases[3].headers, "3");
}

// The NF-e key of the order an occurrence refers to (authorised notes only),
// as plain text; none gives an empty body.
TEST_F(StockOccurrencesTest, InvoiceKeyOfTheOccurrencesOrder) {
    EXPECT_EQ(GetText("/zelto/core/ocorrencianfe/00000072-0000-0000-0000-000000000005"),
              "35250311222333000181550010000012341000012345");
    EXPECT_EQ(GetText(std::string("/zelto/core/ocorrencianfe/") + kCount), "");
    EXPECT_EQ(GetText("/zelto/core/ocorrencianfe/NAO-EXISTE"), "");
}

// The page: every value the rows bring is escaped; the items come by product
// name; the purpose shows by its name.
TEST_F(StockOccurrencesTest, PageEscapesEveryValue) {
    const std::string page = GetText("/zelto/core/viewocorrenciaproduto/G1O-OC");
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_NE(page.find("<title>Produto</title>"), std::string::npos);
    EXPECT_NE(page.find("<h2>&lt;b&gt;7&lt;/b&gt;</h2>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h3>Contagem de estoque</h3>"), std::string::npos) << page;
    EXPECT_NE(page.find("<h3>G1&lt;P&gt; - ANA &amp; &quot;CIA&quot; &lt;script&gt;x&lt;/script&gt;</h3>"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("<th>Codigo</th><th>Produto</th><th>Quantidade</th><th>Qtantidade Inf.</th>"),
              std::string::npos);
    const size_t alfa = page.find("<tr><td>A&#39;1</td><td>ALFA</td><td>1</td><td></td></tr>");
    const size_t zeta = page.find("<tr><td>Z&amp;1</td><td>ZETA &lt;i&gt;novo&lt;/i&gt;</td><td>3</td><td>2.5</td></tr>");
    ASSERT_NE(alfa, std::string::npos) << page;
    ASSERT_NE(zeta, std::string::npos) << page;
    EXPECT_LT(alfa, zeta);
}

// The purpose names, and a deleted occurrence: empty headings, items still listed.
TEST_F(StockOccurrencesTest, PagePurposeNamesAndDeletedOccurrence) {
    struct Case {
        const char* purpose;
        const char* heading;
    } cases[] = {
        {"0", "<h3>Bônus de recebimento</h3>"}, {"1", "<h3>Devolução de vendas</h3>"},
        {"7", "<h3>Auditoria de estoque</h3>"}, {"20", "<h3>Romaneio de Entrega</h3>"},
        {"9", "<h3>Não informado</h3>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purpose);
        Sql(std::string("update ocorrenciaproduto set flagfinalidade = '") + c.purpose +
            "' where ocorrenciaproduto_id = 'G1O-OC'");
        EXPECT_NE(GetText("/zelto/core/viewocorrenciaproduto/G1O-OC").find(c.heading), std::string::npos);
    }
    Sql("update ocorrenciaproduto set flagfinalidade = '4', flagexcluido = '1' where ocorrenciaproduto_id = 'G1O-OC'");
    const std::string page = GetText("/zelto/core/viewocorrenciaproduto/G1O-OC");
    Sql("update ocorrenciaproduto set flagexcluido = '0' where ocorrenciaproduto_id = 'G1O-OC'");
    EXPECT_NE(page.find("<h2></h2><br><h3></h3><br><h3> - </h3><br>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td>ALFA</td>"), std::string::npos);
    EXPECT_NE(page.find("ZETA"), std::string::npos);
}

// Products of a location (deleted ones left out) with field definitions and
// no status; a company's rows of one stock in the envelope with its status.
TEST_F(StockOccurrencesTest, ProductsOfALocationAndStockRows) {
    const json products = json::parse(GetText("/zelto/core/produtoslocalizacao/G1O-LOC"));
    EXPECT_EQ(Keys(products), "metadata,data");
    ASSERT_EQ(products["data"]["produto"].size(), 2u);
    std::string names;
    for (const json& row : products["data"]["produto"]) names += std::string(row["nome"]) + ";";
    EXPECT_TRUE(names == "ZETA <i>novo</i>;ALFA;" || names == "ALFA;ZETA <i>novo</i>;") << names;
    EXPECT_EQ(json::parse(GetText("/zelto/core/produtoslocalizacao/NADA"))["data"]["produto"], json::array());

    const json stock = json::parse(GetText("/zelto/core/estoque/G1O-EMP/G1O-EST"));
    EXPECT_EQ(Keys(stock), "success,metadata,data");
    EXPECT_EQ(stock["success"], 1);
    ASSERT_EQ(stock["data"]["produtoestoque"].size(), 2u);
    EXPECT_EQ(stock["metadata"]["produtoestoque"][0]["name"], "produtoestoque_id");
    for (const json& row : stock["data"]["produtoestoque"]) {
        if (row["produtoestoque_id"] == "G1O-PE2") {
            EXPECT_TRUE(row["quantidade"].is_null());
        }
    }
    EXPECT_EQ(Keys(json::parse(GetText("/zelto/core/estoque/G1O-EMP/NADA"))), "success,message,metadata");
}

}  // namespace
}  // namespace zelto::test
