// The employee app's catalogue through real HTTP: the product list of the
// warehouse's stock, one product, the search with its packaging fallback, the
// category menu and list, the token user's stock, prices and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;
using Params = std::vector<std::pair<std::string, std::string>>;

// The warehouse the list reads unless Config.ini names another, with the
// company and stock it names in the demo store.
constexpr const char* kWarehouseCompany = "9093BBCA-39BC-40D2-859F-17E1FC18B726";
// The list counts a stock row only when both this stock and the company above match it, so JCAT-S2
// (same company, stock JCAT-OUTRO) stays out and P1 reads 3 rather than 3 + 4 + 7.
constexpr const char* kWarehouseStock = "00000008-0000-0000-0000-000000000001";

// Each row this fixture inserts has an id beginning with JCAT-, which is what lets the teardown
// remove them all with one pattern delete per table.
class JobsCatalogueTest : public JobsTest {
protected:
    // A derived static SetUpTestSuite hides the base one instead of adding to it, so the base
    // setup is called explicitly before any row is inserted.
    static void SetUpTestSuite() {
        JobsTest::SetUpTestSuite();
        // Builds the quoted "'company', 'stock'" fragment that fills the empresa_id and estoque_id
        // columns of a stock row in one splice.
        const std::string w = std::string("'") + kWarehouseCompany + "', '" + kWarehouseStock + "'";
        // Products of the warehouse (P1, P2, P6), below one unit (P3), deleted
        // (P4), held by another company only (P5), and two of the second
        // warehouse's company, of two business units (P7, P8).
        Sql("insert into produto (produto_id, codigo, nome, imagem_id, categoria_id, marca_id, tpreco01, eancomercial,"
            " unidadenegocio_id, flagexcluido) values"
            " ('JCAT-P1', 'JC1001', 'Refrigerante Guaraná Família 2 Litros', 'JCAT-IMG', 'C-LAT', 'M-COCA', 9.9,"
            "  '7890000000011', null, '0'),"
            " ('JCAT-P2', 'JC1002', 'Suco Uva', null, 'C-SUC', null, 4.5678, null, null, null),"
            " ('JCAT-P3', 'JC1003', 'Pão Francês', null, 'C-LAN', null, 1, null, null, '0'),"
            " ('JCAT-P4', 'JC1004', 'Bolo', null, 'C-LAN', null, 1, null, null, '1'),"
            " ('JCAT-P5', 'JC1005', 'Biscoito', null, 'C-LAN', null, 1, null, null, '0'),"
            " ('JCAT-P6', 'JC1006', 'Limonada', null, 'C-BEB', null, 3, null, null, '0'),"
            " ('JCAT-P7', 'JC1007', 'Café Torrado', null, 'C-LAN', null, 12, null, 'JCAT-UN', '0'),"
            " ('JCAT-P8', 'JC1008', 'Chá Mate', null, 'C-LAN', null, 7, null, 'JCAT-UN2', '0')");
        // Sums the tests rely on: P6 has 2 + 0.5 = 2.5 in the warehouse, P3 has 0.9999 (just under
        // one unit), P7 has 5 + 1 = 6 in JCAT-EST, and P8 has 2 in JCAT-EST plus 8 in JCAT-EST9.
        Sql("insert into produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade) values"
            " ('JCAT-S1', 'JCAT-P1', " + w + ", 3), ('JCAT-S2', 'JCAT-P1', '" + kWarehouseCompany +
            "', 'JCAT-OUTRO', 4), ('JCAT-S3', 'JCAT-P1', 'E1', 'EST1', 7),"
            " ('JCAT-S4', 'JCAT-P2', " + w + ", 1), ('JCAT-S5', 'JCAT-P3', " + w + ", 0.9999),"
            " ('JCAT-S6', 'JCAT-P4', " + w + ", 10), ('JCAT-S7', 'JCAT-P5', 'E1', 'EST1', 10),"
            " ('JCAT-S8', 'JCAT-P6', " + w + ", 2), ('JCAT-S9', 'JCAT-P6', " + w + ", 0.5),"
            " ('JCAT-S10', 'JCAT-P7', 'JCAT-E', 'JCAT-EST', 5), ('JCAT-S11', 'JCAT-P7', 'JCAT-E', 'JCAT-EST', 1),"
            " ('JCAT-S12', 'JCAT-P8', 'JCAT-E', 'JCAT-EST', 2), ('JCAT-S13', 'JCAT-P8', 'JCAT-E', 'JCAT-EST9', 8)");
        Sql("insert into produtopessoa (produtopessoa_id, produto_id, pessoa_id, codigo, nome) values"
            " ('JCAT-PP1', 'JCAT-P1', 'P-EMP', 'F1', 'Guaraná'), ('JCAT-PP2', 'JCAT-P2', 'P-EMP', 'F2', 'Uva')");
        // A box of Suco Uva with a code and a barcode of its own.
        Sql("insert into produtounidademedida (produtounidademedida_id, produto_id, codigo, eancomercial) values"
            " ('JCAT-UM1', 'JCAT-P2', 'JCATCX', '17899990000012')");
        // Names company JCAT-E, stock JCAT-EST and unit JCAT-UN. With Config.ini pointing at it,
        // P7 (unit JCAT-UN) is listed with 6 and P8 (unit JCAT-UN2) is not.
        Sql("insert into armazem (armazem_id, codigo, nome, empresa_id, estoque_id, unidadenegocio_id) values"
            " ('JCAT-ARM', 'JC', 'Segundo armazém', 'JCAT-E', 'JCAT-EST', 'JCAT-UN')");
        // A company with a stock of its own, and a user and token of it.
        Sql("insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, estoque_id, flagexcluido)"
            " values ('JCAT-E', 'P-EMP', '77', 'JCAT LTDA', 'JCAT-EST', '0')");
        // The estoque route reads this user's company JCAT-E and that company's own stock
        // JCAT-EST. That gives P7 at 6 and P8 at 2, with the JCAT-EST9 row left out.
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, flagexcluido) values"
            " ('JCAT-U', 'P-ANA', 'JCAT-E', 'Estoquista', 'jcat', 'x', '0')");
        // The token's id also begins with JCAT-, so the usuariosessaotoken delete in the teardown
        // catches it.
        Sql(SessionTokenRowsSql({{"JCAT-TOK", "JCAT-U", "Estoquista", "ZeltoWeb", "'2020-01-01'"}}));
        // JCAT-TPX is flagged deleted, so its price row PT3 never reaches the preco route.
        Sql("insert into tabelapreco (tabelapreco_id, codigo, nome, flagexcluido) values"
            " ('JCAT-TP', 'J1', 'JCAT VAREJO', '0'), ('JCAT-TPX', 'J2', 'JCAT ANTIGA', '1')");
        // PT1 checks truncation (10.999 to 10.99) and PT2 checks the fallback to the product's
        // tpreco01 (4.5678 to 4.56). PT4 belongs to the deleted P4 and is not listed.
        Sql("insert into produtotabelapreco (produtotabelapreco_id, produto_id, tabelapreco_id, precofinal) values"
            " ('JCAT-PT1', 'JCAT-P1', 'JCAT-TP', 10.999), ('JCAT-PT2', 'JCAT-P2', 'JCAT-TP', null),"
            " ('JCAT-PT3', 'JCAT-P1', 'JCAT-TPX', 5), ('JCAT-PT4', 'JCAT-P4', 'JCAT-TP', 5)");
        // PI2 points at a product id that has no produto row, and the imagem route answers only
        // PI1.
        Sql("insert into produtoimagem (produtoimagem_id, produto_id, imagem_id) values"
            " ('JCAT-PI1', 'JCAT-P1', 'JCAT-IMG'), ('JCAT-PI2', 'JCAT-NADA', 'JCAT-IMG2')");
    }

    // Every table keys on <table>_id, so a single template builds each delete.
    static void TearDownTestSuite() {
        for (const char* table : {"produto", "produtoestoque", "produtopessoa", "produtounidademedida", "armazem",
                                  "empresa", "usuario", "usuariosessaotoken", "tabelapreco", "produtotabelapreco",
                                  "produtoimagem"})
            Sql(std::string("delete from ") + table + " where " + table + "_id like 'JCAT-%'");
    }

    // Adds the /zelto/jobs/ prefix and form-encodes the pairs. Empty Params gives an empty body,
    // which sends no categoria_id at all.
    static HttpAnswer PostForm(const std::string& route, const Params& params) {
        return Post("/zelto/jobs/" + route, "Content-Type: application/x-www-form-urlencoded\r\n",
                    FormEncoded(params));
    }

    // The values of one member over the rows of data.<name>.
    static std::vector<std::string> Column(const json& reply, const std::string& name, const std::string& member) {
        // A reply without data, such as the "Nenhum dado encontrado" one, gives an empty vector,
        // so an empty expected list compares equal.
        std::vector<std::string> values;
        if (!reply.contains("data")) return values;
        // get<std::string> throws if the member is not a string, which fails the test rather than
        // comparing a wrong type.
        for (const json& row : reply["data"][name]) values.push_back(row[member].get<std::string>());
        return values;
    }

    // A non-200 status is recorded as a failure but the body is still parsed. A body that is not
    // JSON makes json::parse throw.
    static json Parsed(const HttpAnswer& answer) {
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body);
    }
};

