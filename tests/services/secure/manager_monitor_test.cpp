// The sales monitor through real HTTP and real SQL on the demo store: each
// period's figures per company against sums worked out by hand, the merge of
// today's sales into the period's summary, and a day with two goal rows.
//
// Three companies of the tests' own (codes J2A, J2B, J2C) carry the rows:
//   today's sales   J2A: 100.00 (cost 60), 50.00 (cost 20), 30.00 cancelled,
//                        999.00 that is no sale (operation '2');
//                   J2B: 40.00 cancelled only; J2C: none.
//   today's goals   J2A: 200.00 and 300.00 (two rows of one day).
//   summary rows    J2A today: 1000.00, 10.00 cancelled, 20 sales, 1 cancelled,
//                        cost 600.00, goal 700.00;
//                   J2C today: 90.00, 4 sales, cost 45.00;
//                   J2C first of last month: 33.00, 3 sales, cost 11.00.
// Summary rows are dated today, so every week and month holds them whatever
// the weekday or day of the month the tests run on.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/secure/operations.h"
#include "tests/services/secure/manager_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;
using secure::SalesMonitorJson;

constexpr const char* kRows = R"SQL(
insert into empresa (empresa_id, empresa_codigo, empresa_nome, flagexcluido) values
  ('J2-EMP-A', 'J2A', 'LOJA J2 A', '0'), ('J2-EMP-B', 'J2B', 'LOJA J2 B', '0'), ('J2-EMP-C', 'J2C', 'LOJA J2 C', '0');
insert into movimentosaida (movimentosaida_id, empresa_id, data, valortotal, valortotalcmv, flagtipooperacao, flagcancelado) values
  ('J2-MS-1', 'J2-EMP-A', CURDATE(), 100, 60, '1', '0'),
  ('J2-MS-2', 'J2-EMP-A', CURDATE(), 50, 20, '1', null),
  ('J2-MS-3', 'J2-EMP-A', CURDATE(), 30, 10, '1', '1'),
  ('J2-MS-4', 'J2-EMP-A', CURDATE(), 999, 1, '2', '0'),
  ('J2-MS-5', 'J2-EMP-B', CURDATE(), 40, 5, '1', '1');
insert into metavenda (metavenda_id, empresa_id, data, valor) values
  ('J2-MV-1', 'J2-EMP-A', CURDATE(), 200), ('J2-MV-2', 'J2-EMP-A', CURDATE(), 300);
insert into movimentosaida_resumo_dia (movimentosaida_resumo_dia_id, empresa_id, data, valortotal, valortotal_canceladas,
  quantidadevendas, quantidadevendas_canceladas, valortotalcmv, meta) values
  ('J2-RD-1', 'J2-EMP-A', CURDATE(), 1000, 10, 20, 1, 600, 700),
  ('J2-RD-2', 'J2-EMP-C', CURDATE(), 90, 0, 4, 0, 45, null),
  ('J2-RD-3', 'J2-EMP-C', DATE_FORMAT(ADDDATE(CURDATE(), INTERVAL -1 MONTH), '%Y-%m-01'), 33, 0, 3, 0, 11, null);
insert into usuario (usuario_id, codigo, nome, login, flagprivilegiado, flagexcluido) values
  ('J2-USR-P', '9201', 'GERENTE J2', 'j2gerente', '1', '0'), ('J2-USR-N', '9202', 'OPERADOR J2', 'j2operador', '0', '0');
)SQL";

// One company's figures as the monitor answers them; a null member reads as
// nullopt.
using Figures = std::map<std::string, std::optional<double>>;

class ManagerMonitorTest : public ManagerAppTest {
protected:
    static void SetUpTestSuite() {
        ManagerAppTest::SetUpTestSuite();
        TearDownTestSuite();
        Sql(kRows);
        Sql(SessionTokenRowsSql({{"J2-TOKEN-P", "J2-USR-P"}, {"J2-TOKEN-N", "J2-USR-N"}}));
    }
    static void TearDownTestSuite() {
        Sql("delete from usuariosessaotoken where usuariosessaotoken_id like "
            "'J2-TOKEN-%'");
        Sql("delete from usuario where usuario_id like 'J2-USR-%'");
        Sql("delete from movimentosaida_resumo_dia where "
            "movimentosaida_resumo_dia_id like 'J2-RD-%'");
        Sql("delete from metavenda where metavenda_id like 'J2-MV-%'");
        Sql("delete from movimentosaida where movimentosaida_id like 'J2-MS-%'");
        Sql("delete from empresa where empresa_id like 'J2-EMP-%'");
    }

    // The rows of the tests' companies by code, with the title.
    struct Answer {
        std::string title;
        std::map<std::string, Figures> companies;
    };
    static Answer Parse(const std::string& text) {
        const json reply = json::parse(text);
        Answer answer;
        answer.title = reply.value("title", "");
        // An answer without rows carries success 0 and no "data".
        if (!reply.contains("data")) return answer;
        EXPECT_EQ(reply.at("success"), 1) << text;
        for (const json& row : reply.at("data").at("monitorvendasempresas")) {
            const std::string code = row.at("empresa_codigo").get<std::string>();
            if (code.rfind("J2", 0) != 0) continue;
            Figures figures;
            for (const char* name : {"valortotal", "valorcancelamentos", "ticket", "cancelamentos", "valortotalcmv",
                                     "ticket_medio", "margem", "meta"}) {
                const json& value = row.at(name);
                figures[name] = value.is_null()
                                    ? std::nullopt
                                    : std::optional<double>(value.is_string() ? std::stod(value.get<std::string>())
                                                                              : value.get<double>());
            }
            answer.companies[code] = figures;
        }
        return answer;
    }
};

