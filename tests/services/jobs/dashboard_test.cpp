// The home-screen dashboard ("dashhome") through real HTTP: who may see it,
// its title, the figures of one company and of all, the days each period
// covers, the thirteen-month history, and deleted documents counting nowhere.
// The demo's own sales, returns and register openings are set aside while
// these tests run, so every figure below is the sum of this file's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/session/shared_connection.h"
#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/refusals.h"
#include "tests/services/support/session_token_rows.h"
#include "util/datetime.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// Form encoding for every POST that Ask sends; the parameters travel in the request body, not in
// the URL.
constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded\r\n";
// Copied into dash_hold_ tables and emptied in SetUpTestSuite, then refilled from those copies in
// TearDownTestSuite. This is how every figure comes only from this file's rows. fechamentocaixa is
// not held back: only closings of DASH- openings are ever removed.
constexpr const char* kSetAside[] = {"movimentosaida", "movimentoentrada", "aberturacaixa"};

// Calendar steps written out here, apart from the service's own.
DateTime Today() { return DateTime::Now().DatePart(); }
// Adds whole days through the day count, so DateTime carries any change of month or year. For
// example, Plus(1 March 2024, -1) is 29 February 2024.
DateTime Plus(DateTime day, int days) { return DateTime(day.Days() + days); }
// Turns the month into one running index, year * 12 + month - 1, adds the shift and splits the
// index back into year and month. Example: March 2024 with shift -3 gives 24288 + 2 - 3 = 24287,
// which is year 24287 / 12 = 2023 and month 24287 % 12 + 1 = 12, so 1 December 2023.
DateTime MonthStart(DateTime day, int shift = 0) {
    const DateParts p = day.Decode();
    const int index = p.year * 12 + p.month - 1 + shift;
    return *DateTime::FromParts(index / 12, index % 12 + 1, 1);
}
// The day before the next month's first day. For February 2024 that is 1 March minus one, so 29
// February.
DateTime MonthEnd(DateTime day) { return Plus(MonthStart(day, 1), -1); }
// Date form written into SQL date literals and compared with the start of the reply's data field.
std::string Iso(DateTime day) { return day.Format("yyyy-mm-dd"); }
// Date form the service writes in the dashboard title.
std::string Shown(DateTime day) { return day.Format("dd/mm/yyyy"); }

// A null pointer becomes SQL null and any other text is single-quoted. This lets a document have
// no company at all, as DASH-S3 in the all-companies test does.
std::string Quoted(const char* text) { return text ? "'" + std::string(text) + "'" : "null"; }

// One sales document; flags are SQL literals so that null can be written.
struct Sale {
    const char* id;
    const char* empresa;
    DateTime data;
    const char* total;
    const char* desconto = "0";
    const char* tipo = "'1'";
    const char* servico = "'0'";
    const char* entrega = "'0'";
    const char* cancelado = "'0'";
    const char* excluido = "'0'";
};

struct Return {
    const char* id;
    const char* empresa;
    DateTime data;
    const char* total;
    // DASH-NAT-DEV is the nature inserted with flagtipooperacao '3'. A return using
    // DASH-NAT-COMPRA, whose type is '2', does not count as an exchange.
    const char* natureza = "DASH-NAT-DEV";
    const char* cancelado = "'0'";
    const char* excluido = "'0'";
};

// A register opening. closed adds a fechamentocaixa row pointing at it, which keeps it out of the
// open-register count.
struct Opening {
    const char* id;
    const char* empresa;
    DateTime datahora;
    bool closed = false;
    const char* excluido = "'0'";
};

