// The supplier's views of the employee app through real HTTP: the desktop
// session that stands for the supplier, its goods in the returns stock, its
// best and worst sellers, its open titles, its notes in receipt and its last
// visit, and a failing query.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Each route is posted as a URL-encoded form, so the token travels as the form field "token"
// rather than as a header.
constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded\r\n";
// The exact body a route answers a refused token with. The status stays 200, so a test must
// compare this body to tell a refusal from an answer.
constexpr const char* kRefused = "<strong>Login ou senha inv\xC3\xA1lidos</strong>";
// The exact body the routes answer when the session's supplier has no rows. Empty lists are
// checked against it byte for byte.
constexpr const char* kNothing = R"({"success":0,"message":"Nenhum dado encontrado"})";
// The company whose returns warehouse the views read unless Config.ini names another.
constexpr const char* kReturnsCompany = "9093BBCA-39BC-40D2-859F-17E1FC18B726";

// The nine supplier routes, each appended to "/zelto/jobs/". The function-local static is built on
// first use and shared by every test.
const std::vector<std::string>& AllRoutes() {
    static const std::vector<std::string> routes = {
        "visitadia", "getrmaestoqueitem", "getTopFiveProdForn", "getDownFiveProdForn", "getTituloReceber",
        "getTituloPagar", "getrmaestoquevalortotal", "GetNFeNaoLiberadaRecebimento", "GetNFeLiberadaRecebimento"};
    return routes;
}

// The supplier JSUP-FORN signs in through the desktop session JSUP-DS;
// JSUP-FORN2 (session JSUP-DS2) has nothing at all.
const char* const kRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome) values
 ('JSUP-FORN', 'JS01', 'Fornecedor Teste'), ('JSUP-FORN2', 'JS02', 'Fornecedor Vazio'),
 ('JSUP-OUTRO', 'JS03', 'Outro Fornecedor'), ('JSUP-LOJA', 'JS04', 'Loja Destino');
insert into usuariosessao (usuariosessao_id, usuario_id, conn_id) values
 ('JSUP-DS', 'JSUP-FORN', 999999990), ('JSUP-DS2', 'JSUP-FORN2', 999999991),
 ('JSUP-DS-SEMUSUARIO', null, 999999992);
insert into empresa (empresa_id, pessoa_id, estoque_id, rma_estoque_id, estruturacusto_id) values
 ('9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-LOJA', 'JSUP-EST', 'JSUP-RMA', 'JSUP-EC'),
 ('JSUP-E2', 'JSUP-LOJA', 'JSUP-EST2', 'JSUP-RMA2', 'JSUP-EC');
insert into produto (produto_id, codigo, nome, imagem_id, eantributavel, fornecedor_pessoa_id, flagexcluido) values
 ('JSUP-P1', 'JS1', 'Cola Teste', 'JSUP-IMG1', null, 'JSUP-FORN', '0'),
 ('JSUP-P2', null, null, null, null, 'JSUP-FORN', null),
 ('JSUP-P3', 'JS3', 'Avariado', null, null, 'JSUP-FORN', '0'),
 ('JSUP-P4', 'JS4', 'Na loja', null, null, 'JSUP-FORN', '0'),
 ('JSUP-P5', 'JS5', 'Sem custo', null, null, 'JSUP-FORN', '0'),
 ('JSUP-P6', 'JS6', 'De outro', null, null, 'JSUP-OUTRO', '0'),
 ('JSUP-V1', 'JV1', 'Produto V1', null, '7890000000101', null, '0'),
 ('JSUP-V2', 'JV2', 'Produto V2', null, null, null, '0'),
 ('JSUP-V3', 'JV3', 'Produto V3', null, null, null, '0'),
 ('JSUP-V4', 'JV4', 'Produto V4', null, null, null, '0'),
 ('JSUP-V5', 'JV5', 'Produto V5', null, null, null, null),
 ('JSUP-V6', 'JV6', 'Produto V6', null, null, null, '0'),
 ('JSUP-V7', 'JV7', 'Produto V7', 'JSUP-IMG7', '7890000000707', null, '0'),
 ('JSUP-V8', 'JV8', 'Excluido', null, null, null, '1'),
 ('JSUP-V9', 'JV9', 'De outro', null, null, null, '0');
