// The raw baseline of "dashhome" (periodo mes, one company): the statements
// one request runs (the token's user, the company, the sales figures, open
// registers, returns, the server's time and the thirteen-month history),
// built by the endpoint's own SQL builders and run in a loop with the MariaDB
// C client on kept connections, fetching every row.
//   dashboard_raw_sql_bench <database> <threads> <seconds>
// Prints "queries/s <rate>" (one query: one request's statements). The
// service runs the dashboard on its one service-wide connection, so the fair
// baseline is one thread. Server from ZELTO_DB_HOST/PORT/USER/PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/jobs/dashboard_bench_data.h"
#include "bench/support/raw_mysql.h"
#include "services/jobs/dashboard.h"
#include "services/jobs/dashboard_dates.h"
#include "services/jobs/dashboard_sql.h"
#include "util/text.h"

using namespace zelto;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const DateTime today = DateTime::Now().DatePart();
    const jobs::DashboardPeriod period = *jobs::DashboardPeriodOf("mes", today);
    const DateTime month = jobs::FirstDayOfMonth(today);
    const DateTime previous = jobs::FirstDayOfMonth(today, -1);
    const jobs::DashboardSalesDates dates{period.start,
                                          period.end,
                                          month,
                                          jobs::LastDayOfMonth(today),
                                          previous,
                                          jobs::LastDayOfMonth(previous),
                                          *DateTime::FromParts(today.Decode().year, 1, 1)};
    const std::string company = bench::kDashboardCompany;
    std::vector<std::string> statements = {
        jobs::DashboardTokenUserSql(bench::kDashboardToken),
        jobs::DashboardCompanySql(company),
        jobs::DashboardSalesSql(dates, company),
        jobs::DashboardOpenRegistersSql(period.start, period.end, company),
        jobs::DashboardReturnsSql(period.start, period.end, company),
        "SELECT NOW() DATA;",
        jobs::DashboardMonthlySalesSql(jobs::FirstDayOfMonth(today, -13), jobs::AddDays(month, -1), company),
    };
    for (std::string& sql : statements) sql = Utf8ToLatin1(sql);
    const double rate = bench::RawStatementRate(argv[1], statements, std::atoi(argv[2]), std::atof(argv[3]));
    if (rate < 0) return 1;
    std::printf("queries/s %.0f\n", rate);
    return 0;
}