using Ids = std::vector<std::string>;

// P3 (under one unit), P4 (deleted) and P5 (only in E1/EST1) never appear. A blank or all-space
// category behaves like no category, and C-LAN lists nothing because none of its products
// qualifies.
TEST_F(JobsCatalogueTest, ProductListHoldsTheWarehouseStockOfACategoryAndItsDescendants) {
    const struct {
        const char* categoria_id;
        Ids ids;  // by full name
    } cases[] = {
        // Not below one unit, not deleted, not of another company.
        {"", {"JCAT-P6", "JCAT-P1", "JCAT-P2"}},
        {"   ", {"JCAT-P6", "JCAT-P1", "JCAT-P2"}},
        // Bebidas: its own products and those two and three levels down.
        {"C-BEB", {"JCAT-P6", "JCAT-P1", "JCAT-P2"}},
        {"C-REF", {"JCAT-P1"}},
        {"C-SUC", {"JCAT-P2"}},
        {"C-LAN", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("categoria '") + c.categoria_id + "'");
        const json reply = Parsed(PostForm("produto/lista", {{"categoria_id", c.categoria_id}, {"token", "x"}}));
        EXPECT_EQ(Column(reply, "produto", "produto_id"), c.ids);
        // An empty list is reported as success 0 together with a message, not as an empty array.
        EXPECT_EQ(reply["success"], c.ids.empty() ? 0 : 1);
        if (c.ids.empty()) {
            EXPECT_EQ(reply["message"], "Nenhum dado encontrado");
        }
    }
}

