// The statements of the sales monitor: the per-day summary table for whole
// periods and the sales table for the days the summary does not hold yet.
#pragma once

#include <string>
#include <string_view>

namespace zelto::secure {

// One period the monitor can show: its title and the where clauses of the
// summary and live queries (empty when that query does not run).
struct SalesMonitorPeriod {
    std::string_view title;
    std::string_view summary_where;
    std::string_view live_where;
};

// The period for a kind already in capitals; an unknown kind is today.
const SalesMonitorPeriod& SalesMonitorPeriodFor(std::string_view kind);

// Totals per company from `movimentosaida_resumo_dia` over the period.
std::string SalesSummarySql(std::string_view where);
// Totals per company from `movimentosaida` (sales only) over the period.
std::string SalesLiveSql(std::string_view where);

}  // namespace zelto::secure
