// Products through the core endpoint: the tills' lookup by code or barcode,
// the handhelds' data collections, the product detail and the product page
// with its picture cache. The rows are the tests' own ("G3P-" ids).
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The suite's own rows: PR1 is live, with a tax barcode, a box barcode for 12 units, a stored
// picture and stock in two stores; PR2 is flagged deleted; PR3 has no tax barcode and only a
// picture URL. The tags, quotes and ampersands in the text values feed the page's escaping checks.
constexpr const char* kRows = R"SQL(
insert into produto (produto_id, codigo, eantributavel, nome, imagem_id, imagem_url, observacao, aplicacao, flagexcluido)
values ('G3P-PR1', 'G3P-001', '7890000099001', 'Sabão <b>Azul</b> & Cia', 'G3P-IMG1', null,
        '<script>alert(1)</script>', 'Lavar "roupas" d''água', '0'),
       ('G3P-PR2', 'G3P-002', '7890000099002', 'Sabão apagado', null, null, null, null, '1'),
       ('G3P-PR3', 'G3P-003', null, 'Sem foto', null, 'http://img/3.jpg', null, null, null);
insert into produtounidademedida (produtounidademedida_id, produto_id, eancomercial, complemento, quantidade) values
 ('G3P-PU1', 'G3P-PR1', '17890000099001', ' CX 12', 12),
 ('G3P-PU2', 'G3P-PR2', '17890000099002', ' CX 6', 6);
insert into imagem (imagem_id, imagem) values ('G3P-IMG1', X'FFD8FFE0000147335046FFD9');
insert into pessoa (pessoa_id, codigo, nome, cnpj, flagexcluido) values ('G3P-PE1', 'G3P1', 'LOJA <G3>', '55666777000188', '0');
insert into empresa (empresa_id, pessoa_id, estoque_id, flagexcluido) values ('G3P-E1', 'G3P-PE1', 'G3P-EST1', '0');
insert into estoque (estoque_id, codigo, nome) values ('G3P-EST1', '01', 'Loja'), ('G3P-EST2', '02', 'Trocas');
insert into produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade) values
 ('G3P-PE1', 'G3P-PR1', 'G3P-E1', 'G3P-EST1', 7), ('G3P-PE2', 'G3P-PR1', 'G3P-E1', 'G3P-EST2', 100);
insert into produtoimagem (produtoimagem_id, produto_id, imagem_id, flagprincipal) values ('G3P-PI1', 'G3P-PR1', 'G3P-IMG1', '1');
insert into coletadados (coletadados_id, codigo, nome) values ('G3P-COL1', 'G3PCOL', 'Inventário');
insert into coletadadositem (coletadadositem_id, coletadados_id, produto_codigo, quantidade) values
 ('G3P-CI1', 'G3P-COL1', 'G3P-001', 3), ('G3P-CI2', 'G3P-COL1', 'G3P-003', 1.5);
)SQL";

// Deletes only rows whose ids carry the suite's "G3P-" prefix, so other data in the shared tables
// is left as it is.
constexpr const char* kCleanup = R"SQL(
delete from produto where produto_id like 'G3P-%';
delete from produtounidademedida where produtounidademedida_id like 'G3P-%';
delete from imagem where imagem_id like 'G3P-%';
delete from pessoa where pessoa_id like 'G3P-%';
delete from empresa where empresa_id like 'G3P-%';
delete from estoque where estoque_id like 'G3P-%';
delete from produtoestoque where produtoestoque_id like 'G3P-%';
delete from produtoimagem where produtoimagem_id like 'G3P-%';
delete from coletadados where coletadados_id like 'G3P-%';
delete from coletadadositem where coletadadositem_id like 'G3P-%';
)SQL";

class CoreProductsTest : public CoreTest {
protected:
    // The rows are loaded once for the whole suite, after the base setup. The tests only read
    // them, except the picture test, which changes the imagem row and restores it before it ends.
    static void SetUpTestSuite() {
        CoreTest::SetUpTestSuite();
        LoadOwnRows(kCleanup, kRows);
    }
    // The same cleanup runs after the last test, so the inserted rows do not outlive the suite.
    static void TearDownTestSuite() { Sql(kCleanup); }

