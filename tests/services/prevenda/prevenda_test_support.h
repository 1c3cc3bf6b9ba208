// The pre-sale tests' server: one copy of the demo store and one server for
// the whole binary. The app fixture replaces the demo's companies, people,
// users, tokens and products (tests/services/support); a test that needs rows
// of its own adds them with ids of its own and removes them.
#pragma once

#include "tests/services/support/app_route_test.h"

namespace zelto::test {

class PreSaleTest : public AppRouteTest {
protected:
    static void SetUpTestSuite();
};

}  // namespace zelto::test
