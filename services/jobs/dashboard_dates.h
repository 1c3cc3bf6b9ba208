// Calendar steps of the sales dashboard: months are whole calendar months,
// counted from their first day, whatever day of the month today is.
#pragma once

#include "util/datetime.h"

namespace zelto::jobs {

// The first day of the month `shift` months after (negative: before) the
// month of `day`.
inline DateTime FirstDayOfMonth(DateTime day, int shift = 0) {
    const DateParts p = day.Decode();
    const int index = p.year * 12 + (p.month - 1) + shift;
    return *DateTime::FromParts(index / 12, index % 12 + 1, 1);
}

// The last day of the month of `day`.
inline DateTime LastDayOfMonth(DateTime day) { return DateTime(FirstDayOfMonth(day, 1).Days() - 1); }

inline DateTime AddDays(DateTime day, int days) { return DateTime(day.Days() + days); }

}  // namespace zelto::jobs
