// The dashboard's dates and figures with fixed days: the period each name of
// the app stands for, and the builder's calendar figures (month, previous
// month across a new year, year without an upper bound, the projection of a
// leap February and of a 31-day month) and its history, on the service-wide
// connection of a demo-store copy.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/session/shared_connection.h"
#include "services/jobs/operations.h"
#include "services/jobs/dashboard_figures.h"
#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using jobs::DashboardPeriod;
using jobs::DashboardPeriodOf;
using jobs::TZeltoDashBoardMobile;

DateTime Day(int year, int month, int day, int hour = 0, int minute = 0) {
    return *DateTime::FromParts(year, month, day, hour, minute);
}

Money M(const char* text) { return *Money::Parse(text); }

TEST(JobsDashboardPeriodTest, EachNameOfTheAppGivesItsDays) {
    const struct {
        const char* periodo;
        DateTime today;
        DateTime start, end;
    } cases[] = {
        {"dia", Day(2024, 3, 13, 14, 30), Day(2024, 3, 13), Day(2024, 3, 13)},
        // Wednesday, Monday and Saturday of one week: Sunday 10 to Saturday 16.
        {"semana", Day(2024, 3, 13, 9), Day(2024, 3, 10), Day(2024, 3, 16)},
        {"semana", Day(2024, 3, 11), Day(2024, 3, 10), Day(2024, 3, 16)},
        {"semana", Day(2024, 3, 16, 23, 59), Day(2024, 3, 10), Day(2024, 3, 16)},
        // On a Sunday, the seven days that ended the day before.
        {"semana", Day(2024, 3, 17, 8), Day(2024, 3, 10), Day(2024, 3, 16)},
        {"semana", Day(2024, 1, 2), Day(2023, 12, 31), Day(2024, 1, 6)},
        {"mes", Day(2024, 2, 29, 12), Day(2024, 2, 1), Day(2024, 2, 29)},
        {"mes", Day(2023, 2, 10), Day(2023, 2, 1), Day(2023, 2, 28)},
        {"mes", Day(2024, 12, 31), Day(2024, 12, 1), Day(2024, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.periodo) + " on " + c.today.Format("yyyy-mm-dd hh:nn"));
        const std::optional<DashboardPeriod> period = DashboardPeriodOf(c.periodo, c.today);
        ASSERT_TRUE(period.has_value());
        EXPECT_EQ(period->start.Format("yyyy-mm-dd hh:nn:ss"), c.start.Format("yyyy-mm-dd hh:nn:ss"));
        EXPECT_EQ(period->end.Format("yyyy-mm-dd hh:nn:ss"), c.end.Format("yyyy-mm-dd hh:nn:ss"));
    }
    // Compared exactly: no other name, spelling or case is a period.
    for (const char* periodo : {"Dia", "MES", "Semana", "semana ", "", "ano"}) {
        SCOPED_TRACE(periodo);
        EXPECT_FALSE(DashboardPeriodOf(periodo, Day(2024, 3, 13)).has_value());
    }
}

class JobsDashboardBuilderTest : public JobsTest {
protected:
    static void SetUpTestSuite() {
        JobsTest::SetUpTestSuite();
        Sql("insert into pessoa (pessoa_id, codigo, nome, cnpj) values ('DASHB-P', 'DB1', 'Loja Dash B',"
            " '33444555000199')");
        Sql("insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, flagexcluido) values"
            " ('DASHB-E', 'DASHB-P', 'DB', 'LOJA DASH B', '0')");
        // Sales of one company around a new year and a leap February, and one
        // dated in the following year.
        Sql("insert into movimentosaida (movimentosaida_id, empresa_id, data, valordesconto, valortotal,"
            " flagtipooperacao, flagservico, flagentrega, flagcancelado, flagexcluido) values"
            " ('DASHB-1', 'DASHB-E', '2023-11-30', 0, 999, '1', '0', '0', '0', '0'),"
            " ('DASHB-2', 'DASHB-E', '2023-12-01', 0, 20, '1', '0', '0', '0', '0'),"
            " ('DASHB-3', 'DASHB-E', '2023-12-31', 0, 300, '1', '0', '0', '0', '0'),"
            " ('DASHB-4', 'DASHB-E', '2024-01-05', 0, 100, '1', '0', '0', '0', '0'),"
            " ('DASHB-5', 'DASHB-E', '2024-02-01', 0, 7, '1', '0', '0', '0', '0'),"
            " ('DASHB-6', 'DASHB-E', '2024-02-29', 0, 50, '1', '0', '0', '0', '0'),"
            " ('DASHB-7', 'DASHB-E', '2024-03-03', 0, 100, '1', '0', '0', '0', '0'),"
            " ('DASHB-8', 'DASHB-E', '2025-01-15', 0, 1000, '1', '0', '0', '0', '0')");
    }

