// The results screens through real HTTP: which tokens open which screen,
// the goal champion of the previous month, the product mix and the cash bag.
#include <string>
#include <vector>

#include "tests/services/jobs/results_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

constexpr const char* kExpired = "{\"success\":-1,\"message\":\"Sess\\u00e3o expirada.\"}";

// How a screen treats tokens: checked (the expired reply), privileged users
// only (the screen's own refusal), or open to any token.
enum class Rule { kChecked, kPrivileged, kOpen };

struct Screen {
    const char* route;
    const char* extra;
    Rule rule;
    const char* refusal;  // kPrivileged
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"getcampeaometavenda", "&empresa_id=JR-E1", Rule::kChecked, nullptr},
        {"produto/getdesempenhomixmroduto", "", Rule::kChecked, nullptr},
        {"financeiro/consultamalotecaixa", "&numerolacre=JR-LACRE", Rule::kChecked, nullptr},
        {"getmaxvendaoperador", "", Rule::kChecked, nullptr},
        {"GetVendaVendaDiaDia", "", Rule::kPrivileged, "\"[]\""},
        {"GetDesempenhoMetaLoja", "", Rule::kChecked, nullptr},
        {"GetDesempenhoVenda6Mes", "", Rule::kChecked, nullptr},
        {"GetMetaLojas", "", Rule::kOpen, nullptr},
        {"GetMetaSemanaLoja", "", Rule::kOpen, nullptr},
        {"GetFaltaColaboradorMesEmpresas", "", Rule::kOpen, nullptr},
        {"GetStatusAberturaEmpresas", "", Rule::kOpen, nullptr},
        {"GetStatusCaixaDia", "", Rule::kPrivileged, "{\"success\":0}"},
        {"GetFaltaTopFiveColaboradores", "", Rule::kOpen, nullptr},
    };
    return screens;
}

TEST_F(JobsResultsTest, EachScreenAppliesItsTokenRule) {
    // Something for every screen to show: a goal, a sale, an absence and an
    // open register of the first company today.
    AddGoal("JR-M1", "JR-E1", kToday, "100");
    AddSale({.id = "JR-S1", .valor = "50000"});
    Sql("insert into ocorrenciacolaborador (ocorrenciacolaborador_id, empresa_id, pessoa_id, flagfinalidade,"
        " dataeventoinicio, flagexcluido) values ('JR-O1', 'JR-E1', 'JR-PANA', '8', curdate(), '0')");
    Sql("insert into aberturacaixa (aberturacaixa_id, empresa_id, usuario_id, datahora) values"
        " ('JR-A1', 'JR-E1', 'JR-U-VEN', curdate() + interval 7 hour)");
    Sql("insert into movimentocaixa (movimentocaixa_id, aberturacaixa_id, condicaopagamento_id, flagtipo, valor,"
        " flagcancelado, flagexcluido) values ('JR-MC1', 'JR-A1', 'CP1-DIN', 'C', 100, '0', '0')");

    // Tokens that open nothing: unknown, empty, of a deleted user, of a user
    // that does not exist; and a deleted privileged user of the company.
    std::vector<std::string> refused;
    for (const RefusedToken& token : TokensOfNoValidUser()) refused.push_back(token.token);
    refused.push_back("JR-TOK-DEL");

    for (const Screen& screen : Screens()) {
        for (const std::string& token : refused) {
            SCOPED_TRACE(std::string(screen.route) + " with '" + token + "'");
            const HttpAnswer answer = Call(screen.route, token, screen.extra);
            EXPECT_EQ(answer.status, 200);
            switch (screen.rule) {
                case Rule::kChecked: EXPECT_EQ(answer.body, kExpired); break;
                case Rule::kPrivileged: EXPECT_EQ(answer.body, screen.refusal); break;
                case Rule::kOpen: EXPECT_EQ(answer.body.rfind("{\"success\":1,", 0), 0u) << answer.body; break;
            }
        }
        // A seller's token opens the checked screens, but not the figures of
        // privileged users; the manager's token (of any age) opens all.
        SCOPED_TRACE(screen.route);
        const HttpAnswer seller = Call(screen.route, "JR-TOK-VEN", screen.extra);
        const HttpAnswer manager = Call(screen.route, "JR-TOK-GER", screen.extra);
        EXPECT_EQ(seller.status, 200);
        EXPECT_EQ(manager.status, 200);
        EXPECT_NE(manager.body, kExpired);
        EXPECT_NE(seller.body, kExpired);
        if (screen.rule == Rule::kPrivileged) {
            EXPECT_EQ(seller.body, screen.refusal);
            EXPECT_NE(manager.body, screen.refusal);
        }
    }
}

