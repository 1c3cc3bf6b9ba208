#include "service/web_server_guardian.h"

#include <stdexcept>

#include "service/service_installation.h"
#include "service/service_settings.h"

namespace zelto {

namespace {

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
    (void)port;
    throw std::runtime_error("servidor HTTP indisponível");
}

void FreeWebServer() {}

}  // namespace zelto
