/*
 * Joins the platform HTTP server to the handler chain. DoStart binds the single host and port and
 * routes each command to OnCommand. It also lets the handler decide which requests may run inline,
 * then activates the server. A handler is required at construction.
 */
#include "web/connector.h"

#include "web/http/server.h"
#include "web/web_exception.h"

namespace zelto::web {

TAbstractConnector::TAbstractConnector(std::shared_ptr<IHandler> handler) : handler_(std::move(handler)) {
    if (!handler_) throw EWebComponentException("No handler assigned");
}

TAbstractConnector::~TAbstractConnector() = default;

THTTPConnector::THTTPConnector(std::shared_ptr<IHandler> handler)
    : TAbstractConnector(std::move(handler)), http_server_(std::make_unique<http::HttpServer>()) {
    http::ServerSettings& settings = http_server_->settings();
    settings.keep_alive = true;
    settings.sessions = true;
    // 600000 ms: sessions expire after ten minutes.
    settings.session_timeout = std::chrono::milliseconds(600000);
}

THTTPConnector::~THTTPConnector() { Stop(); }

void THTTPConnector::SetHousekeeping(std::function<void()> work) { http_server_->SetHousekeeping(std::move(work)); }

// Index 0 is the single binding that DoStart adds.
int THTTPConnector::BoundPort() const { return http_server_->active() ? http_server_->bound_port(0) : 0; }

void THTTPConnector::DoStart() {
    CheckNotStarted();
    // Cleared first so that a restart does not keep the previous binding next to the new one.
    http_server_->ClearBindings();
    http_server_->AddBinding(host_, static_cast<uint16_t>(port_));
    host_and_port_ = "http://" + host_ + ":" + std::to_string(port_);
    // The callbacks capture this; the destructor stops the server before the connector is
    // destroyed.
    http_server_->SetCommandHandler(
        [this](TServerContext& context, Request& request, Response& response) { OnCommand(context, request, response); });
    http_server_->SetInlineRoutes([this](const TServerContext& context, const Request& request) {
        return handler_->NeverBlocks(request.path(), context, request);
    });
    http_server_->Activate();  // a binding failure escapes to Start, which leaves the connector stopped
}

void THTTPConnector::DoStop() {
    try {
        http_server_->Deactivate();
    } catch (...) {
    }
}

void THTTPConnector::OnCommand(TServerContext& context, Request& request, Response& response) {
    // Marked not answered before the chain runs, so a chain in which no handler answers leaves
    // that mark.
    response.set_status(http::Response::kNotAnswered);
    try {
        handler_->Handle(request.path(), context, request, response);
    } catch (...) {
        // The client gets the response as it stands.
    }
}

}  // namespace zelto::web