TEST_F(JobsResultsTest, GoalChampionIsTheCompanyThatBeatItsGoalByTheMostLastMonth) {
    // Last month the first company realised 1600.00 less 100.00 of returns
    // against 1000.00: 50 % above, ahead of the second (20 %) and of the
    // demo's companies (10 % at most). This month's 5000 % counts for nothing.
    AddGoal("JR-M1", "JR-E1", kPreviousMonth, "1000", "1600", "100");
    AddGoal("JR-M2", "JR-E2", kPreviousMonth, "1000", "1200", "0");
    AddGoal("JR-M3", "JR-E2", kToday, "100", "5100", "0");

    const HttpAnswer answer = Call("getcampeaometavenda", "JR-TOK-VEN", "&empresa_id=JR-E2");
    const json month = json(MonthName(1));
    // Staff of the champion that are neither dismissed nor deleted, by name.
    EXPECT_EQ(answer.body,
              "{\"campeametamesanterior\":{\"empresa\":[{\"data\":{\"array\":[{\"crescimento\":50,"
              "\"nome_empresa\":\"JR Loja Norte\",\"cofigo_empresa\":\"JR01\",\"nome_gerente\":\"Gerente Norte\","
              "\"empresa_id\":\"JR-E1\",\"imagem_id\":\"IMG-JRN\",\"nome_mes\":" +
                  month.dump(-1, ' ', true) +
                  "}]}}],\"colaboradores\":[{\"data\":{\"array\":[{\"nome\":\"JR Ana Souza\",\"imagem_id\":"
                  "\"IMG-JRA\"},{\"nome\":\"JR Beto Lima\",\"imagem_id\":\"semimagem\"}]}}]},"
                  "\"success\":1,\"message\":\"Dados encontrados.\"}");
}

TEST_F(JobsResultsTest, GoalChampionWithoutGoalsLastMonthIsNotFound) {
    // The demo's goals of the previous month are set aside for this test.
    const std::string last_month = "data >= " + std::string(kPreviousMonth) +
                                   " - interval (day(" + kPreviousMonth + ") - 1) day and data <= " + kPreviousMonth;
    Sql("create table jr_kept_goals as select * from metavenda where " + last_month);
    Sql("delete from metavenda where " + last_month);
    const HttpAnswer answer = Call("getcampeaometavenda", "JR-TOK-VEN");
    Sql("insert into metavenda select * from jr_kept_goals");
    Sql("drop table jr_kept_goals");

    EXPECT_EQ(answer.body,
              "{\"campeametamesanterior\":{\"empresa\":[{}],\"colaboradores\":[{}]},"
              "\"success\":0,\"message\":\"Dados n\\u00e3o encontrados.\"}");
}

