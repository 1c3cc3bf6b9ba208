/*
 * Mounts web components under one context path and answers that path's requests. For each request
 * it can start a session, then lets the component handler answer, then adds the cross-origin
 * headers. One shared TWebComponentHandler, made in the constructor, holds every holder and its
 * path mappings. Add reuses the holder of a class that is already mounted, or creates a new
 * holder, binds it to the current context and maps it.
 */
#include "web/app_context.h"

#include "web/cross_origin.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

TWebComponentContextHandler::TWebComponentContextHandler(std::string context_path, bool sessions)
    : TContextHandler(std::move(context_path)),
      web_component_handler_(std::make_shared<TWebComponentHandler>(GetContextPath())),
      auto_start_session_(sessions) {
    AddHandler(web_component_handler_);
}

void TWebComponentContextHandler::Add(const TWebComponentClass& component_class, const std::string& spec) {
    // A class that is already mounted keeps its single holder, and only the new spec is mapped to
    // it.
    if (auto holder = web_component_handler_->FindHolder(component_class)) {
        web_component_handler_->AddWithMapping(holder, spec);
        return;
    }
    // A failure frees the new holder: the handler keeps nothing of it.
    AddWebComponent(web_component_handler_->CreateHolder(component_class), spec);
}

void TWebComponentContextHandler::AddWebComponent(const std::shared_ptr<TWebComponentHolder>& holder,
                                                  const std::string& spec) {
    // A holder that is already bound to a context is refused, so one instance never serves two
    // contexts.
    if (holder->GetContext())
        throw EWebComponentException("Web Component " + holder->Name() + " is already installed in context " +
                                     holder->GetContext()->GetContextPath());
    holder->SetContext(GetCurrentContext());
    web_component_handler_->AddWithMapping(holder, spec);
}

void TWebComponentContextHandler::Handle(std::string_view target, TServerContext& context, Request& request,
                                         Response& response) {
    // A target outside this context gets no session, no component and no headers.
    if (!MatchesContext(context, target)) return;
    // The session step runs before the component handles the request.
    if (auto_start_session_) EnsureSession(context, request, response);
    web_component_handler_->Handle(target, context, request, response);
    // The headers are added after the component has answered, on every request of this context.
    AppendCrossOriginHeaders(response);
}

bool TWebComponentContextHandler::NeverBlocks(std::string_view target, const TServerContext& context,
                                              const Request& request) const {
    if (!MatchesContext(context, target)) return true;
    return web_component_handler_->NeverBlocks(target, context, request);
}

}  // namespace zelto::web