// Fixture for the dashhome endpoint. Users, tokens and natures live for the whole suite; documents
// are inserted per test and removed in TearDown.
class JobsDashboardTest : public JobsTest {
protected:
    // Copying must come before deleting so the demo rows can be put back. The five users cover
    // privileged with a company, privileged without company with a null deleted flag, not
    // privileged, null privilege flag, and privileged but deleted.
    static void SetUpTestSuite() {
        JobsTest::SetUpTestSuite();
        for (const char* table : kSetAside) {
            Sql(std::string("create table dash_hold_") + table + " as select * from " + table);
            Sql(std::string("delete from ") + table);
        }
        Sql("insert into pessoa (pessoa_id, codigo, nome, cnpj) values"
            " ('DASH-P1', 'D1', 'Loja Dash Um', '11222333000181'), ('DASH-P2', 'D2', 'Loja Dash Dois', null)");
        Sql("insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, flagexcluido) values"
            " ('DASH-E1', 'DASH-P1', 'D1', 'LOJA DASH UM', '0'), ('DASH-E2', 'DASH-P2', 'D2', 'LOJA DASH DOIS', '0')");
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, flagprivilegiado,"
            " flagexcluido) values"
            " ('DASH-U-GER', 'P-ANA', 'DASH-E1', 'Gerente', 'dashger', 'x', '1', '0'),"
            " ('DASH-U-TODAS', 'P-ANA', null, 'Diretor', 'dashtodas', 'x', '1', null),"
            " ('DASH-U-COMUM', 'P-ANA', 'DASH-E1', 'Vendedor', 'dashcomum', 'x', '0', '0'),"
            " ('DASH-U-NULO', 'P-ANA', 'DASH-E1', 'Sem flag', 'dashnulo', 'x', null, '0'),"
            " ('DASH-U-DEL', 'P-ANA', 'DASH-E1', 'Antigo gerente', 'dashdel', 'x', '1', '1')");
        // One session token per user. All ids start with DASH- so TearDownTestSuite finds them by
        // prefix.
        Sql(SessionTokenRowsSql({{"DASH-TOK-GER", "DASH-U-GER", "Gerente", "ZeltoWeb", "'2020-01-01'"},
                                 {"DASH-TOK-TODAS", "DASH-U-TODAS", "Diretor"},
                                 {"DASH-TOK-COMUM", "DASH-U-COMUM", "Vendedor"},
                                 {"DASH-TOK-NULO", "DASH-U-NULO", "Sem flag"},
                                 {"DASH-TOK-DEL", "DASH-U-DEL", "Antigo"}}));
        Sql("insert into naturezaoperacao (naturezaoperacao_id, codigo, nome, flagtipooperacao) values"
            " ('DASH-NAT-DEV', 'D3', 'DEVOLUCAO DASH', '3'), ('DASH-NAT-COMPRA', 'D2', 'COMPRA DASH', '2')");
    }

    // Each table's key is its name plus _id, so one like pattern removes this suite's rows. The
    // held rows go back only after that, into tables that then hold none of this file's rows.
    static void TearDownTestSuite() {
        for (const char* table : {"usuariosessaotoken", "usuario", "empresa", "pessoa", "naturezaoperacao"})
            Sql(std::string("delete from ") + table + " where " + table + "_id like 'DASH-%'");
        for (const char* table : kSetAside) {
            Sql(std::string("insert into ") + table + " select * from dash_hold_" + table);
            Sql(std::string("drop table dash_hold_") + table);
        }
    }

    // Removes every document a test inserted, including closings, whose id is the opening's id
    // plus -F. The period test also calls it between cases so the same ids can be inserted again.
    void TearDown() override {
        for (const char* table : {"movimentosaida", "movimentoentrada", "aberturacaixa", "fechamentocaixa"})
            Sql(std::string("delete from ") + table + " where " + table + "_id like 'DASH-%'");
    }

    // One insert per row; the flag fields are pasted as they are, so null or a quoted value both
    // work.
    static void Add(const std::vector<Sale>& sales) {
        for (const Sale& s : sales)
            Sql(std::string("insert into movimentosaida (movimentosaida_id, empresa_id, data, valordesconto,"
                            " valortotal, flagtipooperacao, flagservico, flagentrega, flagcancelado, flagexcluido)"
                            " values ('") +
                s.id + "', " + Quoted(s.empresa) + ", '" + Iso(s.data) + "', " + s.desconto + ", " + s.total + ", " +
                s.tipo + ", " + s.servico + ", " + s.entrega + ", " + s.cancelado + ", " + s.excluido + ")");
    }
    static void Add(const std::vector<Return>& returns) {
        for (const Return& r : returns)
            Sql(std::string("insert into movimentoentrada (movimentoentrada_id, empresa_id, naturezaoperacao_id,"
                            " data, valortotal, flagcancelado, flagexcluido) values ('") +
                r.id + "', " + Quoted(r.empresa) + ", '" + r.natureza + "', '" + Iso(r.data) + "', " + r.total +
                ", " + r.cancelado + ", " + r.excluido + ")");
    }
    // Every opening gets the same opening value of 100. Its closing, if any, is stamped with the
    // server's now().
    static void Add(const std::vector<Opening>& openings) {
        for (const Opening& o : openings) {
            Sql(std::string("insert into aberturacaixa (aberturacaixa_id, empresa_id, datahora, valorabertura,"
                            " flagexcluido) values ('") +
                o.id + "', " + Quoted(o.empresa) + ", '" + o.datahora.Format("yyyy-mm-dd hh:nn:ss") + "', 100, " +
                o.excluido + ")");
            if (o.closed)
                Sql(std::string("insert into fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id,"
                                " datahora) values ('") +
                    o.id + "-F', '" + o.id + "', " + Quoted(o.empresa) + ", now())");
        }
    }

    // An empty empresa is still sent, as empresa_id=, which the tests use to mean no company named
    // by the app.
    static HttpAnswer Ask(const std::string& token, const std::string& periodo, const std::string& empresa = "") {
        return Post("/zelto/jobs/dashhome", kForm, "token=" + token + "&empresa_id=" + empresa + "&periodo=" + periodo);
    }
    // The dashboard's menu: empresa_id, cnpjcpf, data, titulo, vendas, vendasano.
    static json Menu(const std::string& token, const std::string& periodo, const std::string& empresa = "") {
        // The checks are EXPECTs, so a refused answer is reported and the test goes on. The parse
        // still throws if the body is not JSON.
        const HttpAnswer answer = Ask(token, periodo, empresa);
        EXPECT_EQ(answer.status, 200) << answer.body;
        const json reply = json::parse(answer.body);
        EXPECT_EQ(reply["success"], 1) << answer.body;
        return reply["dashboardmenu"];
    }
};

