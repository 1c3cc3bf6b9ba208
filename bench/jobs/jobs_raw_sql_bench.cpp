// The raw baseline: the statements an employee-app route runs per request,
// built by the endpoint's own SQL builders and run in a loop with the MariaDB
// C client, each thread on its own kept connection, fetching every row.
//   jobs_raw_sql_bench <database> <list|category|poll> <threads> <seconds>
// Prints "queries/s <rate>" (one query: one request's statements). Server
// from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/jobs/jobs_bench_data.h"
#include "bench/support/raw_mysql.h"
#include "data/dataset/sql_literals.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/jobs/notifications_sql.h"
#include "util/text.h"

using namespace zelto;

namespace {

// The fixed warehouse as the list reads it.
jobs::Warehouse BenchWarehouse() { return {bench::kWarehouseCompany, bench::kWarehouseStock, ""}; }

// The walk the category subtree makes: one child query per node, then the
// in-list of every node.
void AddSubtree(std::vector<std::string>& statements, std::string& in_list) {
    std::vector<std::string> nodes = {bench::kRootCategory};
    for (int p = 1; p <= 3; ++p) {
        nodes.push_back("BCAT-" + std::to_string(p));
        for (int c = 1; c <= 3; ++c) nodes.push_back("BCAT-" + std::to_string(p) + "-" + std::to_string(c));
    }
    for (const std::string& node : nodes) {
        statements.push_back("select categoria_id  from categoria where (parent_id = " + SqlQuoted(node) + ")");
        in_list += (in_list.empty() ? "(" : ",") + SqlQuoted(node);
    }
    in_list += ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database> <list|category|poll> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string route = argv[2];
    std::vector<std::string> statements;
    if (route == "list" || route == "category") {
        std::string subtree;
        if (route == "category") AddSubtree(statements, subtree);
        statements.push_back(jobs::WarehouseSql("9EC60363-AAF0-4C4A-A543-7194C9869E5F"));
        statements.push_back(jobs::AppProductListSql(BenchWarehouse(), subtree));
    } else {
        const jobs::DevicePoll poll{bench::kDeviceImei, "-23.55", "-46.63", "gps", "12", "0", "87", "true", "3", "0"};
        // A new row id per insert, as the route draws one per poll.
        statements.push_back(ReplaceAll(jobs::DeviceTelemetryInsertSql(poll, "BENCH-ID"), "'BENCH-ID'", "uuid()"));
        statements.push_back(jobs::DeviceNotificationsSql(poll.imei, 0));
    }
    for (std::string& sql : statements) sql = Utf8ToLatin1(sql);
    const double rate = bench::RawStatementRate(argv[1], statements, std::atoi(argv[3]), std::atof(argv[4]));
    if (rate < 0) return 1;
    std::printf("queries/s %.0f\n", rate);
    return 0;
}
