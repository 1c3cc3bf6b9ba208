// The waiter endpoint on a throw-away copy of the demo database with the test
// fixture, 30 open tables and table 12 holding 20 lines. Prints
// "port <n> database <name>" and serves until it is stopped (SIGINT/SIGTERM).
#include <string>

#include "bench/support/bench_server.h"
#include "services/endpoint_kit/route_table.h"
#include "services/restaurante/server.h"
#include "util/text.h"
#include "web/app_context.h"

using namespace zelto;

namespace {

// 30 open tables (every seventh closed) and table 12 with 20 lines.
std::string Rows() {
    std::string sql;
    for (int mesa = 1; mesa <= 30; ++mesa) {
        const std::string n = std::to_string(mesa);
        sql += "insert into pedido (pedido_id, numero, numeromesa, empresa_id, nomepessoa, valortotal,"
               " valortotalprodutos, flagmesafechada, flagexcluido) values ('BENCH-" + n + "', '" + n + "', '" + n +
               "', 'E1', 'Mesa " + n + "', 130, 130, '" + (mesa % 7 == 0 ? "1" : "0") + "', '0');\n";
    }
    for (int item = 1; item <= 20; ++item) {
        const std::string n = std::to_string(item);
        sql += "insert into pedidoproduto (pedidoproduto_id, pedido_id, produto_id, numeroitem, nomeproduto,"
               " quantidadetributaria, valorunitariofinal, valortotal) values ('BENCH-12-" + n +
               "', 'BENCH-12', 'PR-COCA', " + n + ", 'Coca-Cola Lata 350ml', 1, 6.5, 6.5);\n";
    }
    return Utf8ToLatin1(sql);
}

}  // namespace

int main() {
    return bench::ServeUntilStopped("benchwaiter", Rows(), [](web::TWebAppContext& context) {
        MountEndpoint<TRestauranteServer>(context, "/restaurante/*");
    });
}