// Every refusal is a 200 with exactly {"success":0}, never an error status. The last check shows
// that the privileged manager sees the same sale, so the refusals do not come from missing data.
TEST_F(JobsDashboardTest, OnlyAPrivilegedUserOfAKnownPeriodGetsFigures) {
    Add(std::vector<Sale>{{"DASH-S1", "DASH-E1", Today(), "100"}});
    const struct {
        std::string token, periodo, why;
    } refused[] = {
        {"DASH-TOK-COMUM", "mes", "a user who is not privileged"},
        {"DASH-TOK-NULO", "dia", "a user without the flag"},
        {"DASH-TOK-DEL", "mes", "a deleted privileged user"},
        {"TOK-NENHUM", "mes", "no session row"},
        {"", "mes", "no token"},
        {"TOK-SEMUSUARIO", "mes", "a user that does not exist"},
        {"DASH-TOK-GER", "Mes", "a period in another case"},
        {"DASH-TOK-GER", "ano", "a period the app does not know"},
        {"DASH-TOK-GER", "", "no period"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        const HttpAnswer answer = Ask(c.token, c.periodo, "DASH-E1");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "{\"success\":0}");
    }
    EXPECT_EQ(Menu("DASH-TOK-GER", "mes", "DASH-E1")["vendas"]["vdabruta"], 100);
}

