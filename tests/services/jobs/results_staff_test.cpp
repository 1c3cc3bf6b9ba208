// The staff and register screens through real HTTP: absences per company and
// per person this month, today's opening times with their colours, and the
// registers open now with how full they are.
#include <string>
#include <vector>

#include "tests/services/jobs/results_test_support.h"

namespace zelto::test {
namespace {

TEST_F(JobsResultsTest, AbsencesOfTheMonthPerCompanyAndPerPerson) {
    // Ana (first company) was absent three times this month; a deleted
    // absence, another kind of event and last month's absence do not count.
    // Fabio's company is deleted; the fourth company has no staff. Ten
    // people of no company were absent once.
    std::vector<std::string> events = {
        "'JR-O1', 'JR-E1', 'JR-PANA', '8', " + std::string(kFirstDay) + ", '0'",
        "'JR-O2', 'JR-E1', 'JR-PANA', '8', " + std::string(kToday) + ", null",
        "'JR-O3', 'JR-E1', 'JR-PANA', '8', " + std::string(kLastDay) + ", '0'",
        "'JR-O4', 'JR-E1', 'JR-PANA', '8', " + std::string(kToday) + ", '1'",
        "'JR-O5', 'JR-E1', 'JR-PANA', '5', " + std::string(kToday) + ", '0'",
        "'JR-O6', 'JR-E1', 'JR-PANA', '8', " + std::string(kPreviousMonth) + ", '0'",
        "'JR-O7', 'JR-E3', 'JR-PFABIO', '8', " + std::string(kToday) + ", '0'",
        "'JR-O8', 'JR-E4', 'JR-PNINGUEM', '8', " + std::string(kToday) + ", '0'"};
    for (int i = 1; i <= 10; ++i)
        events.push_back("'JR-OX" + std::to_string(i) + "', 'JR-E9', 'JR-PX" + std::to_string(i) + "', '8', " +
                         kToday + ", '0'");
    AddEvents(events);

    const json companies = CallJson("GetFaltaColaboradorMesEmpresas", "");
    EXPECT_EQ(companies["success"], 1);
    const std::vector<json> own = OwnRows(companies, "faltacolaborador", "codigo");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0], json::parse(R"({"codigo":"JR01","empresa":"JR Loja Norte","faltas":3,"color":"red"})"));

    // Ten people at most, those with most absences first.
    const json people = CallJson("GetFaltaTopFiveColaboradores", "");
    const json& rows = people["data"]["rankingfaltacolaborador"];
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], json::parse(R"({"qtd":3,"nome_colaborador":"Aninha","nome_empresa":"JR Loja Norte",
        "nome_responsavel":"Gerente Norte","imagem_id":"IMG-JRA"})"));
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i]["qtd"], rows[i - 1]["qtd"]);
}

TEST_F(JobsResultsTest, OpeningStatusColoursEachCompanyByItsFirstOpeningToday) {
    for (const char* empresa : {"JR-E1", "JR-E2", "JR-E3", "JR-E4", "JR-E5", "JR-E6"})
        AddGoal(std::string("JR-M") + empresa, empresa, kToday, "100");
    // Openings at 07:30 (and later at 09:00; yesterday's earlier one is not
    // today's), 08:05, 08:30, none, 08:00:30; the sixth company's person is
    // deleted. The first company closed registers at 17:00 and 18:00.
    Sql("insert into aberturacaixa (aberturacaixa_id, empresa_id, usuario_id, datahora) values"
        " ('JR-A1', 'JR-E1', 'JR-U-VEN', curdate() + interval 450 minute),"
        " ('JR-A2', 'JR-E1', 'JR-U-VEN', curdate() + interval 9 hour),"
        " ('JR-A3', 'JR-E1', 'JR-U-VEN', curdate() - interval 18 hour),"
        " ('JR-A4', 'JR-E2', 'JR-U-VEN', curdate() + interval 485 minute),"
        " ('JR-A5', 'JR-E3', 'JR-U-VEN', curdate() + interval 510 minute),"
        " ('JR-A6', 'JR-E5', 'JR-U-VEN', curdate() + interval 28830 second),"
        " ('JR-A7', 'JR-E6', 'JR-U-VEN', curdate() + interval 7 hour)");
    Sql("insert into fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id, datahora) values"
        " ('JR-F1', 'JR-A1', 'JR-E1', curdate() + interval 17 hour),"
        " ('JR-F2', 'JR-A2', 'JR-E1', curdate() + interval 18 hour)");

    const json reply = CallJson("GetStatusAberturaEmpresas", "");
    EXPECT_EQ(reply["success"], 1);
    const auto row = [](const char* id, const char* codigo, const char* nome, const char* opened, const char* closed,
                        const json& open_shop, const json& close_shop, const json& card, const char* avatar,
                        const char* font) {
        return json{{"empresa_id", id},         {"empresa_codigo", codigo},     {"empresa_nome", nome},
                    {"loja_aberturacaixa", opened}, {"loja_fechamentocaixa", closed}, {"open_shop", open_shop},
                    {"close_shop", close_shop}, {"card", card},                 {"avatar", avatar},
                    {"font_avatar", font}};
    };
    const std::vector<json> expected = {
        row("JR-E1", "JR01", "JR Loja Norte", "07:30:00", "18:00:00", "07:30", "18:00", "bgm-white", "bgm-green",
            "bgm-white"),
        row("JR-E2", "JR02", "JR Loja Sul", "08:05:00", "", "08:05", nullptr, "bgm-amber", "bgm-white", "bgm-black"),
        row("JR-E3", "JR03", "JR Loja Leste", "08:30:00", "", "08:30", nullptr, "bgm-pink", "bgm-white", "bgm-black"),
        row("JR-E4", "JR04", "JR Loja Oeste", "", "", nullptr, nullptr, "bgm-gray", "bgm-green", "bgm-white"),
        row("JR-E5", "JR05", "JR Loja Centro", "08:00:30", "", "08:00", nullptr, nullptr, "bgm-white", "bgm-black"),
    };
    EXPECT_EQ(OwnRows(reply, "statusempresa", "empresa_codigo"), expected);
}

