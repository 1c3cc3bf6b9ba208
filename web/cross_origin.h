// The cross-origin headers that a context appends to every answer of its
// components, so that browser pages of other origins can call the endpoints.
#pragma once

#include "web/http_types.h"

namespace zelto::web {

// Appends, in this order: "Access-Control-Allow-Origin" "*",
// "Access-Control-Allow-Methods" "GET, POST, OPTIONS", "Access-Control-Allow-Headers"
// with the framework's fixed list. Appended, never merged with a header of
// the same name that a component set.
void AppendCrossOriginHeaders(Response& response);

}  // namespace zelto::web
