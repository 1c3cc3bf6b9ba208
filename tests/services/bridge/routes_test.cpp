// The bridge's route table through real HTTP: every route is found with the
// "Accept" header it declares.
#include "tests/services/bridge/bridge_test_support.h"

namespace zelto::test {
namespace {

using BridgeRoutesTest = BridgeTest;

TEST_F(BridgeRoutesTest, HtmlRoutesNeedTheHtmlAcceptHeader) {
    EXPECT_EQ(Get("/zelto/bridge/deleteact", "").status, 404);
    EXPECT_EQ(Get("/zelto/bridge/deleteact").status, 200);
}

}  // namespace
}  // namespace zelto::test
