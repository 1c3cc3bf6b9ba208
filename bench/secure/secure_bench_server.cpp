// The manager-app endpoint on a throw-away copy of the demo database with the
// test fixture and the bench rows (secure_bench_data.h). Prints
// "port <n> database <name>" and serves until it is stopped (SIGINT/SIGTERM).
#include <string>

#include "bench/secure/secure_bench_data.h"
#include "bench/support/bench_server.h"
#include "services/secure/server.h"
#include "web/app_context.h"

using namespace zelto;

int main() {
    return bench::ServeUntilStopped("benchsecure", bench::SecureBenchRowsSql(),
                                    [](web::TWebAppContext& context) { context.Add<TSecureServer>("/secure/*"); });
}