TEST_F(JobsResultsTest, DayCashStatusBandsEachOpenRegisterByHowFullItIs) {
    AddGoal("JR-M1", "JR-E1", kToday, "100");
    Sql("insert into condicaopagamento (condicaopagamento_id, codigo, nome, tipopagamento, flagtef) values"
        " ('JR-CP-TEF', 'J1', 'JR DINHEIRO TEF', 1, '1')");
    // Registers of the first company (maximum 1000.00) opened today and still
    // open, at 95, 80, 70 and 50 per cent; one closed, one opened yesterday,
    // one of a company without goals.
    Sql("insert into aberturacaixa (aberturacaixa_id, empresa_id, usuario_id, datahora) values"
        " ('JR-A95', 'JR-E1', 'JR-U-GER', curdate() + interval 370 minute),"
        " ('JR-A80', 'JR-E1', 'JR-U-VEN', curdate() + interval 380 minute),"
        " ('JR-A70', 'JR-E1', 'JR-U-DIR', curdate() + interval 390 minute),"
        " ('JR-A50', 'JR-E1', 'JR-U-VEN', curdate() + interval 400 minute),"
        " ('JR-AC', 'JR-E1', 'JR-U-VEN', curdate() + interval 6 hour),"
        " ('JR-AY', 'JR-E1', 'JR-U-VEN', curdate() - interval 6 hour),"
        " ('JR-AN', 'JR-E9', 'JR-U-VEN', curdate() + interval 6 hour)");
    Sql("insert into fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id, datahora) values"
        " ('JR-FC', 'JR-AC', 'JR-E1', curdate() + interval 7 hour)");
    // The 95 % register also took a card payment, and a cancelled and a
    // deleted cash movement, none of which is cash in it.
    Sql("insert into movimentocaixa (movimentocaixa_id, aberturacaixa_id, condicaopagamento_id, flagtipo, valor,"
        " flagcancelado, flagexcluido) values"
        " ('JR-MC1', 'JR-A95', 'CP1-DIN', 'C', 1000, '0', '0'), ('JR-MC2', 'JR-A95', 'CP1-DIN', 'D', 50, null, null),"
        " ('JR-MC3', 'JR-A95', 'CP2-CRE', 'C', 300, '0', '0'), ('JR-MC4', 'JR-A95', 'CP1-DIN', 'C', 5000, '1', '0'),"
        " ('JR-MC5', 'JR-A95', 'CP1-DIN', 'C', 5000, '0', '1'), ('JR-MC6', 'JR-A80', 'CP1-DIN', 'C', 800, '0', '0'),"
        " ('JR-MC7', 'JR-A70', 'CP1-DIN', 'C', 700, '0', '0'), ('JR-MC8', 'JR-A50', 'JR-CP-TEF', 'C', 500, '0', '0'),"
        " ('JR-MC9', 'JR-AC', 'CP1-DIN', 'C', 100, '0', '0'), ('JR-MC10', 'JR-AY', 'CP1-DIN', 'C', 100, '0', '0'),"
        " ('JR-MC11', 'JR-AN', 'CP1-DIN', 'C', 100, '0', '0')");

    const json reply = CallJson("GetStatusCaixaDia", "JR-TOK-GER");
    EXPECT_EQ(reply["success"], 1);
    const auto row = [](const char* id, const char* operador, const char* condicao, const char* imagem,
                        const char* hora, const char* extratc, int saldo, int informado, const json& bar) {
        return json{{"aberturacaixa_id", id}, {"operador", operador},   {"nome", condicao},
                    {"tipopagamento", 1},     {"nome_empresa", "JR Loja Norte"},
                    {"nome_usuario", operador}, {"imagem_id", imagem}, {"hora", hora},
                    {"pdv_valormaximocaixa", 1000}, {"extratc", extratc}, {"saldo", saldo},
                    {"valorinformado", informado},  {"status_bar", bar},  {"status_next_extract", saldo / 10}};
    };
    // Fullest first: 95 % is over the top band, 90 % or more asks for a
    // withdrawal; exactly 70 % falls in no band.
    const std::vector<json> expected = {
        row("JR-A95", "JR Gerente", "DINHEIRO", "IMG-JRA", "06:10", "true", 950, 0, "danger"),
        row("JR-A80", "JR Vendedor", "DINHEIRO", "semimagem", "06:20", "", 800, 0, "warning"),
        row("JR-A70", "JR Diretor", "DINHEIRO", "semimagem", "06:30", "", 700, 0, nullptr),
        row("JR-A50", "JR Vendedor", "JR DINHEIRO TEF", "semimagem", "06:40", "", 500, 500, "info"),
    };
    EXPECT_EQ(OwnRows(reply, "statuscaixadia", "aberturacaixa_id"), expected);
}

}  // namespace
}  // namespace zelto::test
