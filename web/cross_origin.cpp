#include "web/cross_origin.h"

#include "web/http_glue.h"

namespace zelto::web {

void AppendCrossOriginHeaders(Response& response) {
    AppendResponseHeader(response, "Access-Control-Allow-Origin", "*");
    AppendResponseHeader(response, "Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    AppendResponseHeader(response, "Access-Control-Allow-Headers",
                         "DNT,X-CustomHeader,Keep-Alive,User-Agent,X-Requested-With,If-Modified-Since,Cache-Control,"
                         "Content-Type");
}

}  // namespace zelto::web
