// The sales screens through real HTTP: the largest sale of each company this
// month and the daily sales chart.
#include <string>
#include <vector>

#include "tests/services/jobs/results_test_support.h"

namespace zelto::test {
namespace {

TEST_F(JobsResultsTest, LargestSalesNameTheLargestSaleItself) {
    AddGoal("JR-M1", "JR-E1", kToday, "100");
    AddGoal("JR-M2", "JR-E2", kToday, "100");
    // The first company's largest sale is 5000.00, sold by Beto through the
    // manager's login at 09:15 on the first day; a later, smaller sale by
    // Ana comes first in the table. A cancelled sale, a return and last
    // month's sale are larger and do not count.
    AddSale({.id = "JR-S1", .valor = "1200", .vendedor = "JR-PANA", .usuario = "JR-U-VEN", .numero = "JR-9002"});
    AddSale({.id = "JR-S2", .valor = "5000", .day = kFirstDay, .vendedor = "JR-PBETO", .usuario = "JR-U-GER",
             .numero = "JR-9001",
             .registered = "ADDDATE(LAST_DAY(CURDATE() - INTERVAL 1 MONTH), 1) + INTERVAL 555 MINUTE"});
    AddSale({.id = "JR-S3", .valor = "9000", .cancelado = "1"});
    AddSale({.id = "JR-S4", .valor = "8000", .natureza = "JR-NAT-D"});
    AddSale({.id = "JR-S5", .valor = "7000", .day = kPreviousMonth});
    // The second company sold 3000.00 twice: the sale recorded first leads.
    AddSale({.id = "JR-S6", .empresa = "JR-E2", .valor = "3000", .numero = "JR-8002",
             .registered = "CURDATE() + INTERVAL 10 HOUR"});
    AddSale({.id = "JR-S7", .empresa = "JR-E2", .valor = "3000", .numero = "JR-8001",
             .registered = "CURDATE() + INTERVAL 9 HOUR"});
    // A company without goals sells more, and is not ranked.
    AddSale({.id = "JR-S8", .empresa = "JR-E9", .valor = "9999"});

    const json reply = CallJson("getmaxvendaoperador", "JR-TOK-VEN");
    ASSERT_EQ(reply["success"], 1);
    const json& rows = reply["data"]["rankmaxvenda"];
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), 3u);
    const std::string first_day = Scalar("select date_format(" + std::string(kFirstDay) + ", '%Y-%m-%d')");
    const std::string today = Scalar("select date_format(curdate(), '%Y-%m-%d')");
    EXPECT_EQ(rows[0].dump(), json::parse(R"({"empresa_id":"JR-E1","codigo_empresa":"JR01",
        "nome_empresa":"JR Loja Norte","nome_vendedor":"JR Beto Lima","valor_venda":5000,"numeromovimento":"JR-9001",
        "data":")" + first_day + R"(T00:00:00.000","hora":"1899-12-30T09:15:00.000","nome_usuario":"jrgerente",
        "imagem_id":"IMG-JRA"})").dump());
    EXPECT_EQ(rows[1].dump(), json::parse(R"({"empresa_id":"JR-E2","codigo_empresa":"JR02",
        "nome_empresa":"JR Loja Sul","nome_vendedor":"JR Beto Lima","valor_venda":3000,"numeromovimento":"JR-8001",
        "data":")" + today + R"(T00:00:00.000","hora":"1899-12-30T09:00:00.000","nome_usuario":"jrvendedor",
        "imagem_id":"semimagem"})").dump());
    for (const json& row : rows) EXPECT_NE(row["empresa_id"], "JR-E9");
}

TEST_F(JobsResultsTest, DailySalesChartHoldsTheValidSalesOfTheUsersCompany) {
    // First day: 25000.00 + 20000.00 = 4.5 ten-thousands, shown as 5; last
    // day 14999.00, shown as 1. Cancelled, deleted, returns, last month's and
    // the other company's sales stay out.
    AddSale({.id = "JR-S1", .valor = "25000", .day = kFirstDay});
    AddSale({.id = "JR-S2", .valor = "20000", .day = kFirstDay});
    AddSale({.id = "JR-S3", .valor = "14999", .day = kLastDay});
    AddSale({.id = "JR-S4", .valor = "100000", .day = kFirstDay, .cancelado = "1"});
    AddSale({.id = "JR-S5", .valor = "100000", .day = kFirstDay, .excluido = "1"});
    AddSale({.id = "JR-S6", .valor = "50000", .day = kLastDay, .natureza = "JR-NAT-D"});
    AddSale({.id = "JR-S7", .valor = "90000", .day = kPreviousMonth});
    AddSale({.id = "JR-S8", .empresa = "JR-E2", .valor = "70000", .day = kFirstDay});
    const std::string last = std::to_string(DaysInMonth());

    EXPECT_EQ(Call("GetVendaVendaDiaDia", "JR-TOK-GER").body, "\"[[1,5],[" + last + ",1]]\"");
    // The seller may not see figures; the deleted manager is nobody.
    EXPECT_EQ(Call("GetVendaVendaDiaDia", "JR-TOK-VEN").body, "\"[]\"");
    EXPECT_EQ(Call("GetVendaVendaDiaDia", "JR-TOK-DEL").body, "\"[]\"");
    // The second company's manager sees only its day.
    EXPECT_EQ(Call("GetVendaVendaDiaDia", "JR-TOK-SUL").body, "\"[[1,7]]\"");
}

}  // namespace
}  // namespace zelto::test
