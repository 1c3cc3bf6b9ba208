// The base of every endpoint: a web component whose Init registers routes
// (path template, produced type, method, handler) and whose Service picks
// the route of each request by method, path and "Accept" header.
//
// An endpoint's Init reads as one table:
//
//     void TExampleServer::Init(const IWebComponentConfig& config) {
//         TRestfulComponent::Init(config);
//         Routes({
//             {"mesas",       "",          "GET",  Handler(&TExampleServer::Mesas)},
//             {"pessoa/{id}", "text/html", "GET",  Handler(&TExampleServer::Pessoa)},
//             {"pedido",      "",          "POST", Handler(&TExampleServer::GravarPedido)},
//         });
//     }
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "web/rest_route.h"
#include "web/web_component.h"

namespace zelto::web {

// One line of an endpoint's route table.
struct TRouteEntry {
    std::string_view path;      // template; "{name}" segments become request parameters
    std::string_view produces;  // empty: any "Accept"
    std::string_view method;    // "GET", "POST", ...
    TRouteProc handler;
};

class TRestfulComponent : public TWebComponent {
public:
    void Init(const IWebComponentConfig& config) override;
    // Route path, request key, route of the method; 405 when only routes of
    // other methods match, 404 when none does; an unknown method text fails
    // (the component failure page).
    void Service(TServerContext& context, Request& request, Response& response) override;

    const std::string& ContextPath() const { return context_path_; }
    const TrsConfiguration& RestConfig() const { return *rest_config_; }

    // The route path of a request path: without "/" + context path + "/" and
    // the component's segment ("/zelto/core/pessoa/12" gives "pessoa/12").
    static std::string_view RoutePath(std::string_view request_path, std::string_view context_path);

protected:
    // Registration, in Init after the inherited Init.
    TRestfulComponent& Path(std::string_view route_template);  // fails on an empty text
    TRestfulComponent& Produces(std::string_view media_type);   // for the next route only
    TRestfulComponent& Consumes(std::string_view media_type);   // for the next route only
    void GET(TRouteProc handler);
    void POST(TRouteProc handler);
    void PUT(TRouteProc handler);
    void DELETE(TRouteProc handler);
    void HEAD(TRouteProc handler);
    void PATCH(TRouteProc handler);
    void OPTIONS(TRouteProc handler);
    // The whole table at once: Path, Produces (when given), then the method.
    void Routes(std::initializer_list<TRouteEntry> table);

    // A member function of the endpoint as a route handler.
    template <class T>
    TRouteProc Handler(void (T::*member)(Request&, Response&)) {
        T* self = static_cast<T*>(this);
        return [self, member](Request& request, Response& response) { (self->*member)(request, response); };
    }

    // Status, and the page "<html><body><h1>%d %s</h1><p>%s</p></body></html>".
    static void SetErrorResponse(Response& response, int status, std::string_view text);

private:
    void AddRoute(std::string_view method, TRouteProc handler);
    void Dispatch(TServerContext& context, Request& request, Response& response);
    void InvokeRoute(const TrsRouteMapping& mapping, std::string_view route_path, Request& request, Response& response);

    std::string context_path_;
    std::unique_ptr<TrsConfiguration> rest_config_;
};

}  // namespace zelto::web
