// The results screens' tests: companies, staff, users and tokens of their
// own (ids "JR-..."), builders for sales, goals, registers and absences
// dated against the database server's calendar, and the calls. The demo's
// own sales, goals and registers stay in place, so the tests pick their own
// rows out of lists that span every company, or read the figures of a
// company of their own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/jobs/jobs_test_support.h"
#include "tests/services/support/session_token_rows.h"

namespace zelto::test {

using json = nlohmann::ordered_json;

// Days of the current month, as SQL expressions: its first and last day, and
// the last day of the month before.
inline constexpr const char* kFirstDay = "ADDDATE(LAST_DAY(CURDATE() - INTERVAL 1 MONTH), 1)";
inline constexpr const char* kLastDay = "LAST_DAY(CURDATE())";
inline constexpr const char* kToday = "CURDATE()";
inline constexpr const char* kPreviousMonth = "LAST_DAY(CURDATE() - INTERVAL 1 MONTH)";

// A sales document; only the id is required.
struct SaleRow {
    const char* id;
    const char* empresa = "JR-E1";
    const char* valor = "0";
    const char* day = kToday;  // SQL date expression
    const char* natureza = "JR-NAT-V";
    const char* cancelado = "0";
    const char* excluido = "0";
    const char* vendedor = "JR-PBETO";
    const char* usuario = "JR-U-VEN";
    const char* numero = "1";
    const char* registered = "now()";  // SQL date-time expression
    const char* tipooperacao = "1";    // nullptr: null
};

class JobsResultsTest : public JobsTest {
protected:
    static constexpr const char* kForm = "Content-Type: application/x-www-form-urlencoded\r\n";
    // Every table a results test writes; rows "JR-..." go at the end of each test.
    static const std::vector<std::string>& OwnTables() {
        static const std::vector<std::string> tables = {
            "pessoa", "empresa", "usuario", "usuariosessaotoken", "naturezaoperacao", "metavenda",
            "movimentosaida", "movimentosaidaproduto", "movimentosaidapagamento", "produto", "aberturacaixa",
            "fechamentocaixa", "movimentocaixa", "condicaopagamento", "ocorrenciacolaborador"};
        return tables;
    }

    void SetUp() override {
        // Six companies (the sixth's person is deleted), with a maximum of
        // 1000.00 cash in a register.
        Sql("insert into pessoa (pessoa_id, codigo, nome, nomecontato, imagem_id, flagexcluido) values"
            " ('JR-PE1', 'JR01', 'JR Loja Norte', 'Gerente Norte', 'IMG-JRN', '0'),"
            " ('JR-PE2', 'JR02', 'JR Loja Sul', 'Gerente Sul', null, null),"
            " ('JR-PE3', 'JR03', 'JR Loja Leste', null, null, '0'),"
            " ('JR-PE4', 'JR04', 'JR Loja Oeste', null, null, '0'),"
            " ('JR-PE5', 'JR05', 'JR Loja Centro', null, null, '0'),"
            " ('JR-PE6', 'JR06', 'JR Loja Antiga', null, null, '1')");
        Sql("insert into empresa (empresa_id, pessoa_id, pdv_valormaximocaixa, flagexcluido) values"
            " ('JR-E1', 'JR-PE1', 1000, '0'), ('JR-E2', 'JR-PE2', 1000, null), ('JR-E3', 'JR-PE3', 1000, '1'),"
            " ('JR-E4', 'JR-PE4', 1000, '0'), ('JR-E5', 'JR-PE5', 1000, '0'), ('JR-E6', 'JR-PE6', 1000, '0')");
        // Staff of the first company (one dismissed, one deleted), of the
        // second and of the third.
        Sql("insert into pessoa (pessoa_id, nome, apelido, imagem_id, colaboradorempresa_id, flagdemissao,"
            " flagexcluido) values"
            " ('JR-PANA', 'JR Ana Souza', 'Aninha', 'IMG-JRA', 'JR-E1', '0', '0'),"
            " ('JR-PBETO', 'JR Beto Lima', 'Beto', null, 'JR-E1', null, null),"
            " ('JR-PCAIO', 'JR Caio Demitido', 'Caio', null, 'JR-E1', '1', '0'),"
            " ('JR-PDORA', 'JR Dora Excluida', 'Dora', null, 'JR-E1', '0', '1'),"
            " ('JR-PEVA', 'JR Eva Sul', 'Eva', null, 'JR-E2', '0', '0'),"
            " ('JR-PFABIO', 'JR Fabio Leste', 'Fabio', null, 'JR-E3', '0', '0')");
        // A privileged manager and a seller of the first company, a
        // privileged director of no company, a privileged user of the second
        // company, and a deleted privileged user of the first.
        Sql("insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, flagprivilegiado,"
            " flagexcluido) values"
            " ('JR-U-GER', 'JR-PANA', 'JR-E1', 'JR Gerente', 'jrgerente', 'x', '1', '0'),"
            " ('JR-U-VEN', 'JR-PBETO', 'JR-E1', 'JR Vendedor', 'jrvendedor', 'x', '0', null),"
            " ('JR-U-DIR', null, null, 'JR Diretor', 'jrdiretor', 'x', '1', '0'),"
            " ('JR-U-SUL', 'JR-PEVA', 'JR-E2', 'JR Sul', 'jrsul', 'x', '1', '0'),"
            " ('JR-U-DEL', 'JR-PANA', 'JR-E1', 'JR Antigo', 'jrantigo', 'x', '1', '1')");
        Sql(SessionTokenRowsSql({{"JR-TOK-GER", "JR-U-GER", "g", "ZeltoWeb", "'2020-01-01'"},
                                 {"JR-TOK-VEN", "JR-U-VEN", "v"},
                                 {"JR-TOK-DIR", "JR-U-DIR", "d"},
                                 {"JR-TOK-SUL", "JR-U-SUL", "s"},
                                 {"JR-TOK-DEL", "JR-U-DEL", "x"}}));
        Sql("insert into naturezaoperacao (naturezaoperacao_id, codigo, nome, flagtipooperacao) values"
            " ('JR-NAT-V', 'J5102', 'JR VENDA', '1'), ('JR-NAT-D', 'J1202', 'JR DEVOLUCAO', '3')");
    }

