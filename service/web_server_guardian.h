// The service class and the assembly of the HTTP server.
//
// Creating the service object starts the HTTP server at once, in every process
// start: under the service manager, while installing, and by hand. The service
// start opens the service-wide database connection; leaving the execute loop
// frees the server; the service stop disconnects the database.
#pragma once

#include <memory>
#include <string>

#include "service/service_application.h"
#include "web/server.h"

namespace zelto {

class TZeltoWebServer : public TService {
public:
    void ServiceCreate() override;
    void ServiceStart(bool& started) override;
    void ServiceExecute() override;
    void ServiceStop(bool& stopped) override;
    ControlProc GetServiceController() const override;
};

// The one server object: built by StartWebServer, freed when the service's
// execute loop ends (or with the process).
extern std::unique_ptr<web::TServer> HttpServer;

// The one service object, while it exists.
TZeltoWebServer* ZeltoWebServer();

// Reads PORTA, builds the server with the context "zelto" and its components,
// adds one listening endpoint per line of bind.txt, and starts it.
void StartWebServer();
// Frees the server: stops its endpoints and components, letting the requests
// in flight finish.
void FreeWebServer();
// Why a started server listens on no endpoint at all (each failed to bind:
// the port is taken), naming them; empty when one listens or the server was
// never started.
std::string WebServerDeafness();

}  // namespace zelto
