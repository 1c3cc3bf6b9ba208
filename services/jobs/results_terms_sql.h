// The pieces of SQL that the results screens share: the month windows of the
// database server's calendar, the tests a sale must pass to count, the
// companies that take part (those with a sales goal), the month-end
// projection and the month names the app shows. Each builder gives a
// condition or an expression to paste into a query; the only value that is
// not SQL text of ours, the user's company, enters through CompanyFilter,
// quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// `x`, a DATE column, in the current month. The column is compared as it is,
// so its index serves the range; a DATETIME column would lose the last day's
// times after midnight, so these windows take DATE columns only.
std::string InCurrentMonth(std::string_view x);
// The current month and the five before it.
std::string InSixMonths(std::string_view x);
// The month before the current one.
std::string InPreviousMonth(std::string_view x);
// The current month as the staff screens bound it (from the first day to the
// month's last day, by now()).
std::string InAbsenceMonth(std::string_view x);

// A one-character flag that is unset: null reads as '0'.
std::string FlagUnset(std::string_view column);
// A sales document `alias` joined with its nature `nature` that counts as a
// sale: not cancelled, not deleted, of a sales nature.
std::string ValidSale(std::string_view alias, std::string_view nature);

// The company has at least one sales goal.
std::string IsGoalCompany(std::string_view empresa_column);
// " and <column> = 'X'", or nothing for an empty X (all companies).
std::string CompanyFilter(std::string_view column, std::string_view empresa_id);

// What `value` becomes by the month's last day at the pace of the days gone.
std::string MonthEndProjection(std::string_view value);
// The Portuguese name of MONTHNAME(`month_name`).
std::string PortugueseMonthName(std::string_view month_name);

// The sum of the payments made with returned goods ('TROCA') of documents
// `ms` that are neither cancelled nor deleted, dated within `window` (a
// condition on ms), further restricted by `extra` (" and ..."); null when
// there are none.
std::string ReturnsSum(std::string_view window, std::string_view extra);
// The same payments summed per company of their document: empresa_id,
// valortroca; a company without any has no row.
std::string ReturnsByCompany(std::string_view window);

}  // namespace zelto::jobs
