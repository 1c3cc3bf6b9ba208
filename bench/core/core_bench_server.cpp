// The core endpoint on a throw-away copy of the demo database with the test
// fixture, 5,000 more products and people, and the benchmark's product (code,
// tax barcode, box barcode) and person (CPF). Prints "port <n> database
// <name>" and serves until it is stopped (SIGINT/SIGTERM).
#include <signal.h>

#include <cstdio>
#include <string>

#include "bench/core/core_bench_data.h"
#include "services/core/server.h"
#include "tests/services/support/app_test_env.h"
#include "web/app_context.h"

using namespace zelto;
using namespace zelto::bench;

namespace {

std::string Rows() {
    std::string products = "insert into produto (produto_id, codigo, eantributavel, nome, flagexcluido) values ";
    std::string people = "insert into pessoa (pessoa_id, codigo, nome, cpf, flagexcluido) values ";
    for (int i = 1; i <= kFillerRows; ++i) {
        const std::string n = std::to_string(i);
        const std::string sep = i == 1 ? "" : ",";
        products += sep + "('BENCH-PR-" + n + "', 'F" + n + "', '" + std::to_string(7800000000000LL + i) +
                    "', 'Produto " + n + "', '0')";
        people += sep + "('BENCH-PS-" + n + "', 'F" + n + "', 'Pessoa " + n + "', '" +
                  std::to_string(10000000000LL + i) + "', '0')";
    }
    return products + ";\n" + people + ";\n" +
           "insert into produto (produto_id, codigo, eantributavel, nome, imagem_url, flagexcluido) values"
           " ('BENCH-PR', '" + kProductCode + "', '" + kTaxBarcode + "', 'Refrigerante Cola 2L', null, '0');\n"
           "insert into produtounidademedida (produtounidademedida_id, produto_id, eancomercial, complemento,"
           " quantidade) values ('BENCH-PU', 'BENCH-PR', '" + kPackagingBarcode + "', ' CX 6', 6);\n"
           "insert into pessoa (pessoa_id, codigo, nome, cpf, flagcliente, flagexcluido) values"
           " ('BENCH-PS', 'C1', 'Cliente do Caixa', '" + kPersonCpf + "', '1', '0');\n";
}

}  // namespace

int main() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // every thread started below inherits the mask

    test::AppTestEnv env("benchcore");
    env.Db().Execute(Rows());
    env.StartServer([](web::TWebAppContext& context) { context.Add<TCoreServer>("/core/*"); });
    std::printf("port %u database %s\n", static_cast<unsigned>(env.Port()), env.Db().Name().c_str());
    std::fflush(stdout);

    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
