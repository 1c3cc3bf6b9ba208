#include "services/endpoint_kit/replies.h"

#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

void ReplyUtf8(web::Response& response, std::string text) {
    response.set_content(std::move(text));
    response.set_char_set("utf-8");
}

web::TRouteProc Text(std::function<std::string(const web::Request&)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        ReplyUtf8(response, operation(request));
    };
}

std::string AuthToken(const web::Request& request) { return std::string(request.header("auth-token")); }

std::string_view FormValueView(const web::Request& request, std::string_view name) {
    const auto* entry = request.params().Find(name);
    return entry ? std::string_view(entry->value) : std::string_view();
}

}  // namespace zelto
