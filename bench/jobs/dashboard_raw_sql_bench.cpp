// The raw baseline of "dashhome" (periodo mes, one company): the statements
// one request runs (the token's user, the company, the period's sales, the
// monthly sales behind the calendar totals and the history, open registers,
// returns and the server's time),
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
#include "services/jobs/operations.h"
#include "services/jobs/dashboard_dates.h"
#include "services/jobs/dashboard_figures.h"
#include "services/jobs/dashboard_sql.h"
#include "services/jobs/token_user.h"
#include "util/text.h"

using namespace zelto;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database> <threads> <seconds>\n", argv[0]);
        return 2;
    }
    const DateTime today = DateTime::Now().DatePart();
    const jobs::DashboardPeriod period = *jobs::DashboardPeriodOf("mes", today);
    const std::string company = bench::kDashboardCompany;
    std::vector<std::string> statements = {
        jobs::TokenUserSql(bench::kDashboardToken),
        jobs::DashboardCompanySql(company),
        jobs::DashboardPeriodSalesSql(period.start, period.end, company),
        jobs::DashboardMonthlySalesSql(jobs::FirstDayOfMonth(today, -jobs::kDashboardHistoryMonths), company),
        jobs::DashboardOpenRegistersSql(period.start, period.end, company),
        jobs::DashboardReturnsSql(period.start, period.end, company),
        "SELECT NOW() DATA;",
    };
    for (std::string& sql : statements) sql = Utf8ToLatin1(sql);
    const double rate = bench::RawStatementRate(argv[1], statements, std::atoi(argv[2]), std::atof(argv[3]));
    if (rate < 0) return 1;
    std::printf("queries/s %.1f\n", rate);
    return 0;
}
