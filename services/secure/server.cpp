#include "services/secure/server.h"

#include <functional>
#include <string>

#include "data/json_status.h"
#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "services/secure/manager_app.h"
#include "services/endpoint_kit/session_token.h"
#include "util/text.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

namespace {

using R = web::Request&;  // reading the body consumes it

// A route that answers one operation's text as UTF-8.
web::TRouteProc Text(std::function<std::string(R)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        ReplyUtf8(response, operation(request));
    };
}

std::string AnswerReply(ReleaseAnswer answer, bool refuse) {
    switch (answer) {
        case ReleaseAnswer::kStored:
            return JsonResultMessage2(true, refuse ? "Cancelamento efetuado com sucesso" : "Ação efetuada com sucesso");
        case ReleaseAnswer::kNotAllowed: return JsonResultMessage2(false, "Sem permissão para esta ação");
        case ReleaseAnswer::kNoSuchRequest: break;
    }
    return JsonResultMessage2(false, "Solicitação não encontrada");
}

// The app reads the answers to its approvals in ISO-8859-1, the server's
// default: these replies carry no character set.
web::TRouteProc Answer(bool refuse) {
    return [refuse](web::Request& request, web::Response& response) {
        const ReleaseAnswer answer =
            AnswerRemoteRelease(AuthToken(request), request.param("id"), ReadStreamText(request), refuse);
        response.set_content(AnswerReply(answer, refuse));
    };
}

// The monitor answers privileged users only. It never answers an approval
// request, whatever "id" or body the client sends; a refused client gets an
// empty answer.
web::TRouteProc Monitor(std::function<std::string(R)> operation) {
    return [operation = std::move(operation)](web::Request& request, web::Response& response) {
        if (ResolveRemoteRelease(AuthToken(request), "", "", false)) ReplyUtf8(response, operation(request));
    };
}

std::string Kind(const web::Request& request) { return ToUpperAscii(request.param("tipo")); }

}  // namespace

void TSecureServer::Init(const web::IWebComponentConfig& config) {
    TRestfulComponent::Init(config);
    Routes({
        {"inicio", "text/html", "GET", Text([](R) { return std::string("SECURE SERVER"); })},
        {"login", "", "POST", [](web::Request&, web::Response&) {}},  // the gate answers logins
        {"token", "", "POST", Text([](R r) { return SessionUserJson(AuthToken(r)); })},
        {"actions", "", "POST", Text([](R) { return PendingRemoteReleasesJson(); })},
        {"action/{id}", "", "POST", Text([](R r) { return RemoteReleaseJson(r.param("id")); })},
        {"confirmaction/{id}", "", "POST", Answer(false)},
        {"cancelaction/{id}", "", "POST", Answer(true)},
        {"monitorvendas", "", "POST", Monitor([](R) { return DashboardSummaryJson(); })},
        {"monitorvendasempresas/{tipo}", "", "POST", Monitor([](R r) { return SalesMonitorJson(Kind(r)); })},
        {"getmonitorvendasempresas/{tipo}", "", "GET", Monitor([](R r) { return SalesMonitorJson(Kind(r)); })},
        {"coletadados", "", "POST", Text([](R r) { return SaveDataCollection(ReadStreamText(r)); })},
    });
}

void TSecureServer::Service(web::TServerContext& context, web::Request& request, web::Response& response) {
    // Ahead of the context's CORS headers, so the app's own headers pass a
    // browser's preflight.
    response.AddHeader("Access-Control-Allow-Headers", "auth-token, auth-user, auth-pass, auth-imei");
    response.AddHeader("Access-Control-Max-Age", "86400");
    if (AuthorizeRequest(request, response)) TRestfulComponent::Service(context, request, response);
}

bool TSecureServer::AuthorizeRequest(web::Request& request, web::Response& response) {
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

}  // namespace zelto
