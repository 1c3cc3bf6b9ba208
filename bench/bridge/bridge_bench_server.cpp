// The bridge endpoint serving the bench store's terminal package: builds the
// store, generates LOJA CENTRO's terminal load once, mounts TBridgeServer at
// "/bridge/*" in the context "zelto" as the service does, prints
// "port <n> database <name>" and then "package <path> <bytes>" for run.sh,
// and serves until it is stopped (SIGINT/SIGTERM).
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench/bridge/bridge_bench_store.h"
#include "bench/support/bench_program_folder.h"
#include "data/session/connection_pool.h"
#include "data/store_files/pdv_lines.h"
#include "services/bridge/operations.h"
#include "services/bridge/loads.h"
#include "services/bridge/server.h"
#include "web/app_context.h"
#include "web/connector.h"
#include "web/default_web_component.h"
#include "web/server.h"

using namespace zelto;

namespace {

uint16_t BoundPort(const web::TServer& server) {
    if (server.ConnectorList().empty()) return 0;
    auto connector =
        std::dynamic_pointer_cast<web::THTTPConnector>(server.Connector(server.ConnectorList().front()));
    return connector ? static_cast<uint16_t>(connector->BoundPort()) : 0;
}

}  // namespace

int main() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // every thread started below inherits the mask

    test::TestDatabase db("benchbridgesrv");
    bench::GrowBenchStore(db);
    const std::string folder = bench::MakeBenchProgramFolder(db.Name(), "zelto_bridgesrv_");
    std::filesystem::create_directories(folder + "webapps/zelto");
    std::ofstream(folder + "webapps/zelto/index.html") << "<html></html>";

    bridge::GeneratePdvLoad(bench::kBenchEmpresa, bench::kBenchTabelaPreco, bench::kBenchEstruturaCusto,
                            bench::kBenchEstoque, "");
    const std::string package = bridge::GetPdvLoadZipPath(bench::kBenchCnpj);
    if (package.empty() || !std::filesystem::exists(package)) throw std::runtime_error("no terminal package");

    auto server = std::make_shared<web::TServer>("127.0.0.1", 0);
    auto context = std::make_shared<web::TWebAppContext>("zelto", true);
    context->Add<web::TDefaultWebComponent>("/");
    context->Add<TBridgeServer>("/bridge/*");
    server->Add(context);
    server->Start();
    const uint16_t port = BoundPort(*server);
    if (port == 0) throw std::runtime_error("the bench server did not start");

    std::printf("port %u database %s\n", static_cast<unsigned>(port), db.Name().c_str());
    std::printf("package %s %ju\n", package.c_str(), static_cast<uintmax_t>(std::filesystem::file_size(package)));
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop, &signal_number);
    server->Stop();
    ClearConnectionPool();
    std::filesystem::remove_all(folder);
    return 0;
}