TEST_F(JobsResultsTest, ProductMixCountsDistinctGoodsSoldByCompaniesWithGoals) {
    const auto figures = [] {
        const json reply = CallJson("produto/getdesempenhomixmroduto", "JR-TOK-VEN");
        EXPECT_EQ(reply["success"], 1);
        EXPECT_EQ(reply["message"], "Dados encontrados.");
        return std::pair(reply["mix"]["itens"][0]["data"]["array"][0],
                         reply["mix"]["ticketmedio"][0]["data"]["array"][0]);
    };
    const auto [mix_before, items_before] = figures();

    // Four products (one a service), one deleted.
    Sql("insert into produto (produto_id, codigo, nome, flagservico, flagexcluido) values"
        " ('JR-PR1', 'JR1', 'JR Um', '0', '0'), ('JR-PR2', 'JR2', 'JR Dois', null, null),"
        " ('JR-PR3', 'JR3', 'JR Servico', '1', '0'), ('JR-PR4', 'JR4', 'JR Quatro', '0', '0'),"
        " ('JR-PR5', 'JR5', 'JR Velho', '0', '1')");
    AddGoal("JR-M1", "JR-E1", kToday, "100");
    // A sale of the goal company: goods 1 (twice) and 2, the service, and a
    // cancelled line of 4. A cancelled sale, a deleted one, a return and last
    // month's sale, each of product 4, count nowhere. A sale of a company
    // without goals (its operation kind not set) counts in items per sale
    // only.
    AddSale({.id = "JR-S1", .valor = "10"});
    AddSale({.id = "JR-S2", .valor = "10", .cancelado = "1"});
    AddSale({.id = "JR-S3", .valor = "10", .excluido = "1"});
    AddSale({.id = "JR-S4", .valor = "10", .natureza = "JR-NAT-D", .tipooperacao = "3"});
    AddSale({.id = "JR-S5", .valor = "10", .day = kPreviousMonth});
    AddSale({.id = "JR-S6", .empresa = "JR-E9", .valor = "10", .tipooperacao = nullptr});
    Sql("insert into movimentosaidaproduto (movimentosaidaproduto_id, movimentosaida_id, produto_id, flagcancelado)"
        " values ('JR-L1', 'JR-S1', 'JR-PR1', '0'), ('JR-L2', 'JR-S1', 'JR-PR1', null),"
        " ('JR-L3', 'JR-S1', 'JR-PR2', '0'), ('JR-L4', 'JR-S1', 'JR-PR3', '0'), ('JR-L5', 'JR-S1', 'JR-PR4', '1'),"
        " ('JR-L6', 'JR-S2', 'JR-PR4', '0'),"
        " ('JR-L7', 'JR-S3', 'JR-PR4', '0'), ('JR-L8', 'JR-S4', 'JR-PR4', '0'), ('JR-L9', 'JR-S5', 'JR-PR4', '0'),"
        " ('JR-L10', 'JR-S6', 'JR-PR4', '0')");
    const auto [mix, items] = figures();

    EXPECT_EQ(mix["mix_vendido"].get<int>(), mix_before["mix_vendido"].get<int>() + 2);
    EXPECT_EQ(mix["mix_total"].get<int>(), mix_before["mix_total"].get<int>() + 4);
    const double share = mix["mix_vendido"].get<double>() * 100 / mix["mix_total"].get<double>();
    EXPECT_DOUBLE_EQ(mix["part"].get<double>(), std::floor(share * 100 + 0.5) / 100);
    EXPECT_EQ(items["qtd_produto_venda"].get<int>(), items_before["qtd_produto_venda"].get<int>() + 5);
    EXPECT_EQ(items["qtd_venda"].get<int>(), items_before["qtd_venda"].get<int>() + 2);
    const double per_sale = items["qtd_produto_venda"].get<double>() / items["qtd_venda"].get<double>();
    EXPECT_DOUBLE_EQ(items["media_qtd_itens"].get<double>(), std::floor(per_sale * 10000 + 0.5) / 10000);
}

