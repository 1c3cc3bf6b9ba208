// The employee-app endpoint on a throw-away copy of the demo database with the
// test fixture and the dashboard benchmark's rows (dashboard_bench_data.h).
// Prints "port <n> database <name>" and serves until it is stopped.
#include "bench/jobs/dashboard_bench_data.h"
#include "bench/support/bench_server.h"
#include "services/jobs/server.h"
#include "web/app_context.h"

using namespace zelto;

int main() {
    return bench::ServeUntilStopped("benchdash", bench::kDashboardBenchRows, [](web::TWebAppContext& context) {
        context.Add<TFuncionarioRestServer>("/jobs/*");
    });
}
