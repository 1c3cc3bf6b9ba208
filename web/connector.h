// Listening endpoints ("connectors"): one host and port each, handing every
// request their server reads to the server's context list.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "web/handler.h"
#include "web/http_types.h"
#include "web/life_cycle.h"

namespace zelto::web {

class TAbstractConnector : public TLifeCycle {
public:
    // The handler that receives every request; required.
    explicit TAbstractConnector(std::shared_ptr<IHandler> handler);
    ~TAbstractConnector() override;

    void SetPort(int port) { port_ = port; }
    void SetHost(std::string host) { host_ = std::move(host); }
    int GetPort() const { return port_; }
    const std::string& GetHost() const { return host_; }
    const std::shared_ptr<IHandler>& Handler() const { return handler_; }

protected:
    int port_ = 0;
    std::string host_;
    std::shared_ptr<IHandler> handler_;
};
using IConnector = TAbstractConnector;

// The platform HTTP server under a connector (one per listening endpoint).
using THTTPServer = http::HttpServer;

// A connector over the platform HTTP server: IPv4, IPv6 when the host holds
// ":", every IPv4 address for an empty host. A binding failure leaves it stopped.
class THTTPConnector : public TAbstractConnector {
public:
    explicit THTTPConnector(std::shared_ptr<IHandler> handler);
    ~THTTPConnector() override;

    // "http://" + host + ":" + port, set at start.
    const std::string& HostAndPort() const { return host_and_port_; }
    // The port actually bound (the port asked for, or the one the system
    // chose for port 0); 0 while stopped.
    int BoundPort() const;
    http::HttpServer& HTTPServer() { return *http_server_; }
    // Work run with the platform server's housekeeping (HttpServer::SetHousekeeping);
    // while stopped.
    void SetHousekeeping(std::function<void()> work);

protected:
    void DoStart() override;
    void DoStop() override;

private:
    // One request (on the thread that answers it): status "not answered", then the
    // handler chain; every failure that escapes the chain is swallowed.
    void OnCommand(TServerContext& context, Request& request, Response& response);

    std::unique_ptr<http::HttpServer> http_server_;
    std::string host_and_port_;
};

}  // namespace zelto::web
