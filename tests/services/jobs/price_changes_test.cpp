// The week's price changes through real HTTP: the week runs from Sunday to
// Saturday, each product shows the price of its newest change, and a user
// with a company sees the changes of that company's price table only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

// This week's Sunday, worked out apart from the service's own expression.
constexpr const char* kSunday = "(CURDATE() - INTERVAL (DAYOFWEEK(CURDATE()) - 1) DAY)";

class JobsCataloguePriceChangesTest : public JobsTest {
protected:
    static void SetUpTestSuite() {
        JobsTest::SetUpTestSuite();
        // Three companies, each with a price table of its own; the third
        // table had no change this week. A user of the first and the third,
        // and one without a company.
        Sql("insert into tabelapreco (tabelapreco_id, codigo, nome) values"
            " ('JCPC-TP1', 'P1', 'TABELA 1'), ('JCPC-TP2', 'P2', 'TABELA 2'), ('JCPC-TP3', 'P3', 'TABELA 3')");
        Sql("insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, tabelapreco_id) values"
            " ('JCPC-E1', 'P-EMP', '81', 'UM', 'JCPC-TP1'), ('JCPC-E2', 'P-EMP', '82', 'DOIS', 'JCPC-TP2'),"
            " ('JCPC-E3', 'P-EMP', '83', 'TRES', 'JCPC-TP3')");
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, flagexcluido) values"
            " ('JCPC-U1', 'P-ANA', 'JCPC-E1', 'Um', 'jcpc1', 'x', '0'),"
            " ('JCPC-U2', 'P-ANA', null, 'Todas', 'jcpc2', 'x', '0'),"
            " ('JCPC-U3', 'P-ANA', 'JCPC-E3', 'Tres', 'jcpc3', 'x', '0')");
        Sql(SessionTokenRowsSql(
            {{"JCPC-T1", "JCPC-U1", "Um"}, {"JCPC-T2", "JCPC-U2", "Todas"}, {"JCPC-T3", "JCPC-U3", "Tres"}}));
        Sql("insert into produto (produto_id, codigo, nome, imagem_id, categoria_id, flagexcluido) values"
            " ('JCPC-P1', 'PC01', 'Arroz 5kg', null, 'C-LAN', '0'),"
            " ('JCPC-P2', 'PC02', 'Feijão', 'JCPC-IMG', null, '0'),"
            " ('JCPC-P3', 'PC03', 'Macarrão', null, null, '0'),"
            " ('JCPC-P4', 'PC04', 'Óleo', null, null, '0'),"
            " ('JCPC-P5', 'PC05', 'Sal', null, null, '0')");
        // Arroz changed three times in the first table, then to no price (not
        // a change the app shows); in the second table later still. Macarrão
        // changed at the first second of the week; Óleo at the last second of
        // the week before, Sal at the first second of the next.
        const std::string at = std::string(kSunday) + " + INTERVAL ";
        Sql("insert into historicoprecoproduto (historicoprecoproduto_id, produto_id, tabelapreco_id, datahora, preco)"
            " values"
            " ('JCPC-H1', 'JCPC-P1', 'JCPC-TP1', " + at + "0 SECOND, 7),"
            " ('JCPC-H2', 'JCPC-P1', 'JCPC-TP1', " + at + "140 HOUR, 9),"
            " ('JCPC-H3', 'JCPC-P1', 'JCPC-TP1', " + at + "36 HOUR, 8),"
            " ('JCPC-H4', 'JCPC-P1', 'JCPC-TP1', " + at + "604799 SECOND, 0),"
            " ('JCPC-H5', 'JCPC-P1', 'JCPC-TP1', " + at + "-1 SECOND, 99),"
            " ('JCPC-H6', 'JCPC-P1', 'JCPC-TP1', " + at + "7 DAY, 88),"
            " ('JCPC-H7', 'JCPC-P2', 'JCPC-TP2', " + at + "58 HOUR, 5.5),"
            " ('JCPC-H8', 'JCPC-P3', 'JCPC-TP1', " + at + "0 SECOND, 3.25),"
            " ('JCPC-H9', 'JCPC-P4', 'JCPC-TP1', " + at + "-1 SECOND, 4),"
            " ('JCPC-H10', 'JCPC-P5', 'JCPC-TP1', " + at + "7 DAY, 4),"
            " ('JCPC-H11', 'JCPC-P1', 'JCPC-TP2', " + at + "154 HOUR, 6)");
    }

    static void TearDownTestSuite() {
        for (const char* table : {"tabelapreco", "empresa", "usuario", "usuariosessaotoken", "produto",
                                  "historicoprecoproduto"})
            Sql(std::string("delete from ") + table + " where " + table + "_id like 'JCPC-%'");
    }

    static HttpAnswer Changes(const std::string& token) {
        return Post("/zelto/jobs/produto/precosalterados", "Content-Type: application/x-www-form-urlencoded\r\n",
                    "token=" + token + "&data=2020-01-01");
    }

    // The time the service writes for `hours` after this week's Sunday.
    static std::string WeekTime(int hours) {
        return Scalar("select date_format(" + std::string(kSunday) + " + INTERVAL " + std::to_string(hours) +
                      " HOUR, '%Y-%m-%dT%H:%i:%s.000')");
    }
};

TEST_F(JobsCataloguePriceChangesTest, EachProductShowsItsNewestPriceOfTheWeek) {
    const struct {
        const char* token;
        std::vector<std::string> rows;  // produto_id|MAX(h.datahora)|precofinal, newest first
    } cases[] = {
        // The first company's table only.
        {"JCPC-T1", {"JCPC-P1|" + WeekTime(140) + "|9", "JCPC-P3|" + WeekTime(0) + "|3.25"}},
        // Without a company, every table: Arroz's newest change is the second table's.
        {"JCPC-T2",
         {"JCPC-P1|" + WeekTime(154) + "|6", "JCPC-P2|" + WeekTime(58) + "|5.5", "JCPC-P3|" + WeekTime(0) + "|3.25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const HttpAnswer answer = Changes(c.token);
        ASSERT_EQ(answer.status, 200);
        const json reply = json::parse(answer.body);
        EXPECT_EQ(reply["success"], 1);
        std::vector<std::string> rows;
        for (const json& row : reply["data"]["produto"]) {
            std::string price = row["precofinal"].dump();
            rows.push_back(row["produto_id"].get<std::string>() + "|" + row["MAX(h.datahora)"].get<std::string>() +
                           "|" + price);
        }
        EXPECT_EQ(rows, c.rows) << answer.body;
    }
}

TEST_F(JobsCataloguePriceChangesTest, RowsNameTheProduct) {
    const json reply = json::parse(Changes("JCPC-T2").body);
    const json& arroz = reply["data"]["produto"][0];
    EXPECT_EQ(arroz.dump(), R"j({"produto_id":"JCPC-P1","MAX(h.datahora)":")j" + WeekTime(154) +
                                R"(","precofinal":6,"produto_nome":"Arroz 5kg","produto_codigo":"PC01",)"
                                R"("hierarquia_nome":"Lanches","imagem_id":"semimagem"})");
    EXPECT_EQ(reply["data"]["produto"][1]["imagem_id"], "JCPC-IMG");
}

TEST_F(JobsCataloguePriceChangesTest, RefusalsAndWeeksWithoutChanges) {
    EXPECT_EQ(Changes("JCPC-T3").body, "Sem preços alterados");
    EXPECT_EQ(Changes("TOK-SEMUSUARIO").body, "Sessão expirada");
    EXPECT_EQ(Changes("").body, "Sessão expirada");
}

}  // namespace
}  // namespace zelto::test