TEST_F(JobsResultsTest, CashBagSumsTheClosingsOfItsSeal) {
    // Register 001 opened by the seller at 07:00 and closed by the manager;
    // register 002 opened by the director at 06:00 and closed by the seller.
    // The manager carried the bag. Another seal's closing stays out.
    Sql("insert into aberturacaixa (aberturacaixa_id, empresa_id, usuario_id, datahora) values"
        " ('JR-A1', 'JR-E1', 'JR-U-VEN', curdate() + interval 7 hour),"
        " ('JR-A2', 'JR-E1', 'JR-U-DIR', curdate() + interval 6 hour),"
        " ('JR-A3', 'JR-E1', 'JR-U-DIR', curdate() + interval 5 hour)");
    Sql("insert into fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id, usuario_id,"
        " malote_usuario_id, numerolacre, numerocaixa, datahora, saldo, vendabruta, vendaliquida, vendacancelada,"
        " sangria) values"
        " ('JR-F1', 'JR-A1', 'JR-E1', 'JR-U-GER', 'JR-U-GER', 'JR-LACRE', '001', curdate() + interval 15 hour,"
        "  300, 350, 330, 20, 50),"
        " ('JR-F2', 'JR-A2', 'JR-E1', 'JR-U-VEN', 'JR-U-GER', 'JR-LACRE', '002', curdate() + interval 16 hour,"
        "  200.5, 220, 210, 10, 0),"
        " ('JR-F3', 'JR-A3', 'JR-E1', 'JR-U-VEN', 'JR-U-GER', 'JR-OUTRO', '003', curdate() + interval 17 hour,"
        "  1, 1, 1, 1, 1)");
    const std::string day = Scalar("select date_format(curdate(), '%Y-%m-%dT')");

    EXPECT_EQ(Call("financeiro/consultamalotecaixa", "JR-TOK-VEN", "&numerolacre=JR-LACRE").body,
              "{\"malotecaixa\":{\"malote\":[{\"data\":{\"data\":[{\"nome_empresa\":\"JR Loja Norte\","
              "\"nome_usuariomalote\":\"JR Gerente\",\"numerolacre\":\"JR-LACRE\",\"imagem_id\":\"IMG-JRA\","
              "\"datahora_fechamento\":\"" + day + "16:00:00.000\",\"saldo\":500.5,\"vendabruta\":570,"
              "\"vendaliquida\":540,\"cancelamentos\":30,\"sangrias\":50,\"qtde_caixa\":2}]}}],"
              "\"caixas\":[{\"data\":{\"data\":["
              "{\"nome_empresa\":\"JR Loja Norte\",\"datahora_abertura\":\"" + day + "06:00:00.000\","
              "\"datahora_fechamento\":\"" + day + "16:00:00.000\",\"imagem_id\":\"semimagem\","
              "\"numerocaixa\":\"002\",\"nome_usuariocaixa\":\"JR Diretor\","
              "\"nome_usuariocaixafechamento\":\"JR Vendedor\",\"saldo\":200.5,\"nome_usuariomalote\":\"JR Gerente\"},"
              "{\"nome_empresa\":\"JR Loja Norte\",\"datahora_abertura\":\"" + day + "07:00:00.000\","
              "\"datahora_fechamento\":\"" + day + "15:00:00.000\",\"imagem_id\":\"IMG-JRA\","
              "\"numerocaixa\":\"001\",\"nome_usuariocaixa\":\"JR Vendedor\","
              "\"nome_usuariocaixafechamento\":\"JR Gerente\",\"saldo\":300,\"nome_usuariomalote\":\"JR Gerente\"}"
              "]}}]},\"success\":1,\"message\":\"Etiqueta de malote encontrada.\"}");
}

TEST_F(JobsResultsTest, CashBagOfAnUnknownOrEmptySeal) {
    // No closing carries the seal: one row of nothing counted, no registers.
    const json reply = CallJson("financeiro/consultamalotecaixa", "JR-TOK-VEN", "&numerolacre=JR-NENHUM");
    const json& bag = reply["malotecaixa"]["malote"][0]["data"]["data"];
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0]["qtde_caixa"], 0);
    for (const char* member : {"nome_empresa", "numerolacre", "datahora_fechamento", "saldo", "sangrias"})
        EXPECT_TRUE(bag[0][member].is_null()) << member;
    EXPECT_EQ(reply["malotecaixa"]["caixas"], json::parse("[{}]"));
    EXPECT_EQ(reply["success"], 0);
    EXPECT_EQ(reply["message"], "Etiqueta de malote não encontrada.");

    const HttpAnswer empty = Call("financeiro/consultamalotecaixa", "JR-TOK-VEN", "&numerolacre=");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
}

}  // namespace
}  // namespace zelto::test