insert into estruturacustoproduto (estruturacustoproduto_id, estruturacusto_id, produto_id, custofinal) values
 ('JSUP-C1', 'JSUP-EC', 'JSUP-P1', 10), ('JSUP-C2', 'JSUP-EC', 'JSUP-P2', 12.5), ('JSUP-C3', 'JSUP-EC', 'JSUP-P3', 4),
 ('JSUP-C4', 'JSUP-EC', 'JSUP-P4', 1), ('JSUP-C5', 'JSUP-OUTRA-EC', 'JSUP-P5', 9), ('JSUP-C6', 'JSUP-EC', 'JSUP-P6', 2),
 ('JSUP-C1X', 'JSUP-OUTRA-EC', 'JSUP-P1', 99);
insert into produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade) values
 ('JSUP-S1', 'JSUP-P1', '9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-RMA', 3),
 ('JSUP-S2', 'JSUP-P2', '9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-RMA', 2),
 ('JSUP-S3', 'JSUP-P3', '9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-RMA', -1),
 ('JSUP-S4', 'JSUP-P4', '9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-EST', 50),
 ('JSUP-S5', 'JSUP-P5', '9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-RMA', 5),
 ('JSUP-S6', 'JSUP-P6', '9093BBCA-39BC-40D2-859F-17E1FC18B726', 'JSUP-RMA', 6),
 ('JSUP-S7', 'JSUP-P1', 'JSUP-E2', 'JSUP-RMA2', 7);
insert into produtopessoa (produtopessoa_id, produto_id, pessoa_id, codigo, nome) values
 ('JSUP-PP1', 'JSUP-P1', 'JSUP-FORN', 'F1', 'Cola do fornecedor'),
 ('JSUP-PP1X', 'JSUP-P1', 'JSUP-OUTRO', 'X1', 'Cola de outro'),
 ('JSUP-PV1', 'JSUP-V1', 'JSUP-FORN', 'FV1', null), ('JSUP-PV2', 'JSUP-V2', 'JSUP-FORN', 'FV2', 'Nome V2'),
 ('JSUP-PV3', 'JSUP-V3', 'JSUP-FORN', 'FV3', 'Nome V3'), ('JSUP-PV4', 'JSUP-V4', 'JSUP-FORN', 'FV4', 'Nome V4'),
 ('JSUP-PV5', 'JSUP-V5', 'JSUP-FORN', 'FV5', 'Nome V5'), ('JSUP-PV6', 'JSUP-V6', 'JSUP-FORN', 'FV6', 'Nome V6'),
 ('JSUP-PV7', 'JSUP-V7', 'JSUP-FORN', 'FV7', 'Nome do fornecedor V7'),
 ('JSUP-PV8', 'JSUP-V8', 'JSUP-FORN', 'FV8', 'Excluido'), ('JSUP-PV9', 'JSUP-V9', 'JSUP-OUTRO', 'FV9', 'De outro');
insert into naturezaoperacao (naturezaoperacao_id, codigo, nome, flagentradasaida, flagmovimentaestoque) values
 ('JSUP-NAT', 'JS1', 'Venda', 'S', '1'), ('JSUP-NAT-X', 'JS2', 'Remessa', 'S', '0');
insert into movimentosaida (movimentosaida_id, naturezaoperacao_id, data, flagtipooperacao, flagcancelado,
                            flagexcluido) values
 ('JSUP-MS-A', 'JSUP-NAT', curdate() - interval 3 day, '1', '0', '0'),
 ('JSUP-MS-B', 'JSUP-NAT', curdate(), null, null, null),
 ('JSUP-MS-LIMITE', 'JSUP-NAT', subdate(curdate(), interval 1 month), '1', '0', '0'),
 ('JSUP-MS-ANTIGA', 'JSUP-NAT', subdate(curdate(), interval 1 month) - interval 1 day, '1', '0', '0'),
 ('JSUP-MS-CANC', 'JSUP-NAT', curdate(), '1', '1', '0'),
 ('JSUP-MS-EXC', 'JSUP-NAT', curdate(), '1', '0', '1'),
 ('JSUP-MS-NAT', 'JSUP-NAT-X', curdate(), '1', '0', '0'),
 ('JSUP-MS-TIPO', 'JSUP-NAT', curdate(), '2', '0', '0');
