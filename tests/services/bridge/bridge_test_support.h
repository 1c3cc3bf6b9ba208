// The bridge tests' server: one copy of the demo store, one program folder and
// one server for the whole binary. The app fixture replaces the demo's
// companies, people and products (tests/services/support); a test that needs a
// company, definition or product of its own adds rows with ids of its own and
// removes them, and a test that leaves files in the program folder removes
// them.
#pragma once

#include "tests/services/support/app_route_test.h"

namespace zelto::test {

class BridgeTest : public AppRouteTest {
protected:
    static void SetUpTestSuite();
};

}  // namespace zelto::test
