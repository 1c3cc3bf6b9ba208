// The statements of the sales screens (results_sales.cpp): this month's
// product mix, lines per sale, largest sales and sales per day. `empresa_id`
// is the company of the token's user (empty: every company).
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// This month's product mix: distinct goods sold against the products there
// are (one row).
std::string ProductMixSql();
// This month's lines, sales and lines per sale (one row).
std::string ItemsPerSaleSql();
// The largest sale of each of the three companies whose largest sale this
// month is largest.
std::string LargestSalesSql();
// This month's valid sales per day ("dia", "valor" in units of ten thousand).
std::string DailySalesSql(std::string_view empresa_id);

}  // namespace zelto::jobs
