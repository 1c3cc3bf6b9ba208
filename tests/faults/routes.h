// The routes the fault tests call: a read and a write of every endpoint, each
// with the answer it gives and the failure answer it gives when the database
// fails, and for a write how its stored rows are counted.
#pragma once

#include <vector>

#include "tests/faults/route_load.h"

namespace zelto::test {

const std::vector<Route>& FaultRoutes();

}  // namespace zelto::test
