// The manager-app tests' server and calls: one copy of the demo store (with
// the app fixture) and one server for the whole binary, mounting
// TSecureServer at "/secure/*".
#pragma once

#include <string>
#include <string_view>

#include "tests/services/support/app_route_test.h"

namespace zelto::test {

class ManagerAppTest : public AppRouteTest {
protected:
    static void SetUpTestSuite();

    // `headers`: extra header lines, each ending in "\r\n" (no "Accept" unless given).
    static HttpAnswer Get(std::string_view path, std::string_view headers = "");
};

}  // namespace zelto::test
