// The statements of the goal screens (results_goals.cpp). `empresa_id` is the
// company of the token's user (empty: every company), `privileged` whether
// that user may see money figures; both come from TokenUserSql's row. Every
// other value from a request enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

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

}  // namespace zelto::jobs