TEST_F(JobsDashboardTest, TitleNamesTheCompanyOrAllCompaniesAndThePeriod) {
    const DateTime today = Today();
    // Month title span built independently of the service, e.g. 01/02/2024 até 29/02/2024 in
    // February 2024.
    const std::string month = Shown(MonthStart(today)) + " até " + Shown(MonthEnd(today));
    const struct {
        std::string token, periodo, empresa;
        std::string titulo, empresa_id, cnpjcpf;
    } cases[] = {
        {"DASH-TOK-TODAS", "dia", "", "Todas as empresas - de " + Shown(today) + " até " + Shown(today), "", ""},
        // The user's own company when the app names none; the name runs
        // straight into the period.
        {"DASH-TOK-GER", "dia", "", "Loja Dash Um- de " + Shown(today) + " até " + Shown(today), "DASH-E1",
         "11222333000181"},
        {"DASH-TOK-TODAS", "mes", "DASH-E2", "Loja Dash Dois- de " + month, "DASH-E2", ""},
        {"DASH-TOK-GER", "mes", "DASH-E2", "Loja Dash Dois- de " + month, "DASH-E2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token + " " + c.periodo + " " + c.empresa);
        const json menu = Menu(c.token, c.periodo, c.empresa);
        EXPECT_EQ(menu["titulo"], c.titulo);
        EXPECT_EQ(menu["empresa_id"], c.empresa_id);
        EXPECT_EQ(menu["cnpjcpf"], c.cnpjcpf);
        // The database server's time, in the writer's date-time form.
        const std::string data = menu["data"];
        // 23 characters fit yyyy-mm-ddThh:nn:ss followed by a dot and three digits.
        EXPECT_EQ(data.size(), 23u) << data;
        // Only the date and the T are compared, since the time moves between the request and this
        // check.
        EXPECT_EQ(data.substr(0, 11), Iso(today) + "T");
    }
}

TEST_F(JobsDashboardTest, FiguresOfOneCompanyForTheDay) {
    const DateTime today = Today();
    // Another day of the current month: the 1st, or the 2nd when today is the 1st. It counts in
    // the month but not in the day.
    const DateTime other_day = today.Decode().day == 1 ? Plus(today, 1) : MonthStart(today);
    // The 15th of the previous month, which is always a valid day.
    const DateTime last_month = Plus(MonthStart(today, -1), 14);
    Add(std::vector<Sale>{
        {"DASH-S1", "DASH-E1", today, "100.0000", "5.0000"},
        {.id = "DASH-S2", .empresa = "DASH-E1", .data = today, .total = "50.0001", .servico = "'1'"},
        {.id = "DASH-S3", .empresa = "DASH-E1", .data = today, .total = "25.0001", .desconto = "0.5",
         .entrega = "'1'"},
        // Null flags: a sale, not cancelled.
        {.id = "DASH-S4", .empresa = "DASH-E1", .data = today, .total = "5", .tipo = "null", .cancelado = "null"},
        {.id = "DASH-C1", .empresa = "DASH-E1", .data = today, .total = "30", .cancelado = "'1'"},
        // Another operation counts nowhere, cancelled or not.
        {.id = "DASH-C2", .empresa = "DASH-E1", .data = today, .total = "2", .tipo = "'2'", .cancelado = "'1'"},
        {.id = "DASH-O1", .empresa = "DASH-E1", .data = today, .total = "77", .tipo = "'2'"},
        {"DASH-X1", "DASH-E2", today, "999"},
        {"DASH-M1", "DASH-E1", other_day, "19.9998"},
        {"DASH-P1", "DASH-E1", last_month, "300"},
    });
    Add(std::vector<Return>{
        {"DASH-R1", "DASH-E1", today, "12.34"},
        {.id = "DASH-R2", .empresa = "DASH-E1", .data = today, .total = "8", .cancelado = "'1'"},
        {.id = "DASH-R3", .empresa = "DASH-E1", .data = today, .total = "500", .natureza = "DASH-NAT-COMPRA"},
        {"DASH-R4", "DASH-E2", today, "3"},
        {"DASH-R5", "DASH-E1", Plus(today, -1), "4"},
    });
    Add(std::vector<Opening>{
        {"DASH-A1", "DASH-E1", today.AddSeconds(8 * 3600)},
        {"DASH-A2", "DASH-E1", today.AddSeconds(9 * 3600), true},
        {"DASH-A3", "DASH-E1", today.AddSeconds(86399)},
        {"DASH-A4", "DASH-E1", Plus(today, 1)},
        {"DASH-A5", "DASH-E1", today.AddSeconds(-1)},
        {"DASH-A6", "DASH-E2", today.AddSeconds(10 * 3600)},
    });

    // Day figures: S1 + S2 + S3 + S4 = 100 + 50.0001 + 25.0001 + 5 = 180.0002 over 4 sales. C1
    // counts only as a cancellation, and C2, O1 and X1 count nowhere. The month adds M1: 180.0002
    // + 19.9998 = 200. Discounts are 5 + 0.5. Returns count only R1, because R2 is cancelled, R3
    // has a purchase nature, R4 is another company and R5 is yesterday.
    const json vendas = Menu("DASH-TOK-GER", "dia")["vendas"];
    // In January the previous month falls in last year, so the year figure leaves out its 300.
    const bool same_year = last_month.Decode().year == today.Decode().year;
    const struct {
        const char* member;
        double value;
    } figures[] = {
        {"vdabruta", 180.0002},
        {"vdaacumuladames", 200.0000},
        {"partvdabruta", 0.9},  // 180.0002 / 200 at four places
        {"vdamesant", 300},
        {"vdaacumuladaano", same_year ? 500.0 : 200.0},
        {"vdaservico", 50.0001},
        {"vdaentraga", 25.0001},
        // 180.0002 / 4 = 45.00005: the half goes to the even 45.0000.
        {"vdaticketmedio", 45},
        {"vdapromorelampago", 0},
        {"vdatroca", 12.34},
        {"vdacancelamento", 30},
        {"vdadesconto", 5.5},
        {"vdacxaberto", 2},
    };
    // ordered_json keeps the reply's member order, so this checks the order the service writes as
    // well as the names.
    std::vector<std::string> members;
    for (const auto& [key, value] : vendas.items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"vdabruta", "vdaacumuladames", "partvdabruta", "vdamesant",
                                                 "vdaacumuladaano", "vdaservico", "vdaentraga", "vdaticketmedio",
                                                 "vdapromorelampago", "vdatroca", "vdacancelamento", "vdadesconto",
                                                 "vdacxaberto", "vdaprojecao", "detail"}));
    // Exact double comparison works because each expected value is the figure the reply carries at
    // four places. Open registers are A1 and A3: A2 is closed, A4 is tomorrow, A5 is yesterday and
    // A6 belongs to DASH-E2.
    for (const auto& f : figures) EXPECT_EQ(vendas[f.member].get<double>(), f.value) << f.member;
    const int day = today.Decode().day, days = MonthEnd(today).Decode().day;
    // The projection is the month so far spread over the whole month. On day 10 of a 31-day month,
    // for example, 200 * 31 / 10 = 620; the tolerance absorbs money rounding.
    EXPECT_NEAR(vendas["vdaprojecao"].get<double>(), 200.0 * days / day, 0.01);

    const json detail = vendas["detail"];
    // Each of the eight detail series is compared with the same fixed list, whatever rows were
    // inserted.
    ASSERT_EQ(detail.size(), 8u);
    for (const char* series : {"detailvdabruta", "detailvdaservico", "detailvdaentraga", "detailvdaticketmedio",
                               "detailvdapromorelampago", "detailvdatroca", "detailvdacancelamento",
                               "detailvdadesconto"})
        EXPECT_EQ(detail[series].dump(), "[6,4,8,6,5,6,7,8,3,5,9,5,8,4,3,6,8]") << series;
}

