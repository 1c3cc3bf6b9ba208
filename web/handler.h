// The handler chain a request travels: connector -> the server's context
// list -> a web context -> its component handler -> the component.
//
// The chain is assembled before the server starts and only read afterwards,
// so request threads walk it without locks.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "web/http_types.h"
#include "web/life_cycle.h"

namespace zelto::web {

class TAbstractHandler : public TLifeCycle {
public:
    // Target: the request path.
    virtual void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) = 0;
    // Whether Handle never blocks on this request: it waits on nothing (no
    // database, no lock held across a wait, no file but one it opens and
    // hands on by its descriptor). The HTTP server then answers the request
    // on the I/O thread that read it. Declared by the code; false unless a
    // handler says otherwise. Called on I/O threads, many at once: it must
    // be quick and must not throw.
    virtual bool NeverBlocks(std::string_view target, const TServerContext& context, const Request& request) const;
};
using IHandler = TAbstractHandler;

class TAbstractHandlerContainer : public TAbstractHandler {
public:
    virtual void AddHandler(std::shared_ptr<IHandler> handler) = 0;
    virtual void RemoveHandler(const std::shared_ptr<IHandler>& handler) = 0;
};
using IHandlerContainer = TAbstractHandlerContainer;

// Wraps one handler: starts it before itself, stops it after itself.
class THandlerWrapper : public TAbstractHandlerContainer {
public:
    // The first handler becomes the wrapped one; a later one must be a
    // container ("Can not add handler"), which then wraps the earlier one.
    void AddHandler(std::shared_ptr<IHandler> handler) override;
    void RemoveHandler(const std::shared_ptr<IHandler>& handler) override;
    // Forwards to the wrapped handler when it is set and started.
    void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) override;
    bool NeverBlocks(std::string_view target, const TServerContext& context, const Request& request) const override;
    const std::shared_ptr<IHandler>& GetHandler() const { return handler_; }

protected:
    void DoStart() override;
    void DoStop() override;

    std::shared_ptr<IHandler> handler_;
};

// An ordered list of handlers, started and stopped in list order, each
// one's failure staying with it.
class THandlerCollection : public TAbstractHandlerContainer {
public:
    // Appends; starts the handler at once when the collection is started.
    void AddHandler(std::shared_ptr<IHandler> handler) override;
    // Stops the handler when it is started and removes it.
    void RemoveHandler(const std::shared_ptr<IHandler>& handler) override;
    // When the collection is started: every handler in list order, each failure swallowed.
    void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) override;
    // When every handler of the list never blocks on the request (those that
    // leave it to others decide so without waiting).
    bool NeverBlocks(std::string_view target, const TServerContext& context, const Request& request) const override;
    const std::vector<std::shared_ptr<IHandler>>& Handlers() const { return handlers_; }

protected:
    void DoStart() override;
    void DoStop() override;

    std::vector<std::shared_ptr<IHandler>> handlers_;
};

// The handlers in list order until one answers; when none does, 404 with
// "<html> 404 Not Found</html>". A handler's failure is not caught here.
class THandlerList : public THandlerCollection {
public:
    void Handle(std::string_view target, TServerContext& context, Request& request, Response& response) override;
};

// The server's list of web contexts: each context decides by the path
// whether a request is its own, and the first that answers ends the walk.
class TContextHandlerCollection : public THandlerList {};

}  // namespace zelto::web
