// A walk over an endpoint's whole route table against its running server:
// every route is found under its own method and "Accept" rule, refuses a
// caller its token rule refuses with exactly the refusal the table declares,
// and answers in its reply form.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "services/endpoint_kit/route_table.h"

namespace zelto::test {

struct RouteWalk {
    std::string mount;                           // "/zelto/restaurante/"
    std::string refused_token = "NO-SUCH-TOKEN";  // refused by every token rule of the table
    std::string headers;                         // header lines (each ending in CR LF) of every call that is admitted
    // Routes whose operations the walk does not run (writes, calls to other
    // services); their method, "Accept" rule and token rule are still walked.
    std::set<std::string> not_run;
};

// Runs the walk; each failure names its route.
void WalkRouteTable(const RouteTable& table, uint16_t port, const RouteWalk& walk);

}  // namespace zelto::test