insert into movimentosaidaproduto (movimentosaidaproduto_id, movimentosaida_id, produto_id, quantidadecomercial,
                                   valortotal, flagcancelado) values
 ('JSUP-M1', 'JSUP-MS-A', 'JSUP-V1', 1, 2.5, '0'), ('JSUP-M2', 'JSUP-MS-A', 'JSUP-V2', 2, 5, '0'),
 ('JSUP-M3', 'JSUP-MS-A', 'JSUP-V3', 3, 7.5, null), ('JSUP-M4', 'JSUP-MS-A', 'JSUP-V4', 4, 10, '0'),
 ('JSUP-M5', 'JSUP-MS-A', 'JSUP-V5', 5, 12.5, '0'), ('JSUP-M6', 'JSUP-MS-LIMITE', 'JSUP-V6', 6, 15, '0'),
 ('JSUP-M7', 'JSUP-MS-A', 'JSUP-V7', 8, 20, '0'), ('JSUP-M7B', 'JSUP-MS-B', 'JSUP-V7', 2, 5, '0'),
 ('JSUP-M1C', 'JSUP-MS-A', 'JSUP-V1', 100, 250, '1'), ('JSUP-M8', 'JSUP-MS-A', 'JSUP-V8', 1000, 1, '0'),
 ('JSUP-M9', 'JSUP-MS-A', 'JSUP-V9', 500, 1, '0'), ('JSUP-M1D', 'JSUP-MS-ANTIGA', 'JSUP-V1', 100, 250, '0'),
 ('JSUP-M1E', 'JSUP-MS-CANC', 'JSUP-V1', 100, 250, '0'), ('JSUP-M1F', 'JSUP-MS-EXC', 'JSUP-V1', 100, 250, '0'),
 ('JSUP-M1G', 'JSUP-MS-NAT', 'JSUP-V1', 100, 250, '0'), ('JSUP-M1H', 'JSUP-MS-TIPO', 'JSUP-V1', 100, 250, '0');
insert into atendimento (atendimento_id, pessoa_id, dataagendamento) values
 ('JSUP-A1', 'JSUP-FORN', '2025-03-10 09:00:00'), ('JSUP-A2', 'JSUP-FORN', '2025-03-20 15:30:00'),
 ('JSUP-A3', 'JSUP-FORN', null), ('JSUP-A4', 'JSUP-OUTRO', '2025-04-01 08:00:00')
)SQL";

// Tables that TearDown cleans, in this order. It covers tables the tests fill beyond kRows
// (titles, notes, occurrences, session tokens), and each table's key column must be named table +
// "_id".
const char* const kTables[] = {
    "pessoa", "usuariosessao", "usuariosessaotoken", "empresa", "produto", "estruturacustoproduto", "produtoestoque",
    "produtopessoa", "naturezaoperacao", "movimentosaida", "movimentosaidaproduto", "atendimento", "titulo",
    "titulopagar", "documentonferecebido", "documentonferecebidofatura", "ocorrenciaproduto"};

// Each test starts from kRows and removes its own rows afterwards. Rows a test adds itself
// therefore need a "JSUP-" key, or the returns company's key, to be cleaned up.
class JobsSupplierTest : public JobsTest {
protected:
    // Seeds the same rows before every test. Expected sums such as 55 and the top-five order are
    // derived from exactly these rows.
    void SetUp() override { Sql(kRows); }
    // Runs one delete per table, so nothing is left between tests, including rows added inside a
    // test body such as the demo session "JSUP-DS-DEMO".
    void TearDown() override {
        for (const char* table : kTables) {
            // The key column follows the table name, e.g. "titulopagar" gives "titulopagar_id".
            const std::string key = std::string(table) + "_id";
            // The returns company's key is a GUID without the "JSUP-" prefix, so it is matched by
            // equality. Only the empresa table uses that value as its own key.
            Sql("delete from " + std::string(table) + " where " + key + " like 'JSUP-%' or " + key + " = '" +
                kReturnsCompany + "'");
        }
    }

    // The token is URL-encoded so a value such as "x' or '1'='1" reaches the server as one field.
    // `extra` is appended raw and must start with "&".
    static HttpAnswer Call(const std::string& route, const std::string& token, const std::string& extra = "") {
        return Post("/zelto/jobs/" + route, kForm, "token=" + UrlEncoded(token) + extra);
    }
    // Expects a 200 and parses the body. A body that is not JSON makes json::parse throw, which
    // fails the test. ordered_json keeps members in the order the server sent them, so whole-row
    // dumps compare that order too.
    static json Reply(const std::string& route, const std::string& token = "JSUP-DS") {
        const HttpAnswer answer = Call(route, token);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body);
    }
    // One member of every row of the route's list.
    static std::vector<std::string> Column(const json& reply, const std::string& list, const std::string& member) {
        std::vector<std::string> values;
        // Strings are taken as they are and any other value is dumped. So 10 gives "10", 12.5
        // gives "12.5" and a null gives "null", which lets one vector of strings hold ids and
        // numbers alike.
        for (const json& row : reply["data"][list])
            values.push_back(row[member].is_string() ? row[member].get<std::string>() : row[member].dump());
        return values;
    }
};

using Ids = std::vector<std::string>;

