// The server: its listening endpoints by key ("[" + host + "]:" + port) and
// its list of web contexts. Start order: connectors, then contexts; stop
// order: connectors in reverse, then contexts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "web/connector.h"
#include "web/handler.h"

namespace zelto::web {

class TServerBase : public THandlerWrapper {};

class TServer : public TServerBase {
public:
    TServer();
    explicit TServer(int port);
    TServer(std::string host, int port);
    ~TServer() override;

    // A connector for host and port on the context list; fails on a key
    // already present (nothing is added). Starts it at once when the server is started.
    std::shared_ptr<THTTPConnector> AddConnector(const std::string& host, int port);
    void AddConnector(std::shared_ptr<IConnector> connector);
    // Adds a web context to the context list.
    void Add(std::shared_ptr<IHandler> context);
    // Work of the process run with each endpoint's housekeeping, every second
    // on its housekeeping thread (THTTPConnector::SetHousekeeping): handed to
    // the endpoints AddConnector(host, port) makes from now on, the default
    // one included.
    void SetHousekeeping(std::function<void()> work) { housekeeping_ = std::move(work); }
    size_t ConnectorCount() const { return connector_list_.size(); }

    static std::string ConnectorKey(const std::string& host, int port);
    std::shared_ptr<IConnector> Connector(const std::string& key) const;
    const std::vector<std::string>& ConnectorList() const { return connector_list_; }
    const std::shared_ptr<IHandlerContainer>& ContextHandlers() const { return context_handlers_; }

protected:
    void DoStart() override;
    void DoStop() override;

private:
    void StartConnectors();
    void StopConnectors();

    std::string default_host_ = "127.0.0.1";
    int default_port_ = 80;
    std::map<std::string, std::shared_ptr<IConnector>> connector_map_;
    std::vector<std::string> connector_list_;
    std::shared_ptr<IHandlerContainer> context_handlers_;
    std::function<void()> housekeeping_;
};

}  // namespace zelto::web