    void TearDown() override {
        for (const std::string& table : OwnTables())
            Sql("delete from " + table + " where " + table + "_id like 'JR-%'");
    }

    static void AddSale(const SaleRow& s) {
        const std::string tipo = s.tipooperacao ? "'" + std::string(s.tipooperacao) + "'" : "null";
        Sql("insert into movimentosaida (movimentosaida_id, empresa_id, vendedor_pessoa_id, usuario_id,"
            " naturezaoperacao_id, numeromovimento, data, datacadastro, valortotal, flagtipooperacao, flagcancelado,"
            " flagexcluido) values ('" + std::string(s.id) + "', '" + s.empresa + "', '" + s.vendedor + "', '" +
            s.usuario + "', '" + s.natureza + "', '" + s.numero + "', " + s.day + ", " + s.registered + ", " +
            s.valor + ", " + tipo + ", '" + s.cancelado + "', '" + s.excluido + "')");
    }

    // A payment of a sale: "TROCA" (returned goods, kind 6) or cash.
    static void AddPayment(const std::string& id, const std::string& sale, const std::string& valor,
                           bool returned_goods) {
        Sql("insert into movimentosaidapagamento (movimentosaidapagamento_id, movimentosaida_id,"
            " nomecondicaopagamento, tipopagamento, valor) values ('" + id + "', '" + sale + "', " +
            (returned_goods ? "'TROCA', 6" : "'DINHEIRO', 1") + ", " + valor + ")");
    }

    static void AddGoal(const std::string& id, const std::string& empresa, const std::string& day,
                        const std::string& valor, const std::string& realizado = "0", const std::string& troca = "0") {
        Sql("insert into metavenda (metavenda_id, empresa_id, data, valor, valor_realizado, valor_realizado_troca)"
            " values ('" + id + "', '" + empresa + "', " + day + ", " + valor + ", " + realizado + ", " + troca + ")");
    }

    // This month: the first company's goal is 1000.00 (two days), the
    // second's 500.00. The first sold 500.00 (40.00 of it paid with returned
    // goods) and 300.00: 760.00 net, 76 % of its goal. The second sold
    // 260.00. A cancelled sale (with its returned goods) and a return count
    // nowhere.
    static void MonthOfTwoCompanies() {
        AddGoal("JR-M1", "JR-E1", kFirstDay, "600");
        AddGoal("JR-M2", "JR-E1", kLastDay, "400");
        AddGoal("JR-M3", "JR-E2", kToday, "500");
        AddSale({.id = "JR-S1", .valor = "500", .day = kFirstDay});
        AddSale({.id = "JR-S2", .valor = "300"});
        AddSale({.id = "JR-S3", .valor = "900", .cancelado = "1"});
        AddSale({.id = "JR-S4", .valor = "700", .natureza = "JR-NAT-D"});
        AddSale({.id = "JR-S5", .empresa = "JR-E2", .valor = "260"});
        AddPayment("JR-MP1", "JR-S1", "460", false);
        AddPayment("JR-MP2", "JR-S1", "40", true);
        AddPayment("JR-MP3", "JR-S3", "900", true);
    }

    // Staff events (purpose 8 is an absence), one row of values each.
    static void AddEvents(const std::vector<std::string>& rows) {
        std::string values;
        for (const std::string& row : rows) values += (values.empty() ? "(" : ", (") + row + ")";
        Sql("insert into ocorrenciacolaborador (ocorrenciacolaborador_id, empresa_id, pessoa_id, flagfinalidade,"
            " dataeventoinicio, flagexcluido) values " + values);
    }

    static HttpAnswer Call(const std::string& route, const std::string& token, const std::string& extra = "") {
        return Post("/zelto/jobs/" + route, kForm, "token=" + token + extra);
    }
    static json CallJson(const std::string& route, const std::string& token, const std::string& extra = "") {
        const HttpAnswer answer = Call(route, token, extra);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body);
    }

    // The rows of a list envelope whose `key` starts with "JR", in answer order.
    static std::vector<json> OwnRows(const json& reply, const std::string& name, const std::string& key) {
        std::vector<json> rows;
        for (const json& row : reply["data"][name])
            if (row[key].is_string() && row[key].get<std::string>().rfind("JR", 0) == 0) rows.push_back(row);
        return rows;
    }

    static int IntScalar(const std::string& sql) { return std::stoi(Scalar(sql)); }
    // Day of the month today and days in the month, by the database server.
    static int DayOfMonth() { return IntScalar("select dayofmonth(now())"); }
    static int DaysInMonth() { return IntScalar("select day(last_day(now()))"); }
    // What a value reaches by the month's end at the pace of the days gone,
    // rounded half up to `places` decimals.
    static double Projected(double value, int places) {
        const double scale = places == 0 ? 1 : 10;
        return std::floor(value / DayOfMonth() * DaysInMonth() * scale + 0.5) / scale;
    }
    // The Portuguese name of the month `back` months before the current one.
    static std::string MonthName(int back) {
        static const char* const names[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                            "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
        return names[IntScalar("select month(curdate() - interval " + std::to_string(back) + " month)") - 1];
    }
};

}  // namespace zelto::test
