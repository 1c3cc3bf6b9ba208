// The route of the employee app's home-screen dashboard: the period the app
// asks for, the token's user, and the dashboard itself, on a pooled session
// of its own like every other route, so callers at once read side by side.
#include "services/jobs/operations.h"

#include "data/session/connection.h"
#include "data/session/shared_connection.h"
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
    // One pooled session, connected, held for the token and the whole
    // dashboard; the service-wide connection would make callers at once wait
    // for each other.
    const ConnectionPtr connection = NewDatabaseConnection();
    const TokenUser user = ReadTokenUser(token, *connection);
    if (!user.privileged) return std::string(kRefused);

    TZeltoDashBoardMobile dashboard(*connection, DateTime::Now());
    dashboard.DataIni = period->start;
    dashboard.DataFim = period->end;
    dashboard.Empresa_id = empresa_id.empty() ? user.empresa_id : std::string(empresa_id);
    dashboard.Execute();
    // The reply's time is the database server's clock, which the data layer
    // reads on the service-wide connection: a dropped one is connected again
    // first (and released at once) rather than answering a zero time.
    GetSharedConnection();
    return dashboard.GetJSON();
}

}  // namespace zelto::jobs
