/*
 * Dispatches the requests of a REST endpoint to the handlers registered in Init. Path, Produces
 * and Consumes stage the template and media types that the next method call, or each line of a
 * Routes table, turns into a mapping of that method. Service cuts the route path out of the
 * request path, runs the matching route of the request's method or answers 405 or 404, and then
 * marks an HTML answer as sandboxed.
 */
#include "web/restful_component.h"

#include <utility>
#include <vector>

#include "util/log.h"
#include "web/error_pages.h"
#include "web/http/fixed_headers.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

// The inherited Init runs first, so a second Init fails there before the route configuration is
// replaced; every registration call dereferences rest_config_ and so belongs after this.
void TRestfulComponent::Init(const IWebComponentConfig& config) {
    TWebComponent::Init(config);
    context_path_ = config.GetContext()->GetContextPath();
    rest_config_ = std::make_unique<TrsConfiguration>();
}

TRestfulComponent& TRestfulComponent::Path(std::string_view route_template) {
    if (route_template.empty()) throw EWebComponentException("Path must not be empty");
    rest_config_->SetPath(route_template);
    return *this;
}

TRestfulComponent& TRestfulComponent::Produces(std::string_view media_type) {
    rest_config_->SetNextProduces(media_type);
    return *this;
}

TRestfulComponent& TRestfulComponent::Consumes(std::string_view media_type) {
    rest_config_->SetNextConsumes(media_type);
    return *this;
}

void TRestfulComponent::AddRoute(std::string_view method, TRouteProc handler) {
    rest_config_->AddMapping(method, std::move(handler));
}

void TRestfulComponent::GET(TRouteProc handler) { AddRoute("GET", std::move(handler)); }
void TRestfulComponent::POST(TRouteProc handler) { AddRoute("POST", std::move(handler)); }
void TRestfulComponent::PUT(TRouteProc handler) { AddRoute("PUT", std::move(handler)); }
void TRestfulComponent::DELETE(TRouteProc handler) { AddRoute("DELETE", std::move(handler)); }
void TRestfulComponent::HEAD(TRouteProc handler) { AddRoute("HEAD", std::move(handler)); }
void TRestfulComponent::PATCH(TRouteProc handler) { AddRoute("PATCH", std::move(handler)); }
void TRestfulComponent::OPTIONS(TRouteProc handler) { AddRoute("OPTIONS", std::move(handler)); }

// Each entry goes through the same staging as hand-written calls; an empty path throws and leaves
// the entries before it registered.
void TRestfulComponent::Routes(std::initializer_list<TRouteEntry> table) {
    for (const auto& route : table) {
        Path(route.path);
        if (!route.produces.empty()) Produces(route.produces);
        AddRoute(route.method, route.handler);
    }
}

std::string_view TRestfulComponent::RoutePath(std::string_view path, std::string_view context_path) {
    // Cuts "/" + context path + "/": for "/zelto/core/pessoa/12" with context "zelto" the cut is 2
    // + 5 = 7, leaving "core/pessoa/12", and the find below drops "core/" to give "pessoa/12".
    // With no context only the leading "/" goes, and std::min stops a short path from being cut
    // past its end.
    size_t cut = context_path.empty() ? 1 : 2 + context_path.size();
    path.remove_prefix(std::min(cut, path.size()));
    size_t slash = path.find('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return path;
}

namespace {

// Route answers are texts for programs, and many of them repeat what the
// request sent (an id, a form field) byte for byte as HTML on the origin of
// the web apps. A sandboxed page runs no script and has an origin of its own,
// so such an answer opened in a browser can do no harm there; the programs
// that read the answers ignore the header.
void SandboxHtmlAnswer(Response& response) {
    static const FixedResponseHeaders kSandbox{{"Content-Security-Policy", "sandbox"}};
    // The header is only added while headers can still be written and the answer's type is HTML.
    if (!ResponseHeaderWritten(response) && ResponseIsHtml(response)) AppendFixedResponseHeaders(response, kSandbox);
}

}  // namespace

void TRestfulComponent::Service(TServerContext& context, Request& request, Response& response) {
    Dispatch(context, request, response);
    // Runs after Dispatch because the route handler or the error page sets the content type that
    // this check reads.
    SandboxHtmlAnswer(response);
}

void TRestfulComponent::Dispatch(TServerContext&, Request& request, Response& response) {
    std::string_view route_path = RoutePath(RequestPath(request), context_path_);
    RequestKey key(route_path, RequestContentType(request), RequestAccept(request));
    std::string_view method = RequestMethod(request);
    const TrsRouteMappings& table = rest_config_->MethodMappings(method);
    if (const TrsRouteMapping* mapping = table.FindMatch(key)) {
        InvokeRoute(*mapping, route_path, request, response);
        return;
    }
    // No route of this method matched, but a route of another method has an equal key, so the path
    // exists and only the method is refused.
    if (rest_config_->HasMatch(key)) {
        SetErrorResponse(response, 405, "This resource does not support \"" + std::string(method) + "\" requests");
        return;
    }
    std::string text(route_path);
    text += '*';
    text += context_path_;
    SetErrorResponse(response, 404, text);
}

void TRestfulComponent::InvokeRoute(const TrsRouteMapping& mapping, std::string_view route_path, Request& request,
                                    Response& response) {
    const TrsRoute& route = mapping.route;
    if (route.has_placeholders) {
        std::vector<std::pair<std::string, std::string>> params;
        // The values of the template's "{name}" segments become request parameters before the
        // handler runs.
        TrsCriteriaComparer::PathParams(route.FPath, route_path, params);
        for (const auto& [name, value] : params) AddRequestParameter(request, name, value);
    }
    // Set before the handler so the handler can still change it; other methods get no default
    // type.
    if (!mapping.key.Produces.empty() && RequestMethod(request) == "GET")
        SetResponseContentType(response, mapping.key.Produces);
    try {
        route.FHandler(request, response);
    } catch (const std::exception& e) {
        // Logging is guarded so a failing log still lets the 500 page below be set; its text is
        // the class name from ExceptionClassName, ": " and the message.
        try {
            WriteLog(e.what());
        } catch (...) {
            // A log that cannot be written must not change the answer.
        }
        SetErrorResponse(response, 500, ExceptionClassName(e) + ": " + e.what());
    } catch (...) {
        try {
            WriteLog("");
        } catch (...) {
        }
        SetErrorResponse(response, 500, UnknownExceptionClassName() + ": ");
    }
}

void TRestfulComponent::SetErrorResponse(Response& response, int status, std::string_view text) {
    SetResponseStatus(response, status);
    SetResponseContentText(response, RouteErrorPage(status, ReasonPhrase(status), text));
}

}  // namespace zelto::web