const Figures kTodayA{{"valortotal", 150},   {"valorcancelamentos", 30}, {"ticket", 2},     {"cancelamentos", 1},
                      {"valortotalcmv", 80}, {"ticket_medio", 75},       {"margem", 46.67}, {"meta", 500}};
// Only cancelled sales: no ticket, no margin.
const Figures kTodayB{{"valortotal", 0},    {"valorcancelamentos", 40}, {"ticket", 0}, {"cancelamentos", 1},
                      {"valortotalcmv", 0}, {"ticket_medio", 0},        {"margem", 0}, {"meta", std::nullopt}};
// The summary plus today's sales: 1150 over 22 sales, cost 680.
const Figures kPeriodA{{"valortotal", 1150},   {"valorcancelamentos", 40}, {"ticket", 22},    {"cancelamentos", 2},
                       {"valortotalcmv", 680}, {"ticket_medio", 52.27},    {"margem", 40.87}, {"meta", 1200}};
const Figures kPeriodC{{"valortotal", 90},    {"valorcancelamentos", 0}, {"ticket", 4},  {"cancelamentos", 0},
                       {"valortotalcmv", 45}, {"ticket_medio", 22.5},    {"margem", 50}, {"meta", std::nullopt}};
const Figures kLastMonthC{{"valortotal", 33},    {"valorcancelamentos", 0}, {"ticket", 3},     {"cancelamentos", 0},
                          {"valortotalcmv", 11}, {"ticket_medio", 11},      {"margem", 66.67}, {"meta", std::nullopt}};

void ExpectFigures(const Figures& actual, const Figures& expected, const std::string& where) {
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(actual.count(name)) << where << " " << name;
        if (!value) {
            EXPECT_FALSE(actual.at(name).has_value()) << where << " " << name;
            continue;
        }
        ASSERT_TRUE(actual.at(name).has_value()) << where << " " << name;
        EXPECT_NEAR(*actual.at(name), *value, 0.00001) << where << " " << name;
    }
}

TEST_F(ManagerMonitorTest, EachPeriodAnswersItsTitleAndFiguresPerCompany) {
    struct Case {
        const char* kind;
        const char* title;
        std::map<std::string, Figures> companies;
    };
    const std::vector<Case> cases = {
        {"hoje", "Vendas do Dia", {{"J2A", kTodayA}, {"J2B", kTodayB}}},
        // Today's sales added to the week's summary; J2B sold today but has no
        // summary row in the period and stays out.
        {"SEMANA", "Vendas da Semana", {{"J2A", kPeriodA}, {"J2C", kPeriodC}}},
        {"Mes", "Vendas do Mês", {{"J2A", kPeriodA}, {"J2C", kPeriodC}}},
        {"mesant", "Vendas do Mês Anterior", {{"J2C", kLastMonthC}}},
        {"ABC", "Vendas do Dia", {{"J2A", kTodayA}, {"J2B", kTodayB}}},
        {"ontem", "Vendas de Ontem", {}},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer =
            Post(std::string("/zelto/secure/monitorvendasempresas/") + c.kind, "auth-token: J2-TOKEN-P\r\n");
        ASSERT_EQ(answer.status, 200) << c.kind;
        const Answer parsed = Parse(answer.body);
        EXPECT_EQ(parsed.title, c.title) << c.kind;
        ASSERT_EQ(parsed.companies.size(), c.companies.size()) << c.kind << " " << answer.body;
        for (const auto& [code, figures] : c.companies) {
            ASSERT_TRUE(parsed.companies.count(code)) << c.kind << " " << code;
            ExpectFigures(parsed.companies.at(code), figures, std::string(c.kind) + " " + code);
        }
    }
}

TEST_F(ManagerMonitorTest, OneGoalRowOfTheDayGivesItsOwnValue) {
    Sql("delete from metavenda where metavenda_id = 'J2-MV-2'");
    const Answer answer = Parse(SalesMonitorJson("HOJE"));
    Sql("insert into metavenda (metavenda_id, empresa_id, data, valor) values "
        "('J2-MV-2', 'J2-EMP-A', CURDATE(), 300)");
    ASSERT_TRUE(answer.companies.count("J2A"));
    EXPECT_NEAR(*answer.companies.at("J2A").at("meta"), 200, 0.00001);
}

TEST_F(ManagerMonitorTest, AnswersOnlyAPrivilegedTokenOfToday) {
    const HttpAnswer privileged = Post("/zelto/secure/monitorvendasempresas/hoje", "auth-token: J2-TOKEN-P\r\n");
    EXPECT_EQ(privileged.status, 200);
    EXPECT_NE(privileged.body.find("\"monitorvendasempresas\""), std::string::npos) << privileged.body;

    const HttpAnswer plain = Post("/zelto/secure/monitorvendasempresas/hoje", "auth-token: J2-TOKEN-N\r\n");
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, "");
}

}  // namespace
}  // namespace zelto::test
