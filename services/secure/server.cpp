#include "services/secure/server.h"

#include <string>

#include "services/endpoint_kit/replies.h"
#include "services/endpoint_kit/request_body.h"
#include "services/endpoint_kit/route_table.h"
#include "services/secure/operations.h"
#include "services/endpoint_kit/session_token.h"
#include "util/text.h"
#include "web/http/request.h"
#include "web/http/response.h"

namespace zelto {

using namespace secure;

namespace {

// The monitor answers privileged users only; a refused client gets an empty answer.
constexpr TokenRule kMonitorToken = {&IsPrivilegedToken, TokenSource::kHeader, Refusal::kNoAnswer, ""};

std::string Kind(const web::Request& request) { return ToUpperAscii(request.param("tipo")); }

}  // namespace

// Every request other than GET has passed the gate (AuthorizeRequest) with a
// token of today before its route runs.
const RouteTable& TSecureServer::Table() {
    using R = web::Request&;
    static const RouteTable table = {
        {"inicio", kHtml, "GET", kAnyCaller, Text([](R) { return std::string("SECURE SERVER"); })},
        {"login", "", "POST", kAnyCaller, Own([](web::Request&, web::Response&) {})},  // the gate answers logins
        {"token", "", "POST", kAnyCaller, Text([](R r) { return SessionUserJson(AuthToken(r)); })},
        {"actions", "", "POST", kAnyCaller, Text([](R) { return PendingRemoteReleasesJson(); })},
        {"action/{id}", "", "POST", kAnyCaller, Text([](R r) { return RemoteReleaseJson(r.param("id")); })},
        // The app reads the answers to its approvals in ISO-8859-1, the
        // server's default: these replies carry no character set.
        {"confirmaction/{id}", "", "POST", kAnyCaller, NoCharSet([](R r) {
             return AnswerRemoteReleaseReply(AuthToken(r), r.param("id"), ReadStreamText(r), false);
         })},
        {"cancelaction/{id}", "", "POST", kAnyCaller, NoCharSet([](R r) {
             return AnswerRemoteReleaseReply(AuthToken(r), r.param("id"), ReadStreamText(r), true);
         })},
        {"monitorvendas", "", "POST", kMonitorToken, Text([](R) { return DashboardSummaryJson(); })},
        {"monitorvendasempresas/{tipo}", "", "POST", kMonitorToken,
         Text([](R r) { return SalesMonitorJson(Kind(r)); })},
        {"getmonitorvendasempresas/{tipo}", "", "GET", kMonitorToken,
         Text([](R r) { return SalesMonitorJson(Kind(r)); })},
        {"coletadados", "", "POST", kAnyCaller, Text([](R r) { return SaveDataCollection(ReadStreamText(r)); })},
    };
    return table;
}

void TSecureServer::Service(web::TServerContext& context, web::Request& request, web::Response& response) {
    // Ahead of the context's CORS headers, so the app's own headers pass a
    // browser's preflight.
    static const http::FixedHeaders kAppHeaders{
        {"Access-Control-Allow-Headers", "auth-token, auth-user, auth-pass, auth-imei"},
        {"Access-Control-Max-Age", "86400"},
    };
    response.AddHeaders(kAppHeaders);
    if (AuthorizeRequest(request, response)) TRestfulComponent::Service(context, request, response);
}

}  // namespace zelto
