#include "web/server.h"

#include <iterator>
#include <system_error>
#include <thread>

#include "web/web_exception.h"

namespace zelto::web {

TServer::TServer() : context_handlers_(std::make_shared<TContextHandlerCollection>()) {
    AddHandler(context_handlers_);
}

TServer::TServer(int port) : TServer() { default_port_ = port; }

TServer::TServer(std::string host, int port) : TServer() {
    default_host_ = std::move(host);
    default_port_ = port;
}

TServer::~TServer() { Stop(); }

std::string TServer::ConnectorKey(const std::string& host, int port) {
    return "[" + host + "]:" + std::to_string(port);
}

std::shared_ptr<THTTPConnector> TServer::AddConnector(const std::string& host, int port) {
    auto connector = std::make_shared<THTTPConnector>(context_handlers_);
    connector->SetHost(host);
    connector->SetPort(port);
    if (housekeeping_) connector->SetHousekeeping(housekeeping_);
    AddConnector(connector);
    return connector;
}

void TServer::AddConnector(std::shared_ptr<IConnector> connector) {
    std::string key = ConnectorKey(connector->GetHost(), connector->GetPort());
    if (connector_map_.count(key)) throw EWebComponentException("Duplicate connector " + key);
    connector_map_.emplace(key, connector);
    connector_list_.push_back(key);
    if (IsStarted()) connector->Start();
}

void TServer::Add(std::shared_ptr<IHandler> context) { context_handlers_->AddHandler(std::move(context)); }

std::shared_ptr<IConnector> TServer::Connector(const std::string& key) const {
    auto it = connector_map_.find(key);
    return it == connector_map_.end() ? nullptr : it->second;
}

void TServer::StartConnectors() {
    for (const auto& key : connector_list_) connector_map_.at(key)->Start();
}

// Each connector waits for its requests in flight for up to the grace period:
// they wait side by side, so the server stops within one grace period
// however many endpoints it has. The stops begin in reverse order.
void TServer::StopConnectors() {
    std::vector<std::thread> stopping;
    for (auto it = connector_list_.rbegin(); it != connector_list_.rend(); ++it) {
        std::shared_ptr<IConnector> connector = connector_map_.at(*it);
        if (std::next(it) == connector_list_.rend()) {
            connector->Stop();  // the last one on this thread
            break;
        }
        try {
            stopping.emplace_back([connector] { connector->Stop(); });
        } catch (const std::system_error&) {
            connector->Stop();  // no thread to be had: one after the other
        }
    }
    for (std::thread& thread : stopping) thread.join();
}

void TServer::DoStart() {
    CheckNotStarted();
    if (connector_list_.empty()) AddConnector(default_host_, default_port_);
    StartConnectors();
    context_handlers_->Start();
}

void TServer::DoStop() {
    CheckNotStopped();
    StopConnectors();
    context_handlers_->Stop();
}

}  // namespace zelto::web
