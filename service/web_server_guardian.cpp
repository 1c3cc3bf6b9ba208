#include "service/web_server_guardian.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "data/session/connection_pool.h"
#include "service/endpoint_mounts.h"
#include "service/service_installation.h"
#include "service/service_settings.h"
#include "util/text.h"
#include "web/app_context.h"
#include "web/default_web_component.h"

namespace zelto {

std::unique_ptr<web::TServer> HttpServer;

namespace {

// The lines of a text file as the store's programs load them: CR LF, LF or CR
// ends a line, a last line without an end counts, nothing is trimmed.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.erase(0, 3);
    } else if (!IsValidUtf8(text)) {
        text = AnsiToUtf8(text);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

void ServiceController(ServiceControl code) {
    if (TZeltoWebServer* service = ZeltoWebServer()) service->Controller(code);
}

}  // namespace

TZeltoWebServer* ZeltoWebServer() {
    TServiceApplication* application = Application();
    return application != nullptr ? dynamic_cast<TZeltoWebServer*>(application->Service()) : nullptr;
}

void TZeltoWebServer::ServiceCreate() { Host().start_web_server(); }

void TZeltoWebServer::ServiceStart(bool& started) {
    // An endpoint that cannot be bound stays stopped while the others serve;
    // but a service that listens nowhere (a second instance on a port already
    // taken) would only look alive, so its start fails for the manager to see.
    const std::string deafness = Host().web_server_deafness();
    if (!deafness.empty()) throw std::runtime_error(deafness);
    Host().open_shared_connection();
    started = true;
}

void TZeltoWebServer::ServiceExecute() {
    while (!Terminated()) ProcessRequests(true);
    Host().free_web_server();
}

void TZeltoWebServer::ServiceStop(bool& stopped) {
    Host().close_shared_connection();
    stopped = true;
}

TService::ControlProc TZeltoWebServer::GetServiceController() const { return ServiceController; }

void StartWebServer() {
    int port = ReadIniInteger(ExeFolder() + "Config.ini", "WEBSERVER", "PORTA", kDefaultPort);
    HttpServer = std::make_unique<web::TServer>(port);
    // The sessions a burst left idle close on time rather than at the next
    // request: the store's other programs share the database server's
    // max_connections.
    HttpServer->SetHousekeeping([] { CloseIdleSessions(); });
    auto context = std::make_shared<web::TWebAppContext>("zelto", true);
    context->Add<web::TDefaultWebComponent>("/");
    MountEndpoints(*context);
    HttpServer->Add(context);
    // A repeated line fails on its endpoint key here, and the server never starts.
    std::string bind_file = ExeFolder() + "bind.txt";
    if (std::filesystem::exists(bind_file)) {
        for (const std::string& host : ReadLines(bind_file)) HttpServer->AddConnector(host, port);
    }
    HttpServer->Start();
}

void FreeWebServer() { HttpServer.reset(); }

std::string WebServerDeafness() {
    // A server whose assembly stopped (a bind.txt line given twice) was never
    // started and runs on without listening, as a failed part does.
    if (!HttpServer || !HttpServer->IsStarted()) return "";
    std::string endpoints;
    for (const std::string& key : HttpServer->ConnectorList()) {
        if (HttpServer->Connector(key)->IsStarted()) return "";
        endpoints += (endpoints.empty() ? "" : ", ") + key;
    }
    return "nenhum endereço de escuta pôde ser aberto (" + endpoints + ")";
}

}  // namespace zelto
