// The core endpoint's route table: the Accept rule, the twin product-code
// paths, query values over placeholders, and the routes every till polls.
#include <gtest/gtest.h>

#include "tests/services/core/core_test_support.h"

namespace zelto::test {
namespace {

class CoreRoutesTest : public CoreTest {};

TEST_F(CoreRoutesTest, BannerAndTheAcceptRule) {
    EXPECT_EQ(GetText("/zelto/core/inicio"), "<html><heading/><body><h2>Zelto - Zelto Core Server </h2></body></html>");
    EXPECT_EQ(Get("/zelto/core/inicio", "").status, 404);
    EXPECT_EQ(Get("/zelto/core/inicio", "application/json").status, 404);
    // Routes without a produced type answer whatever "Accept" says.
    EXPECT_EQ(Get("/zelto/core/getcep/01001000", "application/json").status, 200);
    EXPECT_EQ(Get("/zelto/core/produtocodigo/1", "").status, 200);
}

}  // namespace
}  // namespace zelto::test
