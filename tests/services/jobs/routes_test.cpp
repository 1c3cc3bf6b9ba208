// The employee app's route table through real HTTP: the HTML routes are found
// only with an "Accept" header that takes HTML.
#include "tests/services/jobs/jobs_test_support.h"

namespace zelto::test {
namespace {

using JobsRoutesTest = JobsTest;

TEST_F(JobsRoutesTest, NfeAnswersEmptyForAnyId) {
    const HttpAnswer answer = Post("/zelto/jobs/nfe/id/123", "", "");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "");
}

}  // namespace
}  // namespace zelto::test
