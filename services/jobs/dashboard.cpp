// The route of the employee app's home-screen dashboard: the period the app
// asks for, the token's user, and the dashboard itself on the service-wide
// connection.
#include "services/jobs/operations.h"

#include "data/connection.h"
#include "data/shared_connection.h"
#include "services/jobs/dashboard_dates.h"
#include "services/jobs/dashboard_figures.h"
#include "services/jobs/dashboard_sql.h"
#include "services/jobs/token_user.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kRefused = "{\"success\":0}";

}  // namespace

std::optional<DashboardPeriod> DashboardPeriodOf(std::string_view periodo, DateTime today) {
    const DateTime day = today.DatePart();
    if (periodo == "dia") return DashboardPeriod{day, day};
    if (periodo == "semana") {
        // The week that begins on Monday, moved back one day: Sunday to
        // Saturday, and on a Sunday the seven days that ended yesterday.
        const int days_since_monday = (day.Decode().day_of_week + 5) % 7;
        const DateTime monday = AddDays(day, -days_since_monday);
        return DashboardPeriod{AddDays(monday, -1), AddDays(monday, 5)};
    }
    if (periodo == "mes") return DashboardPeriod{FirstDayOfMonth(day), LastDayOfMonth(day)};
    return std::nullopt;
}

std::string GetMobileDashboard(std::string_view token, std::string_view empresa_id,
                               const std::optional<DashboardPeriod>& period) {
    // A period the app does not know has no dates to read figures for.
    if (!period) return std::string(kRefused);
    // The token's user on a connection of its own, freed before the
    // service-wide connection is taken.
    const TokenUser user = ReadTokenUser(token, *NewDatabaseConnection());
    if (!user.privileged) return std::string(kRefused);

    // The service-wide connection, connected, held for the whole dashboard:
    // a dropped one is connected again rather than read as a day of zeros.
    SharedConnectionLease shared = GetSharedConnection();
    TZeltoDashBoardMobile dashboard(*shared, DateTime::Now());
    dashboard.DataIni = period->start;
    dashboard.DataFim = period->end;
    dashboard.Empresa_id = empresa_id.empty() ? user.empresa_id : std::string(empresa_id);
    dashboard.Execute();
    return dashboard.GetJSON();
}

}  // namespace zelto::jobs