// Index 1 is P1 because rows come in full-name order: Limonada, Refrigerante..., Suco Uva.
TEST_F(JobsCatalogueTest, ProductListRowsCutTheNameAndMarkMissingPictures) {
    // The same list on the GET route, which asks for a token.
    const json reply = Parsed(Get("/zelto/jobs/produto?token=TOK-ANA&categoria_id=C-BEB"));
    ASSERT_EQ(reply["data"]["produto"].size(), 3u);
    const json& p1 = reply["data"]["produto"][1];
    // The short name keeps 25 characters plus "..." (Refrigerante 12, space, Guaraná 7, space,
    // Famí 4). Accented letters count as one each.
    EXPECT_EQ(p1.dump(),
              R"({"produto_id":"JCAT-P1","imagem_id":"JCAT-IMG","urlimg":"../public/img/JCAT-IMG.jpg",)"
              R"("hierarquia_nome":"Bebidas > Refrigerantes > Latas","marca_nome":"Coca-Cola",)"
              R"("codigo_ean":"7890000000011","precofinal":9.9,"categoria_id":"C-LAT","datacadastro":null,)"
              R"("dataalterado":null,"quantidade_informada":0,"produto_codigo":"JC1001",)"
              R"("produto_nome":"Refrigerante Guaraná Famí...",)"
              R"("produto_nome_completo":"Refrigerante Guaraná Família 2 Litros","estoqueatual":3,)"
              R"("quantidadeestoque":0})");
    // A short name gets the dots too; no picture: the placeholder and no address.
    const json& p2 = reply["data"]["produto"][2];
    // A name shorter than the cut still gets the dots.
    EXPECT_EQ(p2["produto_nome"], "Suco Uva...");
    EXPECT_EQ(p2["produto_nome_completo"], "Suco Uva");
    // A null imagem_id becomes "semimagem" and leaves urlimg null.
    EXPECT_EQ(p2["imagem_id"], "semimagem");
    EXPECT_TRUE(p2["urlimg"].is_null());
    // P2 has no eancomercial, so codigo_ean falls back to its product code.
    EXPECT_EQ(p2["codigo_ean"], "JC1002");
    EXPECT_EQ(p2["estoqueatual"], 1);
    // Two rows of the warehouse's stock add up.
    EXPECT_EQ(reply["data"]["produto"][0]["estoqueatual"].get<double>(), 2.5);
}