// The director has no company of his own, so an empty empresa means all companies. That total
// includes DASH-S3, which has no company: 100 + 50 + 25 = 175 over 3 sales. For DASH-E2 it is only
// S2 = 50, with C1 as the cancellation. Every document is dated today, so the month figure equals
// the day figure.
TEST_F(JobsDashboardTest, AllCompaniesAddEveryCompanyAndOneCompanyOnlyItsOwn) {
    const DateTime today = Today();
    Add(std::vector<Sale>{
        {"DASH-S1", "DASH-E1", today, "100", "1"},
        {.id = "DASH-S2", .empresa = "DASH-E2", .data = today, .total = "50", .entrega = "'1'"},
        {.id = "DASH-S3", .empresa = nullptr, .data = today, .total = "25", .servico = "'1'"},
        {.id = "DASH-C1", .empresa = "DASH-E2", .data = today, .total = "10", .cancelado = "'1'"},
    });
    Add(std::vector<Return>{{"DASH-R1", "DASH-E1", today, "3"}, {"DASH-R2", "DASH-E2", today, "4"}});
    Add(std::vector<Opening>{{"DASH-A1", "DASH-E1", today}, {"DASH-A2", "DASH-E2", today}});
    const struct {
        const char* empresa;
        double bruta, ticket, servico, entrega, cancelado, troca, desconto;
        int caixas;
    } cases[] = {
        // 175 / 3 = 58.33333...
        {"", 175, 58.3333, 25, 50, 10, 7, 1, 2},
        {"DASH-E2", 50, 50, 0, 50, 10, 4, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa);
        const json vendas = Menu("DASH-TOK-TODAS", "dia", c.empresa)["vendas"];
        EXPECT_EQ(vendas["vdabruta"].get<double>(), c.bruta);
        EXPECT_EQ(vendas["vdaacumuladames"].get<double>(), c.bruta);
        EXPECT_EQ(vendas["vdaticketmedio"].get<double>(), c.ticket);
        EXPECT_EQ(vendas["vdaservico"].get<double>(), c.servico);
        EXPECT_EQ(vendas["vdaentraga"].get<double>(), c.entrega);
        EXPECT_EQ(vendas["vdacancelamento"].get<double>(), c.cancelado);
        EXPECT_EQ(vendas["vdatroca"].get<double>(), c.troca);
        EXPECT_EQ(vendas["vdadesconto"].get<double>(), c.desconto);
        EXPECT_EQ(vendas["vdacxaberto"].get<int>(), c.caixas);
    }
}

