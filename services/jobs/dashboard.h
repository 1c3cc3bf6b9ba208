// The sales dashboard of the employee app's home screen ("dashhome"): for a
// privileged user, the sales of one company or of all over a period, the
// month, previous month and year totals, open registers, services,
// deliveries, cancellations, discounts and returns, and a thirteen-month
// history, as one JSON object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::jobs {

struct DashboardPeriod {
    DateTime start;  // dates at 00:00
    DateTime end;
};

// "dia": today; "semana": Sunday to Saturday of the week that began on the
// Monday before or on today, less one day; "mes": the calendar month. The
// text is compared exactly; any other gives none.
std::optional<DashboardPeriod> DashboardPeriodOf(std::string_view periodo, DateTime today);

// The route operation: {"success":0} for a token whose user is not
// privileged, or an unknown period (none).
std::string GetMobileDashboard(std::string_view token, std::string_view empresa_id,
                               const std::optional<DashboardPeriod>& period);

}  // namespace zelto::jobs
