// The rows the core benchmark looks up, shared by the bench server (which
// writes them) and the raw-client baseline (which runs the routes' SQL for
// them).
#pragma once

namespace zelto::bench {

// Among 5,000 other products and people, so the lookups go through the
// indexes as on a store's database.
inline constexpr int kFillerRows = 5000;
inline constexpr const char* kProductCode = "BENCH01";
inline constexpr const char* kTaxBarcode = "7891000100103";
inline constexpr const char* kPackagingBarcode = "17891000100100";
inline constexpr const char* kPersonCpf = "52998224725";

}  // namespace zelto::bench