TEST_F(JobsDashboardTest, EachPeriodCountsItsFirstAndLastDayAndNothingAround) {
    const DateTime today = Today();
    // With 1 as Sunday, on a Wednesday (4) the Sunday is Plus(today, -3). On a Sunday the week is
    // the seven days that ended the day before.
    const int weekday = today.Decode().day_of_week;  // 1 = Sunday
    const DateTime sunday = weekday == 1 ? Plus(today, -7) : Plus(today, 1 - weekday);
    const struct {
        const char* periodo;
        DateTime start, end;
    } cases[] = {
        {"dia", today, today},
        {"semana", sunday, Plus(sunday, 6)},
        {"mes", MonthStart(today), MonthEnd(today)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periodo);
        // Each figure gets rows on the day before, the first day, the last day and the day after.
        // Only the first-day and last-day rows count: 100 + 10 = 110, 200 + 20 = 220 and 300 + 30
        // = 330. For dia the first and last days are the same day.
        const DateTime before = Plus(c.start, -1), after = Plus(c.end, 1);
        Add(std::vector<Sale>{
            {"DASH-S1", "DASH-E2", before, "1000"},
            {"DASH-S2", "DASH-E2", c.start, "100"},
            {"DASH-S3", "DASH-E2", c.end, "10"},
            {"DASH-S4", "DASH-E2", after, "1"},
            {.id = "DASH-C1", .empresa = "DASH-E2", .data = before, .total = "2000", .cancelado = "'1'"},
            {.id = "DASH-C2", .empresa = "DASH-E2", .data = c.start, .total = "200", .cancelado = "'1'"},
            {.id = "DASH-C3", .empresa = "DASH-E2", .data = c.end, .total = "20", .cancelado = "'1'"},
            {.id = "DASH-C4", .empresa = "DASH-E2", .data = after, .total = "2", .cancelado = "'1'"},
        });
        Add(std::vector<Return>{{"DASH-R1", "DASH-E2", before, "3000"},
                                {"DASH-R2", "DASH-E2", c.start, "300"},
                                {"DASH-R3", "DASH-E2", c.end, "30"},
                                {"DASH-R4", "DASH-E2", after, "3"}});
        // Openings at 23:59:59 of the day before and at midnight of the day after fall outside.
        // The opening at midnight of the first day and the one at 23:59:59 of the last day fall
        // inside, giving the 2 expected.
        Add(std::vector<Opening>{{"DASH-A1", "DASH-E2", before.AddSeconds(86399)},
                                 {"DASH-A2", "DASH-E2", c.start},
                                 {"DASH-A3", "DASH-E2", c.end.AddSeconds(86399)},
                                 {"DASH-A4", "DASH-E2", after}});
        const json menu = Menu("DASH-TOK-GER", c.periodo, "DASH-E2");
        EXPECT_EQ(menu["titulo"], "Loja Dash Dois- de " + Shown(c.start) + " até " + Shown(c.end));
        EXPECT_EQ(menu["vendas"]["vdabruta"].get<double>(), 110);
        EXPECT_EQ(menu["vendas"]["vdacancelamento"].get<double>(), 220);
        EXPECT_EQ(menu["vendas"]["vdatroca"].get<double>(), 330);
        EXPECT_EQ(menu["vendas"]["vdacxaberto"].get<int>(), 2);
        // Clears this case's rows so the next period can reuse the same ids. gtest calls it once
        // more after the test.
        TearDown();
    }
}

