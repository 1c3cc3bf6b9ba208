#include "tests/services/restaurante/waiter_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services/endpoint_kit/route_table.h"
#include "services/restaurante/server.h"
#include "tests/web/http/raw_client.h"
#include "util/text.h"
#include "util/windows1252.h"
#include "web/app_context.h"

namespace zelto::test {

void WaiterTest::SetUpTestSuite() {
    // One database and server for every suite of the binary, dropped when the binary's tests end.
    env = &SharedAppTestEnv("restaurante",
                            [](web::TWebAppContext& context) { MountEndpoint<TRestauranteServer>(context, "/restaurante/*"); });
}

void WaiterTest::SetUp() { env->ResetFixture(); }

HttpAnswer WaiterTest::Get(std::string_view path, std::string_view headers) {
    return web::test::Fetch(env->Port(), "GET", path, headers);
}

HttpAnswer WaiterTest::Post(std::string_view path, std::string_view token, std::string_view body) {
    std::string headers = "Content-Type: application/json\r\n";
    if (!token.empty()) headers += "auth-token: " + std::string(token) + "\r\n";
    return AppRouteTest::Post(path, headers, body);
}

std::string WaiterTest::GetText(std::string_view path) {
    HttpAnswer answer = Get(path);
    EXPECT_EQ(answer.status, 200) << path << "\n" << answer.body;
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8") << path;
    return answer.body;
}

std::string WaiterTest::PostText(std::string_view path, std::string_view token, std::string_view body) {
    HttpAnswer answer = Post(path, token, body);
    EXPECT_EQ(answer.status, 200) << path << "\n" << answer.body;
    EXPECT_EQ(answer.Header("Content-Type"), "text/html; charset=utf-8") << path;
    return answer.body;
}

void WaiterTest::InsertOrder(const std::string& id, const std::string& numero, const std::string& mesa,
                             const std::string& comanda, const std::string& flags, const std::vector<Line>& lines,
                             const std::string& empresa) {
    auto text = [](const std::string& v) { return v.empty() ? std::string("null") : "'" + v + "'"; };
    double total = 0;
    for (const Line& l : lines)
        if (!l.cancelado) total += l.quantidade * l.preco;
    // flags: "flagmesafechada,flagcancelado,flagexcluido,flagfaturado" as SQL values
    Sql("insert into pedido (pedido_id, numero, numeromesa, numerocomanda, empresa_id, nomepessoa, data, datacadastro,"
        " valortotalprodutos, valortotal, valoroutrasdespesas, flagmesafechada, flagcancelado, flagexcluido,"
        " flagfaturado) values ('" + id + "', " + text(numero) + ", " + text(mesa) + ", " + text(comanda) + ", '" +
        empresa + "', null, '2024-03-05', '2024-03-05 12:00:00', " + std::to_string(total) + ", " +
        std::to_string(total) + ", 0, " + flags + ")");
    int item = 0;
    for (const Line& l : lines) {
        ++item;
        const std::string n = std::to_string(item);
        Sql("insert into pedidoproduto (pedidoproduto_id, pedido_id, produto_id, numeroitem, codigoproduto,"
            " nomeproduto, quantidadecomercial, quantidadetributaria, valorunitariofinal, valorunitariotributario,"
            " valortotalproduto, valortotal, flagcancelado) values ('" + id + "-L" + n + "', '" + id + "', '" +
            l.produto_id + "', " + n + ", 'COD" + n + "', '" + l.nome + "', " + std::to_string(l.quantidade) + ", " +
            std::to_string(l.quantidade) + ", " + std::to_string(l.preco) + ", " + std::to_string(l.preco) + ", " +
            std::to_string(l.quantidade * l.preco) + ", " + std::to_string(l.quantidade * l.preco) + ", " +
            (l.cancelado ? "'1'" : "null") + ")");
    }
}

std::string WaiterTest::RunningSession(std::string_view pattern) {
    std::string session = "<null>";
    http::test::Eventually(
        [&] {
            session = Scalar("select max(id) from information_schema.processlist where info like '" +
                             std::string(pattern) + "' and db = database() and id <> connection_id()");
            return session != "<null>";
        },
        std::chrono::seconds(20));
    return session;
}

WaiterTest::KilledRead WaiterTest::GetKilledWhileWaiting(std::string_view path, std::string_view pattern,
                                                          std::string_view kill) {
    auto holder = NewDatabaseConnection();
    holder->Execute("LOCK TABLES pedido WRITE");
    KilledRead read;
    std::thread request([&] { read.answer = Get(path); });
    read.session = RunningSession(pattern);
    if (read.session != "<null>") Sql(std::string(kill) + " " + read.session);
    holder->Execute("UNLOCK TABLES");
    request.join();
    return read;
}

}  // namespace zelto::test