// Every route must refuse six kinds of token with kRefused and then answer the supplier's desktop
// session with JSON.
TEST_F(JobsSupplierTest, OnlyADesktopSessionOfAUserOpensTheRoutes) {
    // Adds a row to the session-token table for the same supplier. The "JSUP-TOK" case shows that
    // only a desktop session row opens these routes, not a token of the same user.
    Sql(SessionTokenRowsSql({{"JSUP-TOK", "JSUP-FORN"}}));
    // Each refused token carries the reason shown by SCOPED_TRACE, so a failure names both the
    // route and the case.
    const struct {
        const char* token;
        const char* why;
    } refused[] = {
        {"", "no token"},
        {"JSUP-NENHUMA", "no such desktop session"},
        {"JSUP-TOK", "a session token of the same user"},
        {"TOK-ANA", "a session token"},
        {"JSUP-DS-SEMUSUARIO", "a desktop session without user"},
        {"x' or '1'='1", "a token that tries to widen the lookup"},
    };
    // Nine routes times six refusals gives 54 refused calls, plus nine accepted ones.
    for (const std::string& route : AllRoutes()) {
        for (const auto& token : refused) {
            SCOPED_TRACE(route + ": " + token.why);
            const HttpAnswer answer = Call(route, token.token);
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, kRefused);
        }
        // This trace stays active for the rest of the loop body, so it labels only the accepted
        // call that follows.
        SCOPED_TRACE(route + ": the supplier's desktop session");
        const HttpAnswer answer = Call(route, "JSUP-DS");
        EXPECT_EQ(answer.status, 200);
        // rfind at position 0 is a prefix test. It passes for both {"success":1 and {"success":0,
        // so only the refusal page fails it.
        EXPECT_EQ(answer.body.rfind("{\"success\":", 0), 0u) << answer.body;
    }
}

// Lists the supplier's returns-warehouse stock with cost and value, then the single total row.
TEST_F(JobsSupplierTest, ReturnsStockListsTheSuppliersCostedGoodsByValue) {
    const json items = Reply("getrmaestoqueitem");
    // Stops the test if the list is empty, since the index-based checks below would read missing
    // rows.
    ASSERT_EQ(items["success"], 1) << items.dump();
    // Not listed: stock outside the returns warehouse (P4), without a cost in
    // the company's structure (P5), another supplier's (P6), another company's.
    EXPECT_EQ(Column(items, "rmaestoque", "produto_id"), (Ids{"JSUP-P1", "JSUP-P2", "JSUP-P3"}));
    // The whole first row is compared, member order included. The cost 10 comes from the company's
    // structure JSUP-EC, not the 99 in JSUP-OUTRA-EC. The supplier name joins the supplier's own
    // code and name ("F1-Cola do fornecedor") and ignores the other supplier's X1. The value is 3
    // x 10 = 30, and urlimg is built from imagem_id.
    EXPECT_EQ(items["data"]["rmaestoque"][0].dump(),
              std::string(R"({"empresa_id":")") + kReturnsCompany +
                  R"(","produto_id":"JSUP-P1","fornecedor_pessoa_id":"JSUP-FORN","nome_produto":"Cola Teste",)"
                  R"("codigo_produto":"JS1","urlimg":"../public/img/JSUP-IMG1.jpg","imagem_id":"JSUP-IMG1",)"
                  R"("produto_nome_fornecedor":"F1-Cola do fornecedor","quantidade":3,"custofinal":10,)"
                  R"("valortotal":30})");
    // P2 has no code, name or image. Name and code become the "Não informado" placeholder, the
    // image id becomes "semimagem" while urlimg stays null, and with no produtopessoa row of the
    // supplier the joined name is null.
    const json& p2 = items["data"]["rmaestoque"][1];
    EXPECT_EQ(p2["nome_produto"], "N\xC3\xA3o informado");
    EXPECT_EQ(p2["codigo_produto"], "N\xC3\xA3o informado");
    EXPECT_TRUE(p2["urlimg"].is_null());
    EXPECT_EQ(p2["imagem_id"], "semimagem");
    EXPECT_TRUE(p2["produto_nome_fornecedor"].is_null());
    // 2 units x 12.50 = 25.
    EXPECT_EQ(p2["valortotal"], 25);
    // P3's quantity of -1 still lists it, valued at -1 x 4 = -4.
    EXPECT_EQ(items["data"]["rmaestoque"][2]["valortotal"], -4);

    // The total counts positive quantities only: 3 x 10.00 + 2 x 12.50.
    const json total = Reply("getrmaestoquevalortotal");
    ASSERT_EQ(total["data"]["rmaestoque"].size(), 1u) << total.dump();
    EXPECT_EQ(total["success"], 1);
    EXPECT_EQ(total["data"]["rmaestoque"][0]["valortotal"], 55);
}

