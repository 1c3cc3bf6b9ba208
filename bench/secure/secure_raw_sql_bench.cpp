// The raw baseline: what one monitor request runs (the token test, the
// token's user, the request row the privilege check looks for, then the
// period's summary and live queries) in a loop with the MariaDB C client,
// each thread on its own kept connection, fetching every row.
//   secure_raw_sql_bench <database> <hoje|semana> <threads> <seconds>
// Prints "requests/s <rate>" (one rate unit: the statements of one request).
// Server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/secure/secure_bench_data.h"
#include "bench/support/raw_mysql.h"
#include "services/secure/sales_monitor_sql.h"
#include "util/text.h"

using namespace zelto;
using namespace zelto::secure;

namespace {

std::vector<std::string> RequestStatements(const std::string& kind) {
    const std::string token = "'" + std::string(bench::kBenchToken) + "'";
    std::vector<std::string> sql = {
        "select t.usuariosessaotoken_id from usuariosessaotoken t inner join usuario u on (u.usuario_id = t.usuario_id)"
        " where coalesce(u.flagexcluido,'0')='0' and date(t.datahoralogin) = CURDATE() and t.usuariosessaotoken_id = " +
            token,
        "select coalesce(u.flagprivilegiado,0) flagprivilegiado, u.perfil_id, u.descontomaximopermitido, t.* "
        "from usuariosessaotoken t inner join usuario u on (u.usuario_id = t.usuario_id) "
        "where t.usuariosessaotoken_id = " + token + " and coalesce(u.flagexcluido,'0')='0'",
        "select * from liberacaoremota l where l.liberacaoremota_id = ''",
    };
    const SalesMonitorPeriod& period = SalesMonitorPeriodFor(ToUpperAscii(kind));
    if (!period.summary_where.empty()) sql.push_back(SalesSummarySql(period.summary_where));
    if (!period.live_where.empty()) sql.push_back(SalesLiveSql(period.live_where));
    return sql;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database> <hoje|semana> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const std::vector<std::string> statements = RequestStatements(argv[2]);
    const int threads = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const double rate = bench::RawStatementRate(database, statements, threads, seconds);
    if (rate < 0) return 1;
    std::printf("requests/s %.0f\n", rate);
    return 0;
}
