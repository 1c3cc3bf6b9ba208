// The statements of the absence screens (results_absences.cpp): absences per
// company and the staff with the most absences this month.
#pragma once

#include <string>

namespace zelto::jobs {

// Each live company that has staff, with its absences this month; only those with any.
std::string MonthAbsencesSql();
// The ten people with the most absences this month (the screen's title says five).
std::string TopAbsencesSql();

}  // namespace zelto::jobs
