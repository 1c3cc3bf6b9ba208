// What the benchmarks' servers share: a throw-away copy of the demo database
// with the test fixture and the benchmark's own rows, one endpoint mounted as
// the service mounts it, "port <n> database <name>" printed for run.sh, and
// serving until SIGINT or SIGTERM. (Header only; link zelto_app_test_support.)
#pragma once

#include <signal.h>

#include <cstdio>
#include <string>

#include "tests/services/support/app_test_env.h"
#include "util/allocator_settings.h"
#include "web/app_context.h"

namespace zelto::bench {

// `rows_sql` is run in the database (its text as the database takes it).
inline int ServeUntilStopped(const std::string& tag, const std::string& rows_sql,
                             void (*mount)(web::TWebAppContext& context)) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // every thread started below inherits the mask
    ApplyAllocatorSettings();  // as the service executable does

    test::AppTestEnv env(tag);
    if (!rows_sql.empty()) env.Db().Execute(rows_sql);
    env.StartServer(mount);
    std::printf("port %u database %s\n", static_cast<unsigned>(env.Port()), env.Db().Name().c_str());
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}

}  // namespace zelto::bench