    // Reads the file as raw bytes, so zero bytes stay in the result. A missing file leaves the
    // stream failed and the iterator range empty, which gives an empty string.
    static std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The not-found reply is compared byte for byte, including the escaped non-ASCII letter.
const std::string kNotFound = R"({"success":0,"message":"Produto n\u00e3o encontrado"})";

TEST_F(CoreProductsTest, LookupByCodeTaxBarcodeOrPackagingBarcode) {
    struct Case {
        const char* path;
        const char* ean;   // empty: the not-found reply
        const char* name;
        double quantity;
    };
    // A box barcode such as 17890000099001 answers with the box's own ean, the name followed by
    // the complement " CX 12" (giving "Cia CX 12"), and a quantity of 12. The product code and the
    // tax barcode both answer with a quantity of 1. A trailing slash does not change the lookup.
    const Case cases[] = {
        {"produtocodigo/G3P-001", "7890000099001", "Sabão <b>Azul</b> & Cia", 1},
        {"produtocodigo/G3P-001/", "7890000099001", "Sabão <b>Azul</b> & Cia", 1},
        {"produtocodigo/7890000099001", "7890000099001", "Sabão <b>Azul</b> & Cia", 1},
        {"produtocodigo/17890000099001/", "17890000099001", "Sabão <b>Azul</b> & Cia CX 12", 12},
        // The query value wins over the path segment.
        {"produtocodigo/NADA?codigo=17890000099001", "17890000099001", "Sabão <b>Azul</b> & Cia CX 12", 12},
        // Deleted products are not found, by their code or their box.
        {"produtocodigo/G3P-002", "", "", 0},
        {"produtocodigo/17890000099002", "", "", 0},
        {"produtocodigo/G3P-999/", "", "", 0},
        // Quotes in a scanned code stay inside the literal.
        {"produtocodigo/x'%20or%20'1'='1", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // No produced type: the tills' lookups answer whatever they accept.
        HttpAnswer answer = Get(std::string("/zelto/core/") + c.path, "application/json");
        // Not-found replies also carry status 200, so the status alone never tells a found product
        // from a missing one.
        ASSERT_EQ(answer.status, 200) << answer.body;
        // The content type is HTML even though the body is JSON and JSON was asked for.
        EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8");
        if (*c.ean == '\0') {
            EXPECT_EQ(answer.body, kNotFound);
            continue;
        }
        json reply = json::parse(answer.body);
        EXPECT_EQ(reply["success"], 1);
        EXPECT_FALSE(reply.contains("metadata")) << "the lean envelope has no field definitions";
        ASSERT_EQ(reply["data"]["produto"].size(), 1u);
        const json& row = reply["data"]["produto"][0];
        EXPECT_EQ(row["produto_id"], "G3P-PR1");
        EXPECT_EQ(row["codigo"], "G3P-001");
        EXPECT_EQ(row["ean"], c.ean);
        EXPECT_EQ(row["nome"], c.name);
        EXPECT_DOUBLE_EQ(row["qtdeembalegem"].get<double>(), c.quantity);
        // PR1's null imagem_url comes out as "" here, while the product detail reply keeps it as
        // JSON null.
        EXPECT_EQ(row["imagem_url"], "") << "a null is written as its kind's empty value";
    }
}

TEST_F(CoreProductsTest, DataCollectionIsLeanWithOneRowPerItem) {
    // The collection is looked up by its code, not its id. Its two item rows give two reply rows,
    // and the first of them carries the collection's code and name.
    json reply = json::parse(GetText("/zelto/core/coletadados/G3PCOL"));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_FALSE(reply.contains("metadata"));
    const json& rows = reply["data"]["coletadados"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["id"], "G3PCOL");
    EXPECT_EQ(rows[0]["coleta_nome"], "Inventário");
    // Each row has exactly four members, only two of which are checked here.
    EXPECT_EQ(rows[0].size(), 4u);
    // An unknown collection gets an exact reply whose message is plain ASCII, unlike the product's
    // not-found message.
    EXPECT_EQ(GetText("/zelto/core/coletadados/NADA"), R"({"success":0,"message":"Coleta nao encontrada"})");
}

TEST_F(CoreProductsTest, ProductDetailHasFourDatasetsWithTheirFields) {
    // The detail reply has no "success" member. Each of the four datasets must still have field
    // definitions.
    json reply = json::parse(GetText("/zelto/core/produto/G3P-PR1"));
    EXPECT_FALSE(reply.contains("success"));
    const char* const names[] = {"produto", "produtoestoque", "produtoimagem", "empresaestoque"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(reply["metadata"][name].empty());
    }
    EXPECT_EQ(reply["data"]["produto"][0]["nome"], "Sabão <b>Azul</b> & Cia");
    EXPECT_EQ(reply["data"]["produto"][0]["imagem_url"], nullptr);
    // Both of PR1's stock rows are listed here: 7 in "Loja" and 100 in "Trocas".
    EXPECT_EQ(reply["data"]["produtoestoque"].size(), 2u);
    EXPECT_EQ(reply["data"]["produtoimagem"][0]["imagem_id"], "G3P-IMG1");
    // Only the company's own stock counts per company.
    ASSERT_EQ(reply["data"]["empresaestoque"].size(), 1u);
    const json& company = reply["data"]["empresaestoque"][0];
    EXPECT_EQ(company["nome"], "LOJA <G3>");
    EXPECT_EQ(company["cpfcnpj"], "55666777000188");
    // The quantity is 7 because only G3P-EST1, the company's own estoque_id, counts. The 100 held
    // in G3P-EST2 is left out.
    EXPECT_DOUBLE_EQ(company["quantidade"].get<double>(), 7);

    // An unknown id still answers every dataset, each as an empty array.
    json none = json::parse(GetText("/zelto/core/produto/NADA"));
    for (const char* name : names) EXPECT_EQ(none["data"][name], json::array()) << name;
}

TEST_F(CoreProductsTest, ProductPageEscapesEveryValueAndCountsStocksCoded01) {
    const std::string page = GetText("/zelto/core/detalheproduto/G3P-PR1");
    // No raw tag from the name or the observation may survive on the page.
    EXPECT_EQ(page.find("<b>Azul"), std::string::npos);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("G3P-001 - Sabão &lt;b&gt;Azul&lt;/b&gt; &amp; Cia</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The quotes become &quot;, and the doubled SQL quote, stored as one apostrophe, becomes
    // &#39;.
    EXPECT_NE(page.find("Lavar &quot;roupas&quot; d&#39;água"), std::string::npos);
    // The returns stock (coded 02) stays out of the branch's sum.
    EXPECT_NE(page.find("<tr><td>LOJA &lt;G3&gt;</td><td>7"), std::string::npos) << page;
    // 107 is what adding both stocks (7 + 100) would show, so it must not appear.
    EXPECT_EQ(page.find("<td>107"), std::string::npos);
    // The picture source is a relative path built from the product's imagem_id.
    EXPECT_NE(page.find("src=\"../../public/img/G3P-IMG1.jpg\""), std::string::npos);
    EXPECT_NE(page.find("<title>Produto</title>"), std::string::npos);

    // A product without a picture points at ".jpg" with an empty id.
    EXPECT_NE(GetText("/zelto/core/detalheproduto/G3P-PR3").find("src=\"../../public/img/.jpg\""), std::string::npos);
}

TEST_F(CoreProductsTest, ProductPageWritesThePictureOnceAndReusesIt) {
    // The cached file lives in the environment folder under public/img and is named by the
    // imagem_id. Removing it first forces the next request to write it.
    const std::string file = env->Folder() + "webapps/zelto/public/img/G3P-IMG1.jpg";
    fs::remove(file);
    GetText("/zelto/core/detalheproduto/G3P-PR1");
    const std::string first = FileText(file);
    // The file holds exactly the 12 bytes of the stored row. The explicit length keeps the
    // embedded zero byte, which a plain C string would cut off.
    EXPECT_EQ(first, std::string("\xFF\xD8\xFF\xE0\x00\x01G3PF\xFF\xD9", 12));

    // A changed picture row does not rewrite the cached file.
    Sql("update imagem set imagem = X'FFD8FFD9' where imagem_id = 'G3P-IMG1'");
    // Even though the row now holds only four bytes, the file keeps the first 12, because an
    // existing file is reused and not rewritten.
    GetText("/zelto/core/detalheproduto/G3P-PR1");
    EXPECT_EQ(FileText(file), first);
    // Restores the original bytes, so the suite's shared rows stay as they were loaded for any
    // later test.
    Sql("update imagem set imagem = X'FFD8FFE0000147335046FFD9' where imagem_id = 'G3P-IMG1'");
}

}  // namespace
}  // namespace zelto::test
