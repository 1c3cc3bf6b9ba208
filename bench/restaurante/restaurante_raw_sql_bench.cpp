// The raw baseline: the SQL of a waiter route run in a loop with the MariaDB C
// client, each thread on its own kept connection, fetching every row.
//   restaurante_raw_sql_bench <database> <mesas|mesa> <threads> <seconds>
// Prints "queries/s <rate>". Server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/restaurante/restaurante_bench_queries.h"
#include "bench/support/raw_mysql.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database> <mesas|mesa> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const char* sql = std::strcmp(argv[2], "mesas") == 0 ? zelto::bench::kTablesSql : zelto::bench::kTableOrderSql;
    const double rate = zelto::bench::RawStatementRate(database, {sql}, std::atoi(argv[3]), std::atof(argv[4]));
    if (rate < 0) return 1;
    std::printf("queries/s %.0f\n", rate);
    return 0;
}
