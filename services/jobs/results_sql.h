// The SQL texts behind the employee app's results screens. "X" is the
// company of the token's user (empty: every company), "privileged" whether
// that user may see money figures; both come from TokenUserSql's row. Every
// other value from a request enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs::results {


// ---- absences ----
// Each live company that has staff, with its absences this month; only those with any.
std::string MonthAbsencesSql();
// The ten people with the most absences this month (the screen's title says five).
std::string TopAbsencesSql();

// ---- goals ----
// The company whose net realised sales beat its goal by the most in the
// previous month (one row, none without goals then).
std::string GoalChampionSql();
// That company's staff who are neither deleted nor dismissed.
std::string CompanyStaffSql(std::string_view empresa_id);
// One row: this month's percentages against the goal, their colour codes
// and, for a privileged user, the money figures (zeros otherwise).
std::string StoreGoalPerformanceSql(std::string_view empresa_id, bool privileged);
// One row per month of the last six with a goal, oldest first: goal, sales,
// returns and the share of the goal reached ("part"), with the month's name.
std::string SixMonthSalesSql(std::string_view empresa_id, bool privileged);
// One row per company with a goal this month, by company code.
std::string StoreGoalsSql(bool privileged);
// One row per week of this month that has a goal, in week order.
std::string WeekGoalsSql(std::string_view empresa_id);

// ---- sales ----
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

// ---- cash registers ----
// The closings sealed in one cash bag, summed into one row.
std::string CashBagSql(std::string_view numerolacre);
// The same closings one per row, by opening time.
std::string CashBagRegistersSql(std::string_view numerolacre);
// Each company with a goal: when its first register opened and its last one
// closed today, with the app's colour codes for the opening time.
std::string RegisterOpeningStatusSql();
// The registers opened today and not yet closed, with their cash balance
// against the company's maximum, fullest first.
std::string DayCashStatusSql();

}  // namespace zelto::jobs::results
