// An endpoint's routes as one table of data: per route its path template,
// produced type, method, token rule, and the operation with the form its
// reply takes. The table registers itself on the endpoint's component, and
// tests walk the same table the endpoint serves.
//
//     const RouteTable& TExampleServer::Table() {  // R: web::Request&
//         static const RouteTable table = {
//             {"mesas",  "",    "GET",  kAnyCaller,                      Text([](R) { return ListTables(); })},
//             {"pedido", "",    "POST", SessionToken("Token Inválido"),  Done([](R r) { return Add(r); })},
//             {"inicio", kHtml, "GET",  kAnyCaller,                      Text([](R) { return HomePage(); })},
//         };
//         return table;
//     }
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/endpoint_kit/session_token.h"
#include "web/app_context.h"
#include "web/restful_component.h"

namespace zelto {

// Where a route reads the caller's session token.
enum class TokenSource {
    kHeader,     // the request header "auth-token"
    kParameter,  // the request parameter "token" (the employee app)
};

// How a route answers a caller whose token its rule refuses.
enum class Refusal {
    kReply,        // the refusal text, answered through the route's reply form
    kStatusReply,  // the boolean status reply (false, refusal text), whatever the form
    kCodedReply,   // the coded reply {"success":refusal_code,"message":refusal text}, whatever the form
    kFailure,      // raised: the 500 answer "Exception: <text>" and its log line
    kNoAnswer,     // the answer stays empty
};

// Who may call a route, checked before its operation runs: an operation
// never sees a caller its route refuses.
struct TokenRule {
    bool (*accepts)(std::string_view token) = nullptr;  // null: every caller
    TokenSource source = TokenSource::kHeader;
    Refusal refusal = Refusal::kReply;
    std::string_view refusal_text;
    int refusal_code = 0;

    bool AnyCaller() const { return accepts == nullptr; }
};

inline constexpr TokenRule kAnyCaller{};

// "auth-token" names a token row of a user that exists and is not deleted
// (any login date): the waiter app.
constexpr TokenRule SessionToken(std::string_view refusal_text, Refusal refusal = Refusal::kReply) {
    return {&IsSessionTokenValid, TokenSource::kHeader, refusal, refusal_text};
}
// "auth-token" names a token of a login made today: the pre-sale app.
constexpr TokenRule TokenOfToday(std::string_view refusal_text, Refusal refusal = Refusal::kReply) {
    return {&IsSessionTokenOfToday, TokenSource::kHeader, refusal, refusal_text};
}
// The parameter "token" names a token row of a user that exists and is not
// deleted: the employee app.
constexpr TokenRule SessionTokenParameter(std::string_view refusal_text, Refusal refusal = Refusal::kReply,
                                          int refusal_code = 0) {
    return {&IsSessionTokenValid, TokenSource::kParameter, refusal, refusal_text, refusal_code};
}

// The forms a route's reply takes.
enum class ReplyForm {
    kText,           // the operation's text, character set "utf-8"
    kDone,           // empty: (true, "Ação efetuada com sucesso"); else (false, text); "utf-8"
    kTextOrNothing,  // the text, "utf-8"; an empty text leaves the answer empty
    kNoCharSet,      // the text with no character set (clients that read ISO-8859-1)
    kOwn,            // the operation writes the answer itself (files, uploads, redirects)
};

using TextOperation = std::function<std::string(web::Request&)>;
// An operation whose JSON body the route parses before the token rule runs,
// so that a body that is not JSON fails whoever sends it.
using JsonBodyOperation = std::function<std::string(web::Request&, const nlohmann::ordered_json& body)>;

struct RouteReply {
    ReplyForm form = ReplyForm::kText;
    TextOperation operation;
    JsonBodyOperation json_body_operation;
    web::TRouteProc own;
};

RouteReply Text(TextOperation operation);
RouteReply Text(JsonBodyOperation operation);
RouteReply Done(TextOperation operation);
RouteReply Done(JsonBodyOperation operation);
RouteReply TextOrNothing(TextOperation operation);
RouteReply NoCharSet(TextOperation operation);
RouteReply Own(web::TRouteProc handler);

struct EndpointRoute {
    std::string_view path;
    std::string_view produces;  // empty: any "Accept"
    std::string_view method;
    TokenRule token;
    RouteReply reply;
};

using RouteTable = std::vector<EndpointRoute>;

// The answer a route gives a caller its token rule refuses (empty for
// Refusal::kFailure, which raises instead, and Refusal::kNoAnswer).
std::string RefusalReply(const EndpointRoute& route);

// A row as the web framework's handler: reads the JSON body when the
// operation takes one, applies the token rule, runs the operation and
// answers in the route's form.
web::TRouteProc RouteHandler(const EndpointRoute& route);

// Mounts an endpoint under `spec` in `context`.
template <class Endpoint>
void MountEndpoint(web::TWebAppContext& context, std::string_view spec) {
    context.Add<Endpoint>(std::string(spec));
}

// The base of every endpoint component: registers its table.
class TEndpointComponent : public web::TRestfulComponent {
protected:
    void RegisterRoutes(const RouteTable& table);
};

// An endpoint whose Init registers `Endpoint::Table()`, the table tests walk.
template <class Endpoint>
class TEndpoint : public TEndpointComponent {
public:
    void Init(const web::IWebComponentConfig& config) override {
        TRestfulComponent::Init(config);
        RegisterRoutes(Endpoint::Table());
    }
};

}  // namespace zelto
