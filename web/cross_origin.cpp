#include "web/cross_origin.h"

#include "web/http/fixed_headers.h"
#include "web/http_glue.h"

namespace zelto::web {

void AppendCrossOriginHeaders(Response& response) {
    // Every answer of a context carries them: their lines are built once.
    static const FixedResponseHeaders kCrossOrigin{
        {"Access-Control-Allow-Origin", "*"},
        {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
        {"Access-Control-Allow-Headers",
         "DNT,X-CustomHeader,Keep-Alive,User-Agent,X-Requested-With,If-Modified-Since,Cache-Control,Content-Type"},
    };
    AppendFixedResponseHeaders(response, kCrossOrigin);
}

}  // namespace zelto::web
