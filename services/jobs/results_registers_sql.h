// The statements of the cash register screens (results_registers.cpp): a
// cash bag's closings, today's openings and the registers still open. The
// seal number from a request enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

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

}  // namespace zelto::jobs
