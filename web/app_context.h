// The web context of the service: components mounted by path spec,
// automatic HTTP sessions, and the cross-origin headers on every answer of
// its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "web/component_handler.h"
#include "web/context_handler.h"

namespace zelto::web {

class TWebComponentContextHandler : public TContextHandler {
public:
    TWebComponentContextHandler(std::string context_path, bool sessions);

    // Mounts a component class under a spec; a class already mounted answers
    // under the further spec with its one instance. Fails with
    // EWebComponentException on a duplicate or invalid spec.
    void Add(const TWebComponentClass& component_class, const std::string& spec);
    template <class T>
    void Add(const std::string& spec) {
        Add(ComponentClass<T>(), spec);
    }

    // The context's requests: session step, the component, then the
    // cross-origin headers.
    void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) override;
    // A request of another context is left at once; one of this context
    // never blocks when its component says so (the session step keeps its
    // sessions in memory).
    bool NeverBlocks(std::string_view target, const TServerContext& context, const Request& request) const override;

    TWebComponentHandler& WebComponentHandler() { return *web_component_handler_; }
    bool AutoStartSession() const { return auto_start_session_; }

private:
    void AddWebComponent(const std::shared_ptr<TWebComponentHolder>& holder, const std::string& spec);

    std::shared_ptr<TWebComponentHandler> web_component_handler_;
    bool auto_start_session_;
};

class TWebAppContext : public TWebComponentContextHandler {
public:
    using TWebComponentContextHandler::TWebComponentContextHandler;
};

}  // namespace zelto::web