TEST_F(JobsDashboardTest, HistoryListsTheThirteenWholeMonthsBeforeThisOneNewestFirst) {
    static const char* const kMonths[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                          "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    const DateTime today = Today();
    // Builds the month-year label as the service writes it, e.g. Dezembro-2023.
    auto name = [](DateTime day) {
        const DateParts p = day.Decode();
        return std::string(kMonths[p.month - 1]) + "-" + std::to_string(p.year);
    };
    const DateTime m1 = MonthStart(today, -1), m3 = MonthStart(today, -3), m13 = MonthStart(today, -13);
    // Previous month for DASH-E1 is 100 + 50.555 = 150.555, shown as 150.55. S3 is cancelled and
    // S4 is another operation; S5 belongs to DASH-E2. With all companies the month is 150.555 + 80
    // = 230.555, shown as 230.55. S0 is in the running month and S8 is outside the thirteen
    // months.
    Add(std::vector<Sale>{
        {"DASH-S0", "DASH-E1", MonthStart(today), "5"},  // the month still running
        {"DASH-S1", "DASH-E1", m1, "100"},
        {"DASH-S2", "DASH-E1", MonthEnd(m1), "50.555"},  // the month's sum is cut at two places
        {.id = "DASH-S3", .empresa = "DASH-E1", .data = m1, .total = "40", .cancelado = "'1'"},
        {.id = "DASH-S4", .empresa = "DASH-E1", .data = m1, .total = "70", .tipo = "'2'"},
        {"DASH-S5", "DASH-E2", m1, "80"},
        {"DASH-S6", "DASH-E1", Plus(m3, 14), "70"},
        {"DASH-S7", "DASH-E1", m13, "13"},
        {"DASH-S8", "DASH-E1", Plus(m13, -1), "14"},  // fourteen months back
    });
    const struct {
        const char* empresa;
        json expected;
    } cases[] = {
        {"DASH-E1", json{{"vendatotalmes", json::array({json{{"nome_mes", name(m1)}, {"valor", 150.55}},
                                                        json{{"nome_mes", name(m3)}, {"valor", 70}},
                                                        json{{"nome_mes", name(m13)}, {"valor", 13}}})}}},
        {"DASH-E2", json{{"vendatotalmes", json::array({json{{"nome_mes", name(m1)}, {"valor", 80}}})}}},
        {"", json{{"vendatotalmes", json::array({json{{"nome_mes", name(m1)}, {"valor", 230.55}},
                                                 json{{"nome_mes", name(m3)}, {"valor", 70}},
                                                 json{{"nome_mes", name(m13)}, {"valor", 13}}})}}},
        {"DASH-NADA", json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa);
        const json token_menu = Menu("DASH-TOK-TODAS", "mes", c.empresa);
        EXPECT_EQ(token_menu["vendasano"].dump(), c.expected.dump());
    }
}

TEST_F(JobsDashboardTest, DeletedDocumentsCountInNoFigure) {
    const DateTime today = Today();
    const DateTime last_month = MonthStart(today, -1);
    Add(std::vector<Sale>{{"DASH-S1", "DASH-E1", today, "100", "4"},
                          {.id = "DASH-S2", .empresa = "DASH-E1", .data = today, .total = "30", .cancelado = "'1'"},
                          {"DASH-S3", "DASH-E1", last_month, "20"}});
    Add(std::vector<Return>{{"DASH-R1", "DASH-E1", today, "12"}});
    Add(std::vector<Opening>{{"DASH-A1", "DASH-E1", today}});
    // Reads the figures and history of DASH-E1 and of all companies, joined per company, so one
    // comparison covers both.
    auto figures = [] {
        std::vector<std::string> seen;
        for (const char* empresa : {"DASH-E1", ""}) {
            const json menu = Menu("DASH-TOK-TODAS", "mes", empresa);
            seen.push_back(menu["vendas"].dump() + menu["vendasano"].dump());
        }
        return seen;
    };
    const std::vector<std::string> live = figures();
    // Guards against comparing two empty answers: the live figures must already show S1's 100,
    // with the comma of the member that follows it.
    ASSERT_NE(live[0].find("\"vdabruta\":100,"), std::string::npos) << live[0];

    // Deleted rows of every kind that would otherwise change a figure: a sale with service,
    // delivery and discount, a cancellation, last month's history, a return and an opening.
    Add(std::vector<Sale>{
        {.id = "DASH-D1", .empresa = "DASH-E1", .data = today, .total = "1000", .desconto = "9", .servico = "'1'",
         .entrega = "'1'", .excluido = "'1'"},
        {.id = "DASH-D2", .empresa = "DASH-E1", .data = today, .total = "7", .cancelado = "'1'", .excluido = "'1'"},
        {.id = "DASH-D3", .empresa = "DASH-E1", .data = last_month, .total = "60", .excluido = "'1'"},
    });
    Add(std::vector<Return>{{.id = "DASH-D4", .empresa = "DASH-E1", .data = today, .total = "9", .excluido = "'1'"}});
    Add(std::vector<Opening>{{.id = "DASH-D5", .empresa = "DASH-E1", .datahora = today, .excluido = "'1'"}});
    EXPECT_EQ(figures(), live);
}

TEST_F(JobsDashboardTest, ADroppedServiceWideConnectionIsConnectedAgain) {
    Add(std::vector<Sale>{{"DASH-S1", "DASH-E1", Today(), "100"}});
    // The request after the drop must reconnect the shared connection by itself and still read the
    // sale.
    DisconnectSharedConnection();
    EXPECT_EQ(Menu("DASH-TOK-GER", "dia")["vendas"]["vdabruta"].get<double>(), 100);
}

}  // namespace
}  // namespace zelto::test
