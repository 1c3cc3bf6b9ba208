// The kit tests' database: one throw-away copy of the demo store with the
// app fixture for the whole binary, and a table of the kit tests' own.
#pragma once

#include <string>

#include "tests/services/support/app_test_env.h"

namespace zelto::test {

// The binary's env, made on first use and dropped when its tests end.
AppTestEnv& KitTestEnv();

}  // namespace zelto::test
