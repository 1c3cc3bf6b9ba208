// The benchmark's server: the framework assembled as the service host does
// (context "zelto" with automatic sessions, static files at "/", a REST
// endpoint), over a given program folder, on 127.0.0.1 and a given port.
//
//   web_bench_server PROGRAM_FOLDER PORT
//
// Routes: GET /zelto/bench/texto answers a fixed text; GET /zelto/bench/stats
// answers "rss_kib sessions session_bytes" of the moment.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "util/program_folder.h"
#include "web/app_context.h"
#include "web/default_web_component.h"
#include "web/http/request.h"
#include "web/http/response.h"
#include "web/http/server.h"
#include "web/restful_component.h"
#include "web/server.h"

namespace {

zelto::web::THTTPConnector* g_connector = nullptr;

long ResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

class TBenchServer : public zelto::web::TRestfulComponent {
public:
    static constexpr const char* kClassName = "TBenchServer";

    void Init(const zelto::web::IWebComponentConfig& config) override {
        TRestfulComponent::Init(config);
        Routes({
            {"texto", "", "GET", Handler(&TBenchServer::Texto)},
            {"stats", "", "GET", Handler(&TBenchServer::Stats)},
        });
    }

private:
    void Texto(zelto::http::Request&, zelto::http::Response& response) {
        response.set_content("Y|servidor ativo");
        response.set_char_set("utf-8");
    }
    void Stats(zelto::http::Request&, zelto::http::Response& response) {
        auto& sessions = g_connector->HTTPServer().sessions();
        response.set_content(std::to_string(ResidentKib()) + " " + std::to_string(sessions.size()) + " " +
                             std::to_string(sessions.MemoryBytes()));
        response.set_char_set("utf-8");
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER PORT\n", argv[0]);
        return 2;
    }
    // Signals are taken by sigwait below, never by a connection thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    zelto::SetProgramFolder(argv[1]);
    auto server = std::make_shared<zelto::web::TServer>(std::atoi(argv[2]));
    auto context = std::make_shared<zelto::web::TWebAppContext>("zelto", true);
    context->Add<zelto::web::TDefaultWebComponent>("/");
    context->Add<TBenchServer>("/bench/*");
    server->Add(context);
    g_connector = server->AddConnector("127.0.0.1", std::atoi(argv[2])).get();
    server->Start();
    if (!g_connector->IsStarted()) {
        std::fprintf(stderr, "cannot listen on port %s\n", argv[2]);
        return 1;
    }
    std::printf("listening on %d\n", g_connector->BoundPort());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server->Stop();
    return 0;
}