// Appends a [JOBS] section naming JSUP-E2 to the existing Config.ini, keeping its original
// contents, and checks that both returns views follow it.
TEST_F(JobsSupplierTest, TheReturnsCompanyIsAConfigIniSetting) {
    std::stringstream original;
    original << std::ifstream(Folder() + "Config.ini", std::ios::binary).rdbuf();
    env->WriteConfig(original.str() + "\r\n[JOBS]\r\nEMPRESARMA=JSUP-E2\r\n");
    const json items = Reply("getrmaestoqueitem");
    const json total = Reply("getrmaestoquevalortotal");
    // The config is restored before any check, so a failing expectation still leaves the default
    // company for the request at the end and for later tests.
    env->RestoreConfig();
    // JSUP-E2 holds only S7: P1, 7 units in JSUP-RMA2. E2 also uses the structure JSUP-EC, so the
    // value is 7 x 10 = 70.
    EXPECT_EQ(Column(items, "rmaestoque", "produto_id"), Ids{"JSUP-P1"});
    EXPECT_EQ(items["data"]["rmaestoque"][0]["empresa_id"], "JSUP-E2");
    EXPECT_EQ(total["data"]["rmaestoque"][0]["valortotal"], 70);
    // Back to the default company.
    EXPECT_EQ(Reply("getrmaestoquevalortotal")["data"]["rmaestoque"][0]["valortotal"], 55);
}

// JSUP-DS2's supplier has no stock, so the item list is empty while the total still returns one
// aggregate row.
TEST_F(JobsSupplierTest, ASupplierWithoutReturnsGetsNoItemsAndAnEmptyTotal) {
    // Compared as the raw body because the empty answer is fixed text.
    EXPECT_EQ(Call("getrmaestoqueitem", "JSUP-DS2").body, kNothing);
    // The aggregate row is still there; the total's placeholder code keeps its blank.
    const json total = Reply("getrmaestoquevalortotal", "JSUP-DS2");
    EXPECT_EQ(total["success"], 1);
    ASSERT_EQ(total["data"]["rmaestoque"].size(), 1u);
    const json& row = total["data"]["rmaestoque"][0];
    EXPECT_TRUE(row["valortotal"].is_null());
    EXPECT_TRUE(row["produto_id"].is_null());
    EXPECT_EQ(row["nome_produto"], "N\xC3\xA3o informado");
    EXPECT_EQ(row["codigo_produto"], "N \xC3\xA3o informado");
}

// Sales of the last month are ranked by quantity. The top list is descending and the bottom list
// ascending, five rows each.
TEST_F(JobsSupplierTest, TopAndDownFiveRankTheLastMonthsSalesByQuantity) {
    // V1..V5 sold 1..5 units, V6 6 units on the first day of the window,
    // V7 8 + 2 (the 2 on a document without operation type). V1's other
    // 100-unit lines are cancelled, of a cancelled, deleted or older document,
    // of a nature that moves no stock, or of a document that is no sale; V8 is
    // deleted, V9 another supplier's.
    const json top = Reply("getTopFiveProdForn");
    // V7 leads with 8 + 2 = 10 units; its second line belongs to JSUP-MS-B, whose null flags still
    // count. V6 is on the first day of the window and is included. V1's 100-unit line one day
    // earlier (JSUP-MS-ANTIGA) is left out.
    EXPECT_EQ(Column(top, "topfive", "produto_id"), (Ids{"JSUP-V7", "JSUP-V6", "JSUP-V5", "JSUP-V4", "JSUP-V3"}));
    EXPECT_EQ(Column(top, "topfive", "QtdTotal"), (Ids{"10", "6", "5", "4", "3"}));
    // Values are summed like quantities: 20 + 5 = 25 for V7. The column dumps numbers, so 12.5
    // stays "12.5".
    EXPECT_EQ(Column(top, "topfive", "ValorTotal"), (Ids{"25", "15", "12.5", "10", "7.5"}));
    // The window's first day is computed by the same database, so the check holds on any run date.
    const std::string window = Scalar("select date_format(subdate(curdate(), interval 1 month), '%Y-%m-%d')");
    const json& v7 = top["data"]["topfive"][0];
    // Code and name come from the supplier's produtopessoa row (FV7, "Nome do fornecedor V7"). The
    // EAN and image come from produto.
    EXPECT_EQ(v7["codigo"], "FV7");
    EXPECT_EQ(v7["eantributavel"], "7890000000707");
    EXPECT_EQ(v7["nome"], "Nome do fornecedor V7");
    // Only the date part is compared, since dataini may carry a time.
    EXPECT_EQ(v7["dataini"].get<std::string>().substr(0, 10), window);
    EXPECT_EQ(v7["imagem_id"], "JSUP-IMG7");

    const json down = Reply("getDownFiveProdForn");
    // Ascending by quantity, V1 first with 1 unit, because all of its 100-unit lines are excluded.
    EXPECT_EQ(Column(down, "downfive", "produto_id"), (Ids{"JSUP-V1", "JSUP-V2", "JSUP-V3", "JSUP-V4", "JSUP-V5"}));
    // V1's produtopessoa name is null, so the product's own name "Produto V1" is shown. With no
    // image the id is "semimagem". dataini must equal the top list's.
    EXPECT_EQ(down["data"]["downfive"][0].dump(),
              R"({"produto_id":"JSUP-V1","codigo":"FV1","eantributavel":"7890000000101","nome":"Produto V1",)"
              R"("dataini":)" + v7["dataini"].dump() + R"(,"imagem_id":"semimagem","ValorTotal":2.5,"QtdTotal":1})");

    // A supplier with no sales gets kNothing from both rankings.
    for (const char* route : {"getTopFiveProdForn", "getDownFiveProdForn"}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(Call(route, "JSUP-DS2").body, kNothing);
    }
}

