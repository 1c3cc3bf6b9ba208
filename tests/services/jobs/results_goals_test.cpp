// The goal screens through real HTTP: this month's performance of the user's
// company, every company's goal, the six-month history and the weeks.
#include <string>
#include <vector>

#include "tests/services/jobs/results_test_support.h"

namespace zelto::test {
namespace {

// The month's figures come from MonthOfTwoCompanies: for this user's company, 800 sold, 40
// returned and a goal of 1000. That gives 76 % net and 5 % returns (40 of 800). The manager sees
// the money; the seller gets the same shares with every money member set to 0.
TEST_F(JobsResultsTest, StorePerformanceOfTheMonthHidesMoneyFromUsersWithoutPrivilege) {
    MonthOfTwoCompanies();
    // Projects the net 760 linearly over the whole month. For example, on day 10 of a 30-day month
    // it projects 2280, which is over 1000, so the badge is "success". On day 30 the projection
    // stays 760, so it is "danger".
    const bool ahead = 760.0 / DayOfMonth() * DaysInMonth() > 1000;
    const json shares = {{"percentural_indicador", 76},
                         {"percentural_devolucao", 5},
                         {"percentural_liq", 76},
                         {"percentual_projecao", Projected(76, 1)},
                         {"badge", ahead ? "success" : "danger"},
                         {"color", ahead ? "c-green" : "c-red"},
                         {"updown", ahead ? "" : "-down"}};
    json manager = shares;
    manager["projecaovalor"] = Projected(760, 0);
    manager["valorvenda"] = 800;
    manager["valortroca"] = 40;
    manager["valormeta"] = 1000;
    json seller = shares;
    // The seller's row is the shares plus the four money members, each forced to 0.
    for (const char* member : {"projecaovalor", "valorvenda", "valortroca", "valormeta"}) seller[member] = 0;

    // The two pairs are taken in turn; each token must get exactly one row equal to its expected
    // row.
    for (const auto& [token, row] : {std::pair{"JR-TOK-GER", manager}, std::pair{"JR-TOK-VEN", seller}}) {
        SCOPED_TRACE(token);
        const json reply = CallJson("GetDesempenhoMetaLoja", token);
        EXPECT_EQ(reply["success"], 1);
        ASSERT_EQ(reply["data"]["metames"].size(), 1u);
        EXPECT_EQ(reply["data"]["metames"][0], row);
    }
}

// Both companies with a goal this month are listed. JR01 has a goal of 1000, 800 sold and 40
// returned, which reaches 76 %. JR02 has a goal of 500 and 260 sold, which reaches 52 %. Every
// token sees the same rows, and only the privileged one gets a projected value.
TEST_F(JobsResultsTest, StoreGoalsListEveryCompanyWithAGoalThisMonth) {
    MonthOfTwoCompanies();
    struct Expected {
        const char* codigo;
        const char* nome;
        double meta, venda, troca, atingido;
    };
    const Expected companies[] = {{"JR01", "JR Loja Norte", 1000, 800, 40, 76},
                                  {"JR02", "JR Loja Sul", 500, 260, 0, 52}};
    // The projected value is for privileged users; any other token (a
    // deleted manager's included) gets 0.
    for (const char* token : {"JR-TOK-GER", "JR-TOK-VEN", "JR-TOK-DEL", "JR-NENHUM"}) {
        SCOPED_TRACE(token);
        // Only the active manager counts as privileged; a deleted manager's token does not.
        const bool privileged = std::string(token) == "JR-TOK-GER";
        const json reply = CallJson("GetMetaLojas", token);
        // The rows are compared by index below, so OwnRows must give JR01 before JR02.
        const std::vector<json> rows = OwnRows(reply, "metalojas", "codigo");
        ASSERT_EQ(rows.size(), 2u);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Expected& c = companies[i];
            // The net value is sales less returns: 800 - 40 = 760 for JR01.
            const double net = c.venda - c.troca;
            // Same linear projection as above. For JR02 on day 15 of 30, 260 / 15 * 30 = 520,
            // which is over 500, so the badge is "success". Here the colours are "green" and
            // "blue", not the c- names.
            const bool ahead = net / DayOfMonth() * DaysInMonth() > c.meta;
            const json row = {{"codigo", c.codigo},
                              {"nome", c.nome},
                              {"valormeta", c.meta},
                              {"valorvenda", c.venda},
                              {"valortroca", c.troca},
                              {"Atingido", c.atingido},
                              {"ProjecaoPercentual", Projected(c.atingido, 1)},
                              {"ProjecaoValor", privileged ? Projected(net, 0) : 0},
                              {"badge", ahead ? "success" : "danger"},
                              {"color", ahead ? "green" : "blue"}};
            EXPECT_EQ(rows[i], row);
        }
    }
}

TEST_F(JobsResultsTest, SixMonthHistoryGivesEachMonthsShareOfItsGoal) {
    // Five months ago 123.40 of 1000.00 (12 %); two months ago a goal of 0
    // (no share); last month 1000.00 less 100.00 of returned goods of
    // 1000.00 (90 %); this month 850.00 of 1000.00 (85 %). Three and four
    // months ago had no goal; six months ago lies outside.
    const std::string five_back = "ADDDATE(LAST_DAY(CURDATE() - INTERVAL 6 MONTH), 1)";
    const std::string two_back = "LAST_DAY(CURDATE() - INTERVAL 2 MONTH)";
    // The last day of six months ago sits just before the window, so JR-M5 and JR-S6 must be left
    // out.
    const std::string six_back = "LAST_DAY(CURDATE() - INTERVAL 6 MONTH)";
    AddGoal("JR-M1", "JR-E1", five_back, "1000");
    AddGoal("JR-M2", "JR-E1", two_back, "0");
    AddGoal("JR-M3", "JR-E1", kPreviousMonth, "1000");
    AddGoal("JR-M4", "JR-E1", kToday, "1000");
    AddGoal("JR-M5", "JR-E1", six_back, "1000");
    // The other company's goal and sale (JR-M6, JR-S7) must not mix into this company's history.
    AddGoal("JR-M6", "JR-E2", kToday, "1");
    AddSale({.id = "JR-S1", .valor = "123.4", .day = five_back.c_str()});
    AddSale({.id = "JR-S2", .valor = "500", .day = two_back.c_str()});
    AddSale({.id = "JR-S3", .valor = "1000", .day = kPreviousMonth});
    AddSale({.id = "JR-S4", .valor = "850"});
    // A cancelled copy of this month's 850; counting it would give 170 %.
    AddSale({.id = "JR-S5", .valor = "850", .cancelado = "1"});
    AddSale({.id = "JR-S6", .valor = "999", .day = six_back.c_str()});
    AddSale({.id = "JR-S7", .empresa = "JR-E2", .valor = "50"});
    // The 100 of returned goods on last month's sale brings 1000 down to 900, which is 90 %.
    AddPayment("JR-MP1", "JR-S3", "100", true);

    const std::string months =
        json::array({MonthName(5), MonthName(2), MonthName(1), MonthName(0)}).dump(-1, ' ', true);
    // The body is matched exactly, member order included. 123.40 of 1000.00 is 12.34 and shows as
    // 12. The goal of 0 gives null. Months with no goal at all are left out rather than sent as
    // null.
    const std::string expected =
        "{\"metas6mes\":{\"meses\":" + months + ",\"valores\":[12,null,90,85]},\"success\":1,"
        "\"message\":\"Resultados localizados.\"}";
    EXPECT_EQ(Call("GetDesempenhoVenda6Mes", "JR-TOK-GER").body, expected);
    // The share is shown to users without privilege too.
    EXPECT_EQ(Call("GetDesempenhoVenda6Mes", "JR-TOK-VEN").body, expected);
}

// The token's company has no goal rows in this test, so both arrays come back empty while success
// stays 1.
TEST_F(JobsResultsTest, SixMonthHistoryOfACompanyWithoutGoalsIsEmpty) {
    EXPECT_EQ(Call("GetDesempenhoVenda6Mes", "JR-TOK-SUL").body,
              "{\"metas6mes\":{\"meses\":[],\"valores\":[]},\"success\":1,\"message\":\"Resultados localizados.\"}");
}

// The expected week numbers are read from the database's own week() function, so the test holds
// whatever the calendar is. Only this company's goals and valid sales count.
TEST_F(JobsResultsTest, WeeksAreNumberedFromOneWithTheirSalesAgainstTheirGoal) {
    // The first week's goal is 600.00 with 300.00 sold (50 %); the last
    // week's 400.00 with 100.00 sold (25 %). The cancelled and the other
    // company's sales stay out.
    AddGoal("JR-M1", "JR-E1", kFirstDay, "600");
    AddGoal("JR-M2", "JR-E1", kLastDay, "400");
    AddGoal("JR-M3", "JR-E2", kFirstDay, "5000");
    AddSale({.id = "JR-S1", .valor = "300", .day = kFirstDay});
    AddSale({.id = "JR-S2", .valor = "100", .day = kLastDay});
    AddSale({.id = "JR-S3", .valor = "1000", .day = kFirstDay, .cancelado = "1"});
    AddSale({.id = "JR-S4", .empresa = "JR-E2", .valor = "2000", .day = kFirstDay});
    const int first_week = IntScalar("select week(" + std::string(kFirstDay) + ")");
    const int last_week = IntScalar("select week(" + std::string(kLastDay) + ")");

    // sequencia numbers the weeks 1, 2, ... in order, while semana is the calendar week number.
    const json reply = CallJson("GetMetaSemanaLoja", "JR-TOK-GER");
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(reply["data"]["metasemana"],
              json::parse("[{\"sequencia\":1,\"semana\":" + std::to_string(first_week) +
                          ",\"venda_total\":300,\"valor_meta\":600,\"part\":50},"
                          "{\"sequencia\":2,\"semana\":" + std::to_string(last_week) +
                          ",\"venda_total\":100,\"valor_meta\":400,\"part\":25}]"));

    // Without a company (a deleted user is nobody) the weeks hold every
    // company's goals.
    const json all = CallJson("GetMetaSemanaLoja", "JR-TOK-DEL");
    // Sums the goals of every returned week, checking along the way that sequencia counts up from
    // 1 with no gap.
    double goals = 0;
    int sequencia = 0;
    for (const json& week : all["data"]["metasemana"]) {
        EXPECT_EQ(week["sequencia"], ++sequencia);
        goals += week["valor_meta"].get<double>();
    }
    // The weekly goals must add up to every goal row of the month in the table, other companies'
    // included. For example, JR-M1, JR-M2 and JR-M3 alone give 600 + 400 + 5000 = 6000.
    EXPECT_DOUBLE_EQ(goals, std::stod(Scalar("select sum(valor) from metavenda where data >= " +
                                             std::string(kFirstDay) + " and data <= " + kLastDay)));
}

}  // namespace
}  // namespace zelto::test
