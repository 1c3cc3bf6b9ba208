/*
 * Lowers the soft descriptor limit to several values and checks that RaiseOpenFileLimit lifts it
 * to the hard limit while leaving the hard limit unchanged.
 */
#include "service/open_file_limit.h"

#include <gtest/gtest.h>

#include "lowered_file_limit.h"

namespace zelto {
namespace {

TEST(OpenFileLimit, SoftLimitIsRaisedToTheHardLimitWhichStaysAsItWas) {
    const rlim_t hard = test::OpenFileLimit().rlim_max;
    if (hard < 256) GTEST_SKIP() << "a hard limit of " << hard << " leaves no room below it";
    // The three starting points are far below, at 1024 or just under the hard limit, and already
    // equal to it; the last shows a raise with nothing to do still leaves both limits at the hard
    // value.
    for (rlim_t soft : {rlim_t{64}, hard > 1024 ? rlim_t{1024} : hard - 1, hard}) {
        test::LoweredSoftFileLimit lowered(soft);
        RaiseOpenFileLimit();
        rlimit now = test::OpenFileLimit();
        EXPECT_EQ(now.rlim_cur, hard) << "from " << soft;
        EXPECT_EQ(now.rlim_max, hard) << "from " << soft;
    }
}

}  // namespace
}  // namespace zelto
