#include "services/endpoint_kit/replies.h"

#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

void ReplyUtf8(web::Response& response, std::string text) {
    response.set_content(std::move(text));
    response.set_char_set("utf-8");
}

std::string AuthToken(const web::Request& request) { return std::string(request.header("auth-token")); }

}  // namespace zelto
