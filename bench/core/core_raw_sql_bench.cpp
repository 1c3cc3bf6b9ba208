// The raw baseline: the SQL a core lookup runs per request, built by the very
// builders the routes use, in a loop with the MariaDB C client, each thread on
// its own kept connection, fetching every row. The box barcode runs both of
// its queries (the code lookup finds nothing, then the box lookup). The
// store credit ("credit") runs its three: the company's credit sharing, the
// customer's documents, then the balance over the scope they give (known
// here, so the third text is built once); the credit limit ("limit") one.
//   core_raw_sql_bench <database> <code|ean|box|cpf|credit|limit> <threads> <seconds>
// Prints "queries/s <rate>" (lookups per second). Server from ZELTO_DB_*.
#include <cstdio>
#include <cstdlib>
#include <string>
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
    const double rate = RawStatementRate(database, statements, threads, seconds);
    if (rate < 0) return 1;
    std::printf("queries/s %.0f\n", rate);
    return 0;
}