// Open receivables and payables are summed per supplier. A null settled, cancelled or deleted flag
// counts as not set.
TEST_F(JobsSupplierTest, OpenTitlesCountANullSettledFlagAsOpen) {
    const struct {
        const char* suffix;
        const char* pessoa;
        int valor;
        const char* quitado;  // SQL literals
        const char* cancelado;
        const char* excluido;
    } titles[] = {
        {"1", "JSUP-FORN", 100, "'0'", "'0'", "'0'"},  // open
        {"2", "JSUP-FORN", 40, "null", "'0'", "'0'"},   // never settled: open
        {"3", "JSUP-FORN", 13, "'0'", "null", "null"},  // open
        {"4", "JSUP-FORN", 7, "'1'", "'0'", "'0'"},     // settled
        {"5", "JSUP-FORN", 11, "null", "'1'", "'0'"},   // cancelled
        {"6", "JSUP-FORN", 17, "'0'", "'0'", "'1'"},    // deleted
        {"7", "JSUP-OUTRO", 1000, "'0'", "'0'", "'0'"},
    };
    // The same seven titles are written to both tables, with payables doubled. A route that read
    // the other table would then show 306 for 153 or the reverse.
    for (const char* table : {"titulo", "titulopagar"}) {
        // Payables are worth twice as much, so a route reading the other table shows.
        const int factor = std::string(table) == "titulo" ? 1 : 2;
        for (const auto& t : titles)
            Sql("insert into " + std::string(table) + " (" + table +
                "_id, pessoa_id, valor, flagquitado, flagcancelado, flagexcluido) values ('JSUP-T" + t.suffix +
                "', '" + t.pessoa + "', " + std::to_string(t.valor * factor) + ", " + t.quitado + ", " + t.cancelado +
                ", " + t.excluido + ")");
    }
    const struct {
        const char* route;
        const char* list;
        const char* open;  // 100 + 40 + 13, twice for payables
    } routes[] = {{"getTituloReceber", "tituloreceber", "153"}, {"getTituloPagar", "titulopagar", "306"}};
    // The extra "pessoa_id" names the other supplier, whose 1000 would change the sum if the route
    // used it.
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // "pessoa_id" plays no part: the session names the supplier.
        const HttpAnswer answer = Call(r.route, "JSUP-DS", "&pessoa_id=JSUP-OUTRO");
        // Open sum 100 + 40 + 13 = 153, or 306 for payables. The settled 7, cancelled 11 and
        // deleted 17 are left out.
        EXPECT_EQ(answer.body, std::string(R"({"success":1,"data":{")") + r.list + R"(":[{"valortotal":)" + r.open +
                                   "}]}}");
        // Nothing open: one row, null.
        EXPECT_EQ(Call(r.route, "JSUP-DS2").body,
                  std::string(R"({"success":1,"data":{")") + r.list + R"(":[{"valortotal":null}]}})");
    }
}

// Relies on the demo supplier's titles already in the database. Only a desktop session for its
// user is added, and TearDown removes it through its "JSUP-" key.
TEST_F(JobsSupplierTest, TheDemoSuppliersNeverSettledReceivableIsOpen) {
    // The demo's FORNECEDOR BEBIDAS: 200.00 open and 50.00 whose settled flag
    // is null; 1000.00 payable.
    Sql("insert into usuariosessao (usuariosessao_id, usuario_id) values"
        " ('JSUP-DS-DEMO', '00000002-0000-0000-0000-000000000008')");
    // 200 open plus 50 with a null settled flag gives 250.
    EXPECT_EQ(Reply("getTituloReceber", "JSUP-DS-DEMO")["data"]["tituloreceber"][0]["valortotal"], 250);
    EXPECT_EQ(Reply("getTituloPagar", "JSUP-DS-DEMO")["data"]["titulopagar"][0]["valortotal"], 1000);
}

// Received notes split into not-released and released lists, decided by their occurrence rows in
// ocorrenciaproduto.
TEST_F(JobsSupplierTest, NotesInReceiptAreReleasedByALiveUnfinishedOccurrence) {
    Sql(R"SQL(
insert into documentonferecebido (documentonferecebido_id, em_razaosocial, pessoa_emitente_id, pessoa_destinatario_id,
                                  vl_doc, dt_doc, num_doc, obs, flagprocessado, flagconciliacaopedido, flagexcluido,
                                  ind_oper, desc_nat_op) values
 ('JSUP-N1', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 15.5, '2025-03-02', 'N1', 'ok', '0', '1', '0', '1', 'VENDA'),
 ('JSUP-N2', 'FORN TESTE LTDA', 'JSUP-FORN', null, 10, '2025-03-01', 'N2', null, null, null, null, '1', null),
 ('JSUP-N3', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 30, '2025-03-03', 'N3', null, '0', '0', '0', '1', null),
 ('JSUP-N4', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 40, '2025-03-04', 'N4', null, '0', '0', '0', '1', null),
 ('JSUP-N5', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 50, '2025-03-05', 'N5', null, '0', '0', '0', '1', null),
 ('JSUP-N6', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 60, '2025-03-06', 'N6', null, '0', '0', '0', '1', null),
 ('JSUP-N7', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 70, '2025-03-07', 'N7', null, '0', '0', '0', '1', null),
 ('JSUP-N8', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 80, '2025-02-08', 'N8', null, '1', '0', '0', '1', null),
 ('JSUP-N9', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 90, '2025-02-09', 'N9', null, '0', '0', '1', '1', null),
 ('JSUP-N10', 'FORN TESTE LTDA', 'JSUP-FORN', 'JSUP-LOJA', 100, '2025-02-10', 'N10', null, '0', '0', '0', '0', null),
 ('JSUP-N11', 'OUTRO LTDA', 'JSUP-OUTRO', 'JSUP-LOJA', 110, '2025-02-11', 'N11', null, '0', '0', '0', '1', null);
insert into documentonferecebidofatura (documentonferecebidofatura_id, documentonferecebido_id, datavencimento) values
 ('JSUP-F1', 'JSUP-N1', '2025-05-01'), ('JSUP-F2', 'JSUP-N1', '2025-04-01'), ('JSUP-F3', 'JSUP-N3', '2025-04-03');
insert into ocorrenciaproduto (ocorrenciaproduto_id, tabela, tabela_id, flagfinalizada, flagexcluido) values
 ('JSUP-O3', 'documentonferecebido', 'JSUP-N3', '0', '0'),
 ('JSUP-O4', 'documentonferecebido', 'JSUP-N4', null, null),
 ('JSUP-O5', 'documentonferecebido', 'JSUP-N5', '1', '0'),
 ('JSUP-O6', 'documentonferecebido', 'JSUP-N6', '0', '1'),
 ('JSUP-O7', 'pedido', 'JSUP-N7', '0', '0'))SQL");
    // Not released: no live occurrence of the note (N6's is deleted, N7's is
    // of another table), oldest first. N5's occurrence is finished: in neither
    // list; N8 is processed, N9 deleted, N10 no entry, N11 another supplier's.
    const json waiting = Reply("GetNFeNaoLiberadaRecebimento");
    // Sorted by issue date: N2 (03-01), N1 (03-02), N6 (03-06), N7 (03-07). N2 is listed although
    // its processed, matched and deleted flags are null.
    EXPECT_EQ(Column(waiting, "nfeRecebida", "num_doc"), (Ids{"N2", "N1", "N6", "N7"}));
    // Row 1 is N1 because of the date order checked just above.
    const std::string n1 = waiting["data"]["nfeRecebida"][1].dump();
    const std::string emitted = waiting["data"]["nfeRecebida"][1]["data_emissao"].get<std::string>();
    EXPECT_EQ(emitted.substr(0, 10), "2025-03-02");
    const std::string due = waiting["data"]["nfeRecebida"][1]["datavencimento"].get<std::string>();
    // N1 has instalments due 04-01 and 05-01, and the later one is reported.
    EXPECT_EQ(due.substr(0, 10), "2025-05-01");  // the latest instalment
    // The full N1 row in member order. nome_empresa is the name of the recipient's pessoa row. The
    // dates are taken from the reply itself, so only their first ten characters are pinned.
    EXPECT_EQ(n1, R"({"em_razaosocial":"FORN TESTE LTDA","nome_empresa":"Loja Destino",)"
                  R"("pessoa_destinatario_id":"JSUP-LOJA","vl_doc":15.5,"data_emissao":")" + emitted +
                  R"(","num_doc":"N1","obs":"ok","flagprocessado":"0","flagconciliacaopedido":"1",)"
                  R"("datavencimento":")" + due + R"(","ind_oper":"1","desc_nat_op":"VENDA"})");
    // N2 has no recipient and no instalment, so both derived members come back null instead of the
    // row being dropped.
    const json& n2 = waiting["data"]["nfeRecebida"][0];
    EXPECT_TRUE(n2["nome_empresa"].is_null());
    EXPECT_TRUE(n2["datavencimento"].is_null());

    const json released = Reply("GetNFeLiberadaRecebimento");
    // N3's occurrence is unfinished and live, and N4's has null flags, which count as unfinished
    // and not deleted.
    EXPECT_EQ(Column(released, "nfeRecebidaAut", "num_doc"), (Ids{"N3", "N4"}));

    // Both lists answer kNothing for a supplier without notes.
    for (const char* route : {"GetNFeNaoLiberadaRecebimento", "GetNFeLiberadaRecebimento"}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(Call(route, "JSUP-DS2").body, kNothing);
    }
}

