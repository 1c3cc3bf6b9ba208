// The raw baseline: the SQL a core lookup runs per request, built by the very
// builders the routes use, in a loop with the MariaDB C client, each thread on
// its own kept connection, fetching every row. The box barcode runs both of
// its queries (the code lookup finds nothing, then the box lookup). The
// store credit ("credit") runs its three: the company's credit sharing, the
// customer's documents, then the balance over the scope they give (known
// here, so the third text is built once); the credit limit ("limit") one.
//   core_raw_sql_bench <database> <code|ean|box|cpf|credit|limit> <threads> <seconds>
// Prints "queries/s <rate>" (lookups per second). Server from ZELTO_DB_*.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/core/core_bench_data.h"
#include "bench/support/raw_mysql.h"
#include "services/core/credit_sql.h"
#include "services/core/store_pages_sql.h"

using namespace zelto::bench;

namespace {

std::vector<std::string> LookupSql(const std::string& kind) {
    using namespace zelto::core;
    if (kind == "code") return {ProductByCodeSql(kProductCode)};
    if (kind == "ean") return {ProductByCodeSql(kTaxBarcode)};
    if (kind == "box") return {ProductByCodeSql(kPackagingBarcode), ProductByPackagingSql(kPackagingBarcode)};
    if (kind == "cpf") return {PersonSql(kPersonCpf)};
    if (kind == "credit")
        return {CompanyCreditSharingSql(kCreditCompany), PersonDocumentsSql(kCreditCustomer),
                StoreCreditBalanceSql(StoreCreditPersonMatch(kCreditCustomer, kPersonCpf, ""),
                                      StoreCreditCompanyFilter(kCreditCompany, true))};
    if (kind == "limit") return {CreditLimitSql(kCreditCompany, kCreditCustomer)};
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> statements = argc == 5 ? LookupSql(argv[2]) : std::vector<std::string>();
    if (statements.empty()) {
        std::fprintf(stderr, "usage: %s <database> <code|ean|box|cpf|credit|limit> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const std::string database = argv[1];
    const int threads = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    const Server server;

    mysql_library_init(0, nullptr, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            MYSQL* m = nullptr;
            try {
                m = Raw(server, database);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                failed = 1;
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
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& w : workers) w.join();
    if (failed) return 1;
    std::printf("queries/s %.0f\n", static_cast<double>(done.load()) / Seconds(Clock::now() - start));
    return 0;
}
