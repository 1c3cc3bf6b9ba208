// The start page, the product list and the category browser.
#include <gtest/gtest.h>

#include "tests/services/restaurante/waiter_test_support.h"
#include "util/version.h"

namespace zelto::test {
namespace {

// Adds nothing to WaiterTest, so the ids, names, prices and stock expected below are whatever data
// that fixture seeds before each test.
class MenuTest : public WaiterTest {};

// The root answer has its own literal because its key order differs from Answer(): "breadcrumb"
// comes before "lista", and there is no "produtos" key. The list holds only the categories whose
// parent_id is null.
const std::string kRootAnswer =
    "{\"categoria\":{\"breadcrumb\":[{\"nome\":\"Todas\"}],\"lista\":[{\"data\":{\"array\":["
    "{\"categoria_id\":\"C-BEB\",\"categoria_codigo\":\"01\",\"nome\":\"Bebidas\",\"parent_id\":null,"
    "\"hierarquia_codigo\":\"01\",\"hierarquia_nome\":\"Bebidas\"},"
    "{\"categoria_id\":\"C-LAN\",\"categoria_codigo\":\"02\",\"nome\":\"Lanches\",\"parent_id\":null,"
    "\"hierarquia_codigo\":\"02\",\"hierarquia_nome\":\"Lanches\"}]}}]},\"success\":1,\"message\":\"Dados encontrados.\"}";

// Every answer is compared as exact text, so key order matters here: lista, breadcrumb, produtos.
// An empty section is passed as "{}". For example, Answer("{}", Crumbs(categorias), "{}") yields
// "lista":[{}] and "produtos":[{}] around the one-row breadcrumb.
std::string Answer(const std::string& lista, const std::string& breadcrumb, const std::string& produtos) {
    return "{\"categoria\":{\"lista\":[" + lista + "],\"breadcrumb\":[" + breadcrumb + "],\"produtos\":[" + produtos +
           "]},\"success\":1,\"message\":\"Dados encontrados.\"}";
}

// Wraps the rows of one non-empty section in the data/array envelope. The rows arrive as one
// string of JSON objects already joined by commas.
std::string Crumbs(const std::string& rows) { return "{\"data\":{\"array\":[" + rows + "]}}"; }

TEST_F(MenuTest, CategoryRoot) {
    // All four forms count as "no category": no query, an empty id, the text "undefined" and the
    // pseudo-id "home". Each must give exactly the root answer.
    for (const char* query : {"", "?categoria_id=", "?categoria_id=undefined", "?categoria_id=home"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(GetText(std::string("/zelto/restaurante/navegacaocategoria") + query), kRootAnswer);
    }
}

TEST_F(MenuTest, CategoryBrowser) {
    const std::string bebidas_top =
        "{\"categoria_id\":\"C-BEB\",\"parent_id\":null,\"nome\":\"Bebidas\",\"hierarquia_nivel\":1}";
    const std::string refrigerantes =
        "{\"categoria_id\":\"C-REF\",\"parent_id\":\"C-BEB\",\"nome\":\"Refrigerantes\",\"hierarquia_nivel\":2}";
    // The breadcrumb's first entry is the pseudo-root "home" at level -1. The cases below expect
    // it spelled CATEGORIAS for a top-level or unknown id, and CATAGORIAS for the deeper ids C-REF
    // and C-LAT.
    const std::string categorias = "{\"categoria_id\":\"home\",\"parent_id\":\"home\",\"nome\":\"CATEGORIAS\","
                                   "\"hierarquia_nivel\":-1}";
    const std::string catagorias = "{\"categoria_id\":\"home\",\"parent_id\":\"home\",\"nome\":\"CATAGORIAS\","
                                   "\"hierarquia_nivel\":-1}";
    const struct {
        const char* id;
        std::string answer;
    } cases[] = {
        // A top category with children: its live children, itself in the breadcrumb, no products.
        {"C-BEB",
         Answer(Crumbs("{\"categoria_id\":\"C-REF\",\"categoria_codigo\":\"0101\",\"nome\":\"Refrigerantes\","
                       "\"parent_id\":\"C-BEB\",\"hierarquia_codigo\":\"01.01\",\"hierarquia_nivel\":2,"
                       "\"hierarquia_nome\":\"Bebidas > Refrigerantes\"},"
                       "{\"categoria_id\":\"C-SUC\",\"categoria_codigo\":\"0102\",\"nome\":\"Sucos\","
                       "\"parent_id\":\"C-BEB\",\"hierarquia_codigo\":\"01.02\",\"hierarquia_nivel\":2,"
                       "\"hierarquia_nome\":\"Bebidas > Sucos\"}"),
                Crumbs(categorias + "," + bebidas_top), "{}")},
        // A parent below a top category: the walk up, no products.
        {"C-REF",
         Answer(Crumbs("{\"categoria_id\":\"C-LAT\",\"categoria_codigo\":\"0111\",\"nome\":\"Latas\","
                       "\"parent_id\":\"C-REF\",\"hierarquia_codigo\":\"01.01.01\",\"hierarquia_nivel\":3,"
                       "\"hierarquia_nome\":\"Bebidas > Refrigerantes > Latas\"}"),
                Crumbs(catagorias + "," + bebidas_top + "," + refrigerantes), "{}")},
        // A leaf: the walk up with the leaf marked, and its products in stock.
        {"C-LAT",
         Answer("{}",
                Crumbs(catagorias + "," + bebidas_top + "," + refrigerantes +
                       ",{\"categoria_id\":\"C-LAT\",\"parent_id\":\"C-REF\",\"nome\":\"Latas*\","
                       "\"hierarquia_nivel\":3}"),
                Crumbs("{\"produto_id\":\"PR-COCA\",\"imagem_id\":\"IMG-COCA\",\"produto_codigo\":\"1001\","
                       "\"produto_nome\":\"Coca-Cola Lata 350ml\",\"produto_nome_completo\":\"Coca-Cola Lata 350ml\","
                       "\"urlimg\":\"../public/img/IMG-COCA.jpg\","
                       "\"hierarquia_nome\":\"Bebidas > Refrigerantes > Latas\",\"marca_nome\":\"Coca-Cola\","
                       "\"codigo_ean\":\"7894900011517\",\"precofinal\":6.5,\"categoria_id\":\"C-LAT\","
                       "\"datacadastro\":\"2024-03-05T14:07:09.000\",\"dataalterado\":\"2024-03-06T08:00:00.000\","
                       "\"estoqueatual\":10,\"quantidade_informada\":0,\"quantidadeestoque\":0}"))},
        // A top category without children: its own products, not marked.
        {"C-LAN",
         Answer("{}",
                Crumbs(categorias + ",{\"categoria_id\":\"C-LAN\",\"parent_id\":null,\"nome\":\"Lanches\","
                                    "\"hierarquia_nivel\":1}"),
                Crumbs("{\"produto_id\":\"PR-XBUR\",\"imagem_id\":\"semimagem\",\"produto_codigo\":\"2001\","
                       "\"produto_nome\":\"X-Burguer\",\"produto_nome_completo\":\"X-Burguer\",\"urlimg\":null,"
                       "\"hierarquia_nome\":\"Lanches\",\"marca_nome\":\"Da Casa\",\"codigo_ean\":\"2001\","
                       "\"precofinal\":10.5,\"categoria_id\":\"C-LAN\",\"datacadastro\":\"2024-03-05T14:07:09.000\","
                       "\"dataalterado\":null,\"estoqueatual\":5,\"quantidade_informada\":0,"
                       "\"quantidadeestoque\":0}"))},
        // An unknown id.
        {"NADA", Answer("{}", Crumbs(categorias), "{}")},
        {"x'y", Answer("{}", Crumbs(categorias), "{}")},
    };
    // Each id, including one holding a quote, goes into the query unencoded and must match its
    // expected text byte for byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetText(std::string("/zelto/restaurante/navegacaocategoria?categoria_id=") + c.id), c.answer);
    }
}

// A product under a leaf is listed only with a produtopessoa row and enough stock. PR-GUAR appears
// once given quantity 1, and PR-COCA vanishes once its supplier row is deleted.
TEST_F(MenuTest, CategoryProductsNeedASupplierRowAndStock) {
    Sql("update produtoestoque set quantidade = 1 where produto_id = 'PR-GUAR'");
    Sql("delete from produtopessoa where produto_id = 'PR-COCA'");
    const std::string answer = GetText("/zelto/restaurante/navegacaocategoria?categoria_id=C-LAT");
    EXPECT_NE(answer.find("\"produto_id\":\"PR-GUAR\""), std::string::npos) << answer;
    EXPECT_EQ(answer.find("\"produto_id\":\"PR-COCA\""), std::string::npos) << answer;
    // With PR-GUAR down to 0.5 and PR-COCA still without its row, no product qualifies, so the
    // section becomes the empty placeholder [{}].
    Sql("update produtoestoque set quantidade = 0.5 where produto_id = 'PR-GUAR'");
    EXPECT_NE(GetText("/zelto/restaurante/navegacaocategoria?categoria_id=C-LAT").find("\"produtos\":[{}]"),
              std::string::npos);
}

TEST_F(MenuTest, ProductList) {
    EXPECT_EQ(GetText("/zelto/restaurante/produtos"),
              "{\"success\":1,\"data\":{\"produto\":["
              "{\"produto_id\":\"PR-SEMCAT\",\"codigo\":\"9002\",\"nome\":\"\\u00c1gua Mineral\",\"imagem\":null,"
              "\"categoria\":null,\"preco\":3,\"estoque\":2},"
              "{\"produto_id\":\"PR-XBUR\",\"codigo\":\"2001\",\"nome\":\"X-Burguer\",\"imagem\":null,"
              "\"categoria\":\"Lanches\",\"preco\":10.5,\"estoque\":5},"
              "{\"produto_id\":\"PR-COCA\",\"codigo\":\"1001\",\"nome\":\"Coca-Cola Lata 350ml\","
              "\"imagem\":\"/zelto/public/img/IMG-COCA.jpg\",\"categoria\":\"Latas\",\"preco\":6.5,\"estoque\":10},"
              "{\"produto_id\":\"PR-GUAR\",\"codigo\":\"1002\",\"nome\":\"Guaran\\u00e1 Lata\",\"imagem\":null,"
              "\"categoria\":\"Latas\",\"preco\":6,\"estoque\":0},"
              "{\"produto_id\":\"PR-SUCO\",\"codigo\":\"1003\",\"nome\":\"Suco de Laranja\",\"imagem\":null,"
              "\"categoria\":\"Sucos\",\"preco\":8,\"estoque\":4}]}}");
    // With every product flagged deleted, the route answers success 0 with a message instead of an
    // empty "produto" array.
    Sql("update produto set flagexcluido = '1'");
    EXPECT_EQ(GetText("/zelto/restaurante/produtos"), "{\"success\":0,\"message\":\"Nenhum dado encontrado\"}");
}

TEST_F(MenuTest, StartPage) {
    // The extra header text goes into the request as given, so it carries its own CRLF.
    web::test::HttpAnswer page = Get("/zelto/restaurante/inicio", "Accept: text/html,*/*\r\n");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    // The listed companies: flag '0' exactly; names are escaped.
    EXPECT_NE(page.body.find("<h1>Zelto - Restaurante</h1> <br /> "), std::string::npos);
    // Each listed company sits in its own tbody. Only 000001 and 000004 are expected, and the
    // angle brackets and ampersand in the second name must arrive as entities.
    EXPECT_NE(page.body.find("<thead><tr><th>codigo</th><th>nome</th></tr></thead>"
                             "<tbody><tr><td>000001</td><td>Restaurante Bom Sabor</td></tr></tbody>"
                             "<tbody><tr><td>000004</td><td>Filial &lt;Centro&gt; &amp; Cia</td></tr></tbody></table>"),
              std::string::npos)
        << page.body;
    // Only found with text/html in "Accept".
    EXPECT_EQ(Get("/zelto/restaurante/inicio").status, 404);
    // An Accept header without text/html gets 404, just as no Accept header does.
    EXPECT_EQ(Get("/zelto/restaurante/inicio", "Accept: */*\r\n").status, 404);
}

TEST_F(MenuTest, StartPageWhenTheDatabaseCannotBeReached) {
    // Points the service at port 1 on loopback, so opening a session fails. The config is restored
    // right after the request, before any ASSERT can end the test early and leave the broken
    // config in place.
    env->WriteConfig("[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\nBANCO=nada\r\nUSER=x\r\nSENHA=\r\n");
    web::test::HttpAnswer page = Get("/zelto/restaurante/inicio", "Accept: text/html\r\n");
    env->RestoreConfig();
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
    const std::string head = "<html><heading/><body><h2>Zelto - Controle de Mesas e Comandas</h2><br/>"
                             "<font color=\"red\">Erro: ";
    const std::string tail = " </font><br/>Versão: " + ProgramVersion() + "</body></html>";
    // Guards the substr calls below: without it, a body shorter than head plus tail would make the
    // size_t length wrap around.
    ASSERT_GT(page.body.size(), head.size() + tail.size()) << page.body;
    EXPECT_EQ(page.body.substr(0, head.size()), head);
    EXPECT_EQ(page.body.substr(page.body.size() - tail.size()), tail);
    // The error text is whatever lies between the fixed head and tail. It must be non-empty and
    // carry none of < > " ' unescaped.
    const std::string message = page.body.substr(head.size(), page.body.size() - head.size() - tail.size());
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find_first_of("<>\"'"), std::string::npos) << message;  // escaped
}

// Same unreachable database as above, but on a data route: it fails with status 500 and the HTML
// error page rather than a JSON refusal.
TEST_F(MenuTest, ReadRoutesFailWithThe500Page) {
    env->WriteConfig("[DADOS]\r\nHOST=127.0.0.1\r\nPORTA=1\r\nBANCO=nada\r\nUSER=x\r\nSENHA=\r\n");
    web::test::HttpAnswer answer = Get("/zelto/restaurante/mesas");
    env->RestoreConfig();
    EXPECT_EQ(answer.status, 500);
    // rfind with position 0 only looks for a match starting at the first character, so the check
    // is a starts-with test on the page's fixed prefix.
    EXPECT_EQ(answer.body.rfind("<html><body><h1>500 Internal Server Error</h1><p>Exception: ", 0), 0u)
        << answer.body;
}

}  // namespace
}  // namespace zelto::test
