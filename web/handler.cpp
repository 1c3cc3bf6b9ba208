/*
 * Implements the chain's containers: a wrapper around one handler, a collection that calls every
 * handler, and a list that stops at the first one that answers. NeverBlocks asks only started
 * handlers, so a request is answered on the I/O thread only when none of them could wait.
 */
#include "web/handler.h"

#include <algorithm>

#include "web/error_pages.h"
#include "web/http_glue.h"
#include "web/web_exception.h"

namespace zelto::web {

void THandlerWrapper::AddHandler(std::shared_ptr<IHandler> handler) {
    std::shared_ptr<IHandler> old = handler_;
    // Once a handler is wrapped, a new one must be a container: it takes the wrapped place and
    // receives the earlier handler, so adding A and then C leaves C wrapping A.
    if (old) {
        auto container = std::dynamic_pointer_cast<IHandlerContainer>(handler);
        if (!container) throw EWebComponentException("Can not add handler");
        handler_ = handler;
        container->AddHandler(old);
        return;
    }
    handler_ = std::move(handler);
}

void THandlerWrapper::RemoveHandler(const std::shared_ptr<IHandler>& handler) {
    // Only the directly wrapped handler is matched; a handler nested inside a container is left in
    // place.
    if (handler_ == handler) {
        if (handler_->IsStarted()) handler_->Stop();
        handler_.reset();
    }
}

void THandlerWrapper::Handle(std::string_view target, TServerContext& context, Request& request, Response& response) {
    if (handler_ && handler_->IsStarted()) handler_->Handle(target, context, request, response);
}

bool TAbstractHandler::NeverBlocks(std::string_view, const TServerContext&, const Request&) const { return false; }

bool THandlerWrapper::NeverBlocks(std::string_view target, const TServerContext& context,
                                  const Request& request) const {
    // Not started: Handle answers nothing, and the list's 404 page follows.
    if (!handler_ || !handler_->IsStarted()) return true;
    return handler_->NeverBlocks(target, context, request);
}

void THandlerWrapper::DoStart() {
    if (handler_) handler_->Start();
}

void THandlerWrapper::DoStop() {
    if (handler_) handler_->Stop();
}

void THandlerCollection::AddHandler(std::shared_ptr<IHandler> handler) {
    handlers_.push_back(handler);
    if (IsStarted()) handler->Start();
}

void THandlerCollection::RemoveHandler(const std::shared_ptr<IHandler>& handler) {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end()) return;
    if ((*it)->IsStarted()) (*it)->Stop();
    handlers_.erase(it);
}

void THandlerCollection::Handle(std::string_view target, TServerContext& context, Request& request,
                                Response& response) {
    if (!IsStarted()) return;
    for (const auto& h : handlers_) {
        // Each handler's failure is swallowed so the rest still run; THandlerList below has no
        // such catch.
        try {
            h->Handle(target, context, request, response);
        } catch (...) {
        }
    }
}

bool THandlerCollection::NeverBlocks(std::string_view target, const TServerContext& context,
                                     const Request& request) const {
    // A single started handler that could wait makes the whole collection answer false.
    for (const auto& h : handlers_)
        if (h->IsStarted() && !h->NeverBlocks(target, context, request)) return false;
    return true;
}

void THandlerCollection::DoStart() {
    for (const auto& h : handlers_) h->Start();  // Start swallows each handler's own failure
}

void THandlerCollection::DoStop() {
    for (const auto& h : handlers_) h->Stop();
}

void THandlerList::Handle(std::string_view target, TServerContext& context, Request& request, Response& response) {
    for (const auto& h : handlers_) {
        h->Handle(target, context, request, response);
        // A status above zero means this handler answered, which ends the walk.
        if (ResponseStatus(response) > 0) break;
    }
    // Still below zero after every handler means none answered, so the list itself answers 404
    // with the context list page.
    if (ResponseStatus(response) < 0) {
        SetResponseStatus(response, 404);
        SetResponseContentText(response, ContextListPage(404, ReasonPhrase(404)));
    }
}

}  // namespace zelto::web
