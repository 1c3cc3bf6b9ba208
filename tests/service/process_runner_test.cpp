/*
 * Runs real child processes through RunProcess and checks the exit code, that only standard output
 * is captured, the -1 result for a start that fails or for an empty argument list, and the child's
 * signal mask.
 */
#include <gtest/gtest.h>

#include "service/process_runner.h"

namespace zelto {
namespace {

TEST(RunProcess, GivesExitCodeAndOutput) {
    ProcessResult r = RunProcess({"sh", "-c", "echo listed; echo hidden >&2; exit 3"});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, "listed\n");
}

TEST(RunProcess, ProgramThatCannotStart) {
    EXPECT_EQ(RunProcess({"/nonexistent/systemctl"}).exit_code, -1);
    EXPECT_EQ(RunProcess({}).exit_code, -1);
}

TEST(RunProcess, ChildDoesNotInheritBlockedStopSignals) {
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &old);
    ProcessResult r = RunProcess({"sh", "-c", "grep SigBlk /proc/self/status"});
    // The parent's mask is restored before any check, so a failure cannot leave SIGTERM blocked
    // for later tests.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    // All zeros means the SIGTERM blocked in the parent is no longer blocked in the child.
    EXPECT_EQ(r.output, "SigBlk:\t0000000000000000\n");
}

}  // namespace
}  // namespace zelto
