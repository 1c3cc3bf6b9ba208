// The statement of the shift calendar (shift_calendar.cpp), built in
// shift_calendar_sql.cpp. The company from a request enters as a literal that
// reads alike with and without NO_BACKSLASH_ESCAPES, since the statement is
// also kept as a file to be run again by hand.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// The calendar's events of the plans of `empresa_id` (every company when it
// is empty).
std::string ShiftCalendarSql(std::string_view empresa_id);

}  // namespace zelto::jobs