    static void TearDownTestSuite() {
        Sql("delete from movimentosaida where movimentosaida_id like 'DASHB-%'");
        Sql("delete from empresa where empresa_id like 'DASHB-%'");
        Sql("delete from pessoa where pessoa_id like 'DASHB-%'");
    }
};

TEST_F(JobsDashboardBuilderTest, CalendarFiguresFollowTheDayTheDashboardIsBuiltOn) {
    const struct {
        DateTime today, start, end;
        const char* bruta;
        int quantidade;
        const char *ticket, *mes, *mes_anterior, *ano, *parte, *projecao;
        const char* titulo;
        const char* historico;
    } cases[] = {
        // A week across the new year; the previous month is last year's
        // December; the year counts February, March and the next year's
        // January too (no upper bound).
        // Projection: 100 / 10 x 31.
        {Day(2024, 1, 10), Day(2023, 12, 31), Day(2024, 1, 6), "400", 2, "200", "100", "320", "1257", "4", "310",
         "Loja Dash B- de 31/12/2023 até 06/01/2024",
         R"({"vendatotalmes":[{"nome_mes":"Dezembro-2023","valor":320},{"nome_mes":"Novembro-2023","valor":999}]})"},
        // A leap February: 57 / 10 x 29.
        {Day(2024, 2, 10), Day(2024, 2, 1), Day(2024, 2, 29), "57", 2, "28.5", "57", "100", "1257", "1", "165.3",
         "Loja Dash B- de 01/02/2024 até 29/02/2024",
         R"({"vendatotalmes":[{"nome_mes":"Janeiro-2024","valor":100},{"nome_mes":"Dezembro-2023","valor":320},)"
         R"({"nome_mes":"Novembro-2023","valor":999}]})"},
        // 100 / 3 is 33.3333 in money arithmetic, times 31.
        {Day(2024, 3, 3), Day(2024, 3, 3), Day(2024, 3, 3), "100", 1, "100", "100", "57", "1257", "1", "1033.3323",
         "Loja Dash B- de 03/03/2024 até 03/03/2024",
         R"({"vendatotalmes":[{"nome_mes":"Fevereiro-2024","valor":57},{"nome_mes":"Janeiro-2024","valor":100},)"
         R"({"nome_mes":"Dezembro-2023","valor":320},{"nome_mes":"Novembro-2023","valor":999}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.Format("yyyy-mm-dd"));
        SharedConnectionLease shared = GetSharedConnection();
        TZeltoDashBoardMobile dashboard(*shared, c.today.AddSeconds(3600 * 15));
        dashboard.DataIni = c.start;
        dashboard.DataFim = c.end;
        dashboard.Empresa_id = "DASHB-E";
        dashboard.Execute();
        const jobs::TResultadoDasboard& r = dashboard.Resultado();
        EXPECT_EQ(r.VendaBruta, M(c.bruta));
        EXPECT_EQ(r.QuantidadeVendas, c.quantidade);
        EXPECT_EQ(r.TicketMedio, M(c.ticket));
        EXPECT_EQ(r.VendaMes, M(c.mes));
        EXPECT_EQ(r.VendaMesAnt, M(c.mes_anterior));
        EXPECT_EQ(r.VendaAno, M(c.ano));
        EXPECT_EQ(r.PartVendaBruta, M(c.parte));
        EXPECT_EQ(r.ProjecaoVenda.ToString(), c.projecao);
        EXPECT_EQ(dashboard.Titulo(), c.titulo);
        EXPECT_EQ(dashboard.CNPJ(), "33444555000199");
        EXPECT_EQ(dashboard.GetJSONAno(), c.historico);
    }
}

TEST_F(JobsDashboardBuilderTest, AConnectionThatIsNotConnectedFailsInsteadOfReadingZeros) {
    Connection never_connected;
    TZeltoDashBoardMobile dashboard(never_connected, Day(2024, 3, 3));
    dashboard.Empresa_id = "DASHB-E";
    EXPECT_THROW(dashboard.Execute(), DatabaseError);
    EXPECT_THROW(dashboard.GetJSONAno(), DatabaseError);
}

}  // namespace
}  // namespace zelto::test