// Appends a [JOBS] section with CRLF line ends to the live Config.ini for a single request.
TEST_F(JobsCatalogueTest, TheWarehouseIsAConfigIniSetting) {
    std::stringstream original;
    // Read in binary so the original bytes, line ends included, can be written back unchanged.
    original << std::ifstream(Folder() + "Config.ini", std::ios::binary).rdbuf();
    env->WriteConfig(original.str() + "\r\n[JOBS]\r\nARMAZEM=JCAT-ARM\r\n");
    // Its company and stock, and its business unit: P8 belongs to another.
    const HttpAnswer answer = PostForm("produto/lista", {{"categoria_id", ""}});
    // Restored before any assertion runs, so a failed expectation cannot leave the setting in
    // place for later tests.
    env->RestoreConfig();
    const json reply = Parsed(answer);
    EXPECT_EQ(Column(reply, "produto", "produto_id"), Ids{"JCAT-P7"});
    EXPECT_EQ(reply["data"]["produto"][0]["estoqueatual"], 6);
    // With the file restored, a request with no fields reads the default warehouse again.
    EXPECT_EQ(Column(Parsed(PostForm("produto/lista", {})), "produto", "produto_id"),
              (Ids{"JCAT-P6", "JCAT-P1", "JCAT-P2"}));
}

// Every case answers status 200, errors included, and the text in the body is what tells the cases
// apart.
TEST_F(JobsCatalogueTest, OneProduct) {
    const struct {
        const char* route;
        const char* token;
        const char* id;
        const char* answer;  // empty: the product's envelope
    } cases[] = {
        {"produto/id", "TOK-SEMUSUARIO", "JCAT-P2", "Sessão expirada"},
        {"produto/id", "TOK-DEL", "JCAT-P2", "Sessão expirada"},
        {"mesas/id", "", "JCAT-P2", "Sessão expirada"},
        {"produto/id", "TOK-ANA", "", "<strong>Pesquisa vazia</strong>"},
        {"mesas/id", "TOK-ANA", "", "<strong>Pesquisa vazia</strong>"},
        {"produto/id", "TOK-ANA", "JCAT-P4", R"({"success":0,"message":"Nenhum dado encontrado"})"},
        {"produto/id", "TOK-ANA", "JCAT-P2", ""},
        {"mesas/id", "TOK-ONTEM", "JCAT-P2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.route) + " " + c.token + " " + c.id);
        const HttpAnswer answer = PostForm(c.route, {{"id", c.id}, {"token", c.token}});
        EXPECT_EQ(answer.status, 200);
        // A non-empty expected text is compared whole. An empty one means the envelope is parsed
        // and checked field by field.
        if (*c.answer) {
            EXPECT_EQ(answer.body, c.answer);
            continue;
        }
        const json reply = json::parse(answer.body);
        ASSERT_EQ(reply["data"]["produto"].size(), 1u) << answer.body;
        const json& row = reply["data"]["produto"][0];
        EXPECT_EQ(row["codigo"], "JC1002");
        EXPECT_EQ(row["nome"], "Suco Uva");
        EXPECT_EQ(row["imagem_id"], "semimagem");
        // tpreco01 comes back unrounded here, unlike the list's precofinal and the preco route.
        EXPECT_EQ(row["tpreco01"].get<double>(), 4.5678);
        EXPECT_EQ(row["estoqueatual"], 1);
    }
    // A product held in several stock rows: one row per quantity.
    const json many = Parsed(PostForm("produto/id", {{"id", "JCAT-P1"}, {"token", "TOK-ANA"}}));
    std::vector<double> quantities;
    for (const json& row : many["data"]["produto"]) quantities.push_back(row["estoqueatual"].get<double>());
    // Sorted first because the test does not pin the order of the rows.
    std::sort(quantities.begin(), quantities.end());
    EXPECT_EQ(quantities, (std::vector<double>{3, 4, 7}));
}

// Search results are in name order, so Café (JC1007) comes before Chá (JC1008).
TEST_F(JobsCatalogueTest, SearchByCodeNameBarcodeOrPackaging) {
    const struct {
        const char* text;
        const char* categoria_id;
        Ids codes;  // by name
    } cases[] = {
        {"JC1002", "", {"JC1002"}},
        {"Guaraná Fam", "", {"JC1001"}},
        {"7890000000011", "", {"JC1001"}},
        // Every product that is not deleted, whatever its stock.
        {"JC100", "", {"JC1005", "JC1007", "JC1008", "JC1006", "JC1003", "JC1001", "JC1002"}},
        {"JC100", "C-BEB", {"JC1006", "JC1001", "JC1002"}},
        {"JC100", "C-SUC", {"JC1002"}},
        // No product carries these codes; a packaging of Suco Uva does.
        {"17899990000012", "", {"Produto Un.Med. [17899990000012-JC1002]"}},
        {"JCATCX", "", {"Produto Un.Med. [JCATCX-JC1002]"}},
        {"JCATC", "", {}},
        {"nada assim", "", {}},
    };
    // JC100 matches every product that is not deleted, stock or not. Only the deleted P4 (JC1004)
    // is absent.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in '" + c.categoria_id + "'");
        const json reply = Parsed(PostForm(
            "produto/consulta", {{"token", "TOK-BRU"}, {"categoria_id", c.categoria_id}, {"codigoNome", c.text}}));
        // The packaging fallback reports its code as "Produto Un.Med. [<text>-<product code>]". A
        // part of the packaging code, such as JCATC, finds nothing.
        EXPECT_EQ(Column(reply, "produto", "produto_codigo"), c.codes);
        EXPECT_EQ(reply["success"], c.codes.empty() ? 0 : 1);
    }
    const json packaging = Parsed(PostForm("produto/consulta", {{"token", "TOK-BRU"}, {"codigoNome", "JCATCX"}}));
    EXPECT_EQ(packaging["data"]["produto"][0]["produto_nome"], "Suco Uva");
    EXPECT_EQ(packaging["data"]["produto"][0]["estoqueatual"], 1);

    EXPECT_EQ(PostForm("produto/consulta", {{"token", "TOK-BRU"}, {"codigoNome", ""}}).body,
              R"({"success":0,"message":" Item [] n\u00e3o localizado"})");
    // An unknown token answers plain text, not JSON.
    EXPECT_EQ(PostForm("produto/consulta", {{"token", "TOK-NADA"}, {"codigoNome", "JC1002"}}).body,
              "Sessão expirada");
}

