// The raw baseline: what one monitor request runs (the token test, the
// token's user, the request row the privilege check looks for, then the
// period's summary and live queries) in a loop with the MariaDB C client,
// each thread on its own kept connection, fetching every row.
//   secure_raw_sql_bench <database> <hoje|semana> <threads> <seconds>
// Prints "requests/s <rate>" (one rate unit: the statements of one request).
// Server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <mysql.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/secure/secure_bench_data.h"
#include "bench/support/raw_mysql.h"
#include "services/secure/sales_monitor_sql.h"
#include "util/text.h"

using namespace zelto;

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
    const bench::Server server;

    mysql_library_init(0, nullptr, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            MYSQL* m = nullptr;
            try {
                m = bench::Raw(server, database);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                failed = 1;
                mysql_thread_end();
                return;
            }
            long local = 0;
            while (!stop.load(std::memory_order_relaxed) && !failed) {
                for (const std::string& sql : statements) {
                    if (mysql_real_query(m, sql.data(), sql.size()) != 0) {
                        std::fprintf(stderr, "query: %s\n", mysql_error(m));
                        failed = 1;
                        break;
                    }
                    MYSQL_RES* result = mysql_store_result(m);
                    while (MYSQL_ROW row = mysql_fetch_row(result)) (void)row;
                    mysql_free_result(result);
                }
                ++local;
            }
            done += local;
            mysql_close(m);
            mysql_thread_end();
        });
    }
    const auto start = bench::Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& w : workers) w.join();
    const double elapsed = bench::Seconds(bench::Clock::now() - start);
    if (failed) return 1;
    std::printf("requests/s %.0f\n", static_cast<double>(done.load()) / elapsed);
    return 0;
}
