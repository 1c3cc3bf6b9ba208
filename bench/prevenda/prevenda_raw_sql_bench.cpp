// The raw baseline: the product search the pre-sale app's "listaprodutos"
// runs per request, built by the endpoint's own SQL builder and run in a loop
// with the MariaDB C client, each thread on its own kept connection,
// fetching every row.
//   prevenda_raw_sql_bench <database> <cola|all> <threads> <seconds>
// Prints "queries/s <rate>". Server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/raw_mysql.h"
#include "services/prevenda/presale_reads_sql.h"
#include "util/text.h"

using namespace zelto;

int main(int argc, char** argv) {
    const std::string search = argc == 5 ? argv[2] : "";
    if (argc != 5 || (search != "cola" && search != "all")) {
        std::fprintf(stderr, "usage: %s <database> <cola|all> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> statements = {
        Utf8ToLatin1(prevenda::ProductSummarySearchSql(search == "cola" ? "COLA" : ""))};
    const double rate = bench::RawStatementRate(argv[1], statements, std::atoi(argv[3]), std::atof(argv[4]));
    if (rate < 0) return 1;
    std::printf("queries/s %.0f\n", rate);
    return 0;
}
