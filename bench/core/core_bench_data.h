// The rows the core benchmark looks up, shared by the bench server (which
// writes them) and the raw-client baselines (which run the routes' SQL for
// them).
#pragma once

#include <string>

namespace zelto::bench {

// Among 5,000 other products and people, so the lookups go through the
// indexes as on a store's database.
inline constexpr int kFillerRows = 5000;
inline constexpr const char* kProductCode = "BENCH01";
inline constexpr const char* kTaxBarcode = "7891000100103";
inline constexpr const char* kPackagingBarcode = "17891000100100";
inline constexpr const char* kPersonCpf = "52998224725";

// During a sale the till asks the credit of the customer above (kPersonCpf) at
// a company that shares credit with another one: a credit limit, open
// receivables at both companies and store-credit titles.
inline constexpr const char* kCreditCompany = "BENCH-E1";
inline constexpr const char* kCreditCustomer = "BENCH-PS";

// Invoicing consumes a pre-sale (it is marked processed), so the server
// writes enough unprocessed ones for three runs of 500 invoicings through HTTP
// and 500 by hand (a p99 of 500 samples rests on its five slowest):
// "BENCH-PV-<1..kPreSales>", each with kPreSaleItems items and one payment.
inline constexpr int kPreSales = 3000;
inline constexpr int kPreSaleItems = 20;
inline std::string PreSaleId(int n) { return "BENCH-PV-" + std::to_string(n); }

}  // namespace zelto::bench
