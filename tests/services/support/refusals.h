// The refusals every app endpoint repeats, as tables the endpoint suites
// share: tokens that stand for no valid user, and records held open by a
// desktop session of the ERP.
#pragma once

#include <string_view>
#include <vector>

#include "tests/services/support/app_test_env.h"

namespace zelto::test {

struct RefusedToken {
    const char* token;
    const char* why;
};

// Unknown, empty, of a deleted user, of a user that does not exist (fixture rows).
const std::vector<RefusedToken>& TokensOfNoValidUser();

// Registers record `id` of `table` ("pedido", "prevenda") as open in a desktop
// session on another database connection, as the ERP's desktop programs do.
void HoldInDesktopSession(AppTestEnv& env, std::string_view table, std::string_view id);

}  // namespace zelto::test