// Only the latest scheduled visit of the supplier is returned: A2 (03-20) over A1. A3 without a
// date and the other supplier's A4 do not count.
TEST_F(JobsSupplierTest, TheLastScheduledVisit) {
    const json visit = Reply("visitadia");
    ASSERT_EQ(visit["data"]["diavisita"].size(), 1u) << visit.dump();
    // The row carries a single member, the date.
    EXPECT_EQ(visit["data"]["diavisita"][0].size(), 1u);
    // The first 19 characters cover date and time to the second, with a "T" between them.
    EXPECT_EQ(visit["data"]["diavisita"][0]["dataagendamento"].get<std::string>().substr(0, 19),
              "2025-03-20T15:30:00");
    EXPECT_EQ(Call("visitadia", "JSUP-DS2").body, kNothing);
}

// Each route's query is broken by renaming a table it reads. The route must answer 500, write one
// log line, and work again once the table is back.
TEST_F(JobsSupplierTest, AFailingQueryAnswers500AndTheNextRequestWorks) {
    const struct {
        const char* route;
        const char* table;
    } cases[] = {
        {"visitadia", "atendimento"},
        {"getrmaestoqueitem", "estruturacustoproduto"},
        {"getrmaestoquevalortotal", "estruturacustoproduto"},
        {"getTopFiveProdForn", "movimentosaidaproduto"},
        {"getDownFiveProdForn", "movimentosaidaproduto"},
        {"getTituloReceber", "titulo"},
        {"getTituloPagar", "titulopagar"},
        {"GetNFeNaoLiberadaRecebimento", "documentonferecebidofatura"},
        {"GetNFeLiberadaRecebimento", "documentonferecebidofatura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        const std::string table = c.table;
        // The log length before the call lets the test check that exactly one line is added.
        const size_t lines = env->LogLines().size();
        // The "jsup_fora_" name keeps the table out of the way until the next statement renames it
        // back.
        Sql("rename table " + table + " to jsup_fora_" + table);
        const HttpAnswer answer = Call(c.route, "JSUP-DS");
        // The table is renamed back before any check, so a failed expectation does not leave it
        // missing for later cases or tests.
        Sql("rename table jsup_fora_" + table + " to " + table);
        EXPECT_EQ(answer.status, 500);
        // The error body must name the missing table, which ties the 500 to this rename.
        EXPECT_NE(answer.body.find(table), std::string::npos) << answer.body;
        EXPECT_EQ(env->LogLines().size(), lines + 1);
        // A second call on the same session shows the failure left no lasting state.
        const HttpAnswer again = Call(c.route, "JSUP-DS");
        EXPECT_EQ(again.status, 200);
        EXPECT_EQ(again.body.rfind("{\"success\":", 0), 0u) << again.body;
    }
}

}  // namespace
}  // namespace zelto::test