// A code or barcode that a product holds answers that product alone, read
// through the code indexes; the search inside codes, names and barcodes runs
// only for a text that is no product's code.
TEST_F(JobsCatalogueTest, AProductsOwnCodeAnswersBeforeTheSearchInsideNames) {
    // K1's name contains JC1002 and P1's barcode, so any search inside names would list it next to
    // them. K2 is deleted and carries a barcode of its own.
    Sql("insert into produto (produto_id, codigo, nome, eantributavel, flagexcluido) values"
        " ('JCAT-K1', 'JCK1', 'Kit JC1002 com 7890000000011', '17890000000011', '0'),"
        " ('JCAT-K2', 'JCK2', 'Caixa Limonada', '7890000000099', '1')");
    // 0000000011 is no product's code or barcode, so the search inside runs and finds K1 through
    // its name and taxable barcode and P1 through its barcode. In name order "Kit" comes before
    // "Refrigerante".
    const struct {
        const char* text;
        Ids codes;  // by name
    } cases[] = {
        {"JC1002", {"JC1002"}},
        {"jc1002", {"JC1002"}},  // the case is ignored, as in the search inside
        {"7890000000011", {"JC1001"}},
        {"JCK1", {"JCK1"}},
        {"17890000000011", {"JCK1"}},  // the taxable barcode
        {"JC100", {"JC1005", "JC1007", "JC1008", "JCK1", "JC1006", "JC1003", "JC1001", "JC1002"}},
        {"0000000011", {"JCK1", "JC1001"}},
        {"7890000000099", {}},  // a deleted product's barcode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const json reply = Parsed(PostForm("produto/consulta", {{"token", "TOK-BRU"}, {"codigoNome", c.text}}));
        EXPECT_EQ(Column(reply, "produto", "produto_codigo"), c.codes);
    }
    // The ids begin with JCAT-, so the suite teardown removes them even if this line is not
    // reached.
    Sql("delete from produto where produto_id in ('JCAT-K1', 'JCAT-K2')");
}

