// The bench database's rows: 50 companies, 5,000 sales of today, a month of
// per-day summary rows and a goal per company for today, and a privileged
// manager with a token of today.
//
// The summary rows are the 31 days that end on the Saturday of the current
// week (the monitor's week starts on Sunday), so "semana" finds seven days per
// company whatever the weekday. Days counted back from today would leave a
// Sunday's week without any row, and the route would answer no companies.
#pragma once

#include <string>

namespace zelto::bench {

inline constexpr const char* kBenchToken = "BENCH-TOKEN-GERENTE";
inline constexpr int kCompanies = 50;
inline constexpr int kSales = 5000;
inline constexpr int kSummaryDays = 31;
// The Saturday of the current week, Sunday to Saturday.
inline constexpr const char* kWeekEnd = "ADDDATE(CURDATE(), INTERVAL 7 - DAYOFWEEK(CURDATE()) day)";

inline std::string SecureBenchRowsSql() {
    std::string sql;
    for (int c = 1; c <= kCompanies; ++c) {
        const std::string n = std::to_string(c);
        const std::string id = "'BENCH-EMP-" + n + "'";
        sql += "insert into empresa (empresa_id, empresa_codigo, empresa_nome, flagexcluido) values (" + id +
               ", 'B" + n + "', 'LOJA BENCH " + n + "', '0');\n";
        sql += "insert into metavenda (metavenda_id, empresa_id, data, valor) values ('BENCH-MV-" + n + "', " + id +
               ", CURDATE(), " + std::to_string(1000 + c * 10) + ");\n";
        std::string rows;
        for (int d = 1; d <= kSummaryDays; ++d) {
            const std::string day = std::to_string(d);
            if (!rows.empty()) rows += ", ";
            rows += "('BENCH-RD-" + n + "-" + day + "', " + id + ", ADDDATE(" + kWeekEnd + ", INTERVAL -" +
                    std::to_string(d - 1) + " day), " +
                    std::to_string(900 + c + d) + ", 12.5, " + std::to_string(30 + d % 7) + ", 1, " +
                    std::to_string(500 + c) + ", 1000)";
        }
        sql += "insert into movimentosaida_resumo_dia (movimentosaida_resumo_dia_id, empresa_id, data, valortotal,"
               " valortotal_canceladas, quantidadevendas, quantidadevendas_canceladas, valortotalcmv, meta) values " +
               rows + ";\n";
    }
    std::string sales;
    for (int s = 1; s <= kSales; ++s) {
        const std::string n = std::to_string(s);
        if (!sales.empty()) sales += ", ";
        sales += "('BENCH-MS-" + n + "', 'BENCH-EMP-" + std::to_string(1 + s % kCompanies) + "', CURDATE(), " +
                 std::to_string(10 + s % 90) + ".50, " + std::to_string(5 + s % 40) + ", '1', '" +
                 (s % 25 == 0 ? "1" : "0") + "')";
        if (s % 500 == 0) {
            sql += "insert into movimentosaida (movimentosaida_id, empresa_id, data, valortotal, valortotalcmv,"
                   " flagtipooperacao, flagcancelado) values " + sales + ";\n";
            sales.clear();
        }
    }
    sql += "insert into usuario (usuario_id, codigo, nome, login, flagprivilegiado, flagexcluido) values"
           " ('BENCH-GERENTE', '9900', 'GERENTE BENCH', 'benchgerente', '1', '0');\n";
    sql += "insert into usuariosessaotoken (usuariosessaotoken_id, usuario_id, datahoralogin) values ('" +
           std::string(kBenchToken) + "', 'BENCH-GERENTE', CURDATE());\n";
    return sql;
}

}  // namespace zelto::bench
