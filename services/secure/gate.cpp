// The manager app's gate in front of its routes: GET passes; any other
// request carries a token of today ("auth-token") or logs in with its
// "auth-user" and "auth-pass" headers, whatever its path.
#include <string>
#include <string_view>

#include "data/json/json_status.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/session_token.h"
#include "services/secure/operations.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto::secure {

bool AuthorizeRequest(web::Request& request, web::Response& response) {
    if (request.method() == "GET") return true;
    const std::string token = AuthToken(request);
    if (!token.empty()) {
        if (IsSessionTokenOfToday(token)) return true;
        ReplyUtf8(response, JsonResultMessage2(false, "Token inválido"));
        return false;
    }
    // Any request other than GET with the login headers is a login, whatever its path.
    const std::string_view user = request.header("auth-user"), password = request.header("auth-pass");
    if (!user.empty() && !password.empty()) {
        ReplyUtf8(response, SecureLogin(user, password));
        return false;
    }
    ReplyUtf8(response, JsonResultMessage2(false, "Token não informado"));
    return false;
}

}  // namespace zelto::secure