// Unlike the product list, all spaces here means every category not deleted, while empty and
// "undefined" give only the top level.
TEST_F(JobsCatalogueTest, CategoryMenu) {
    const struct {
        const char* categoria_id;
        Ids names;
    } cases[] = {
        {"", {"Bebidas", "Lanches"}},
        {"undefined", {"Bebidas", "Lanches"}},
        // Every category that is not deleted.
        {"  ", {"Bebidas", "Lanches", "Latas", "Refrigerantes", "Sucos"}},
        // Every level below, deleted ones left out.
        {"C-BEB", {"Latas", "Refrigerantes", "Sucos"}},
        {"C-REF", {"Latas"}},
        {"C-LAT", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("categoria '") + c.categoria_id + "'");
        const json reply = Parsed(PostForm("menucategoriaproduto", {{"categoria_id", c.categoria_id}}));
        EXPECT_EQ(Column(reply, "categoria", "nome"), c.names);
        EXPECT_EQ(reply["success"], c.names.empty() ? 0 : 1);
    }
    const json one = Parsed(PostForm("menucategoriaproduto", {{"categoria_id", "C-REF"}}));
    // The menu row carries hierarquia_nome, which the bare category list leaves out.
    EXPECT_EQ(one["data"]["categoria"][0].dump(),
              R"({"categoria_id":"C-LAT","categoria_codigo":"0111","nome":"Latas","parent_id":"C-REF",)"
              R"("hierarquia_codigo":"01.01.01","hierarquia_nome":"Bebidas > Refrigerantes > Latas"})");
}

TEST_F(JobsCatalogueTest, CategoryListIsBareAndInHierarchyOrder) {
    // The bare list has no success member and comes in hierarchy-code order, so C-LAN follows
    // C-BEB's whole subtree.
    const json reply = Parsed(Get("/zelto/jobs/categoria?token=TOK-ANA"));
    EXPECT_FALSE(reply.contains("success"));
    EXPECT_EQ(Column(reply, "categoria", "categoria_id"), (Ids{"C-BEB", "C-REF", "C-LAT", "C-SUC", "C-LAN"}));
    EXPECT_EQ(reply["data"]["categoria"][1].dump(),
              R"({"categoria_id":"C-REF","categoria_codigo":"0101","nome":"Refrigerantes","parent_id":"C-BEB",)"
              R"("hierarquia_codigo":"01.01"})");
}

// quantidade 6 is P7's two JCAT-EST rows summed, 5 + 1.
TEST_F(JobsCatalogueTest, StockIsTheTokenUsersCompanyInItsOwnStock) {
    EXPECT_EQ(Get("/zelto/jobs/estoque?token=JCAT-TOK").body,
              R"({"data":{"estoque":[{"produto_id":"JCAT-P7","produto_codigo":"JC1007","quantidade":6},)"
              R"({"produto_id":"JCAT-P8","produto_codigo":"JC1008","quantidade":2}]}})");
    // A user whose company is unknown sees no stock.
    EXPECT_EQ(Get("/zelto/jobs/estoque?token=TOK-OBR").body, "{}");
}

// The route answers every price row in the database, so only rows whose id starts with JCAT-
// (rfind at position 0) are compared.
TEST_F(JobsCatalogueTest, PricesAreTruncatedToTwoPlaces) {
    const json reply = Parsed(Get("/zelto/jobs/preco?token=TOK-ANA"));
    EXPECT_FALSE(reply.contains("success"));
    std::vector<std::string> ours;
    for (const json& row : reply["data"]["preco"])
        if (row["produtotabelapreco_id"].get<std::string>().rfind("JCAT-", 0) == 0) ours.push_back(row.dump());
    // 10.999 is 10.99, not 11.00; a price row without a price takes the product's.
    EXPECT_EQ(ours, (std::vector<std::string>{
                        R"({"produtotabelapreco_id":"JCAT-PT1","produto_id":"JCAT-P1","produto_codigo":"JC1001",)"
                        R"("nome":"JCAT VAREJO","preco":10.99})",
                        R"({"produtotabelapreco_id":"JCAT-PT2","produto_id":"JCAT-P2","produto_codigo":"JC1002",)"
                        R"("nome":"JCAT VAREJO","preco":4.56})"}));
}

// These addresses start with zelto/public, while the product list's urlimg starts with ../public.
TEST_F(JobsCatalogueTest, ImagesPointIntoThePictureCache) {
    const HttpAnswer answer = Get("/zelto/jobs/imagem?token=TOK-ANA");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body,
              R"({"data":{"imagem":[{"produto_id":"JCAT-P1","produto_codigo":"JC1001",)"
              R"("imagem":"zelto/public/img/JCAT-IMG.jpg","thumbnail":"zelto/public/thumb/JCAT-IMG.jpg"}]}})");
}

}  // namespace
}  // namespace zelto::test
