// The manager-app endpoint on a throw-away copy of the demo database with the
// test fixture and the bench rows (secure_bench_data.h). Prints
// "port <n> database <name>" and serves until it is stopped (SIGINT/SIGTERM).
#include <signal.h>

#include <cstdio>
#include <string>

#include "bench/secure/secure_bench_data.h"
#include "services/secure/server.h"
#include "tests/services/support/app_test_env.h"
#include "web/app_context.h"

using namespace zelto;

int main() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // every thread started below inherits the mask

    test::AppTestEnv env("benchsecure");
    env.Db().Execute(bench::SecureBenchRowsSql());
    env.StartServer([](web::TWebAppContext& context) { context.Add<TSecureServer>("/secure/*"); });
    std::printf("port %u database %s\n", static_cast<unsigned>(env.Port()), env.Db().Name().c_str());
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
