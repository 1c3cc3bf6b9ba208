// The pre-sale endpoint on a throw-away copy of the demo database with the
// test fixture and the benchmark's product summaries (prevenda_bench_data.h).
// Prints "port <n> database <name>" and serves until it is stopped
// (SIGINT/SIGTERM).
#include "bench/prevenda/prevenda_bench_data.h"
#include "bench/support/bench_server.h"
#include "services/prevenda/server.h"
#include "web/app_context.h"

using namespace zelto;

int main() {
    return bench::ServeUntilStopped("benchprevenda", bench::kPreSaleBenchRows, [](web::TWebAppContext& context) {
        context.Add<TPrevendaServer>("/prevenda/*");
    });
}
