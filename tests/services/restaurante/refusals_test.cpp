// What every write route of the waiter refuses, as shared tables: tokens of
// no valid user, an order held open by a desktop session, and a failure
// inside the write's transaction. A refused write leaves every table as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/restaurante/waiter_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

std::string Status(bool success, const std::string& escaped_message) {
    return std::string("{\"success\":") + (success ? "true" : "false") + ",\"message\":\"" + escaped_message + "\"}";
}

struct WriteRoute {
    const char* path;
    const char* body;
    // The route's answer to a refusal with this (JSON-escaped) message.
    std::string (*answer)(const std::string& escaped_message);
};

std::string BooleanReply(const std::string& message) { return Status(false, message); }
std::string BareText(const std::string&) { return "Token Inválido"; }

const std::vector<WriteRoute>& WriteRoutes() {
    static const std::vector<WriteRoute> routes = {
        {"pedido", "{\"numeromesa\":\"4\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}", BooleanReply},
        {"pedidos", "[{\"mesa\":\"4\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]", BooleanReply},
        {"pagamento", "{\"pedido_id\":\"O-4\",\"type\":\"PIX\",\"amount\":5}", BooleanReply},
        {"fecharmesa", "{\"numeromesa\":\"4\"}", BooleanReply},
    };
    return routes;
}

class RefusalsTest : public WaiterTest {
protected:
    void SetUp() override {
        WaiterTest::SetUp();
        InsertOrder("O-4", "000004", "4", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 2, 10.5}});
    }
    void TearDown() override {
        Sql("drop trigger if exists falha_fila; drop trigger if exists falha_pagamento");
    }
    // Every table the writes touch, as one text.
    static std::string Written() {
        return Scalar("select concat_ws('|', (select count(*) from pedido),"
                      " (select group_concat(concat_ws(',', pedido_id, numero, valortotal, valortotalprodutos,"
                      " coalesce(valoroutrasdespesas, 0), coalesce(flagmesafechada, '0'))) from pedido),"
                      " (select count(*) from pedidoproduto), (select sum(coalesce(valoroutrasdespesas, 0))"
                      " from pedidoproduto), (select count(*) from pedidopagamento),"
                      " (select count(*) from prevendapagamento), (select count(*) from prevenda),"
                      " (select count(*) from prevendaproduto), (select count(*) from filaimpressaodocumento))");
    }
};

TEST_F(RefusalsTest, TokensOfNoValidUser) {
    const std::string before = Written();
    for (const WriteRoute& route : WriteRoutes()) {
        for (const RefusedToken& token : TokensOfNoValidUser()) {
            SCOPED_TRACE(std::string(route.path) + ": " + token.why);
            // Closing a table answers the bare text; the other routes the boolean reply.
            const std::string expected = std::string(route.path) == "fecharmesa"
                                             ? BareText("")
                                             : route.answer("Token Inv\\u00e1lido");
            EXPECT_EQ(PostText("/zelto/restaurante/" + std::string(route.path), token.token, route.body), expected);
        }
    }
    EXPECT_EQ(Written(), before);
}

TEST_F(RefusalsTest, OrderHeldByADesktopSession) {
    HoldInDesktopSession(*env, "pedido", "O-4");
    const std::string before = Written();
    for (const WriteRoute& route : WriteRoutes()) {
        SCOPED_TRACE(route.path);
        const std::string message = std::string(route.path) == "fecharmesa"
                                        ? "Este pedido est\\u00e1 aberto em outro dispositivo"
                                        : "Este pedido est\\u00e1 aberto no terminal";
        EXPECT_EQ(PostText("/zelto/restaurante/" + std::string(route.path), "TOK-ANA", route.body),
                  route.answer(message));
    }
    EXPECT_EQ(Written(), before);
}

TEST_F(RefusalsTest, FailureInsideTheTransactionIsRolledBack) {
    // The print queue is each write's last step but the payment's, whose
    // second row fails instead: everything written before it must go.
    Sql("create trigger falha_fila before insert on filaimpressaodocumento for each row"
        " signal sqlstate '45000' set message_text = 'fila fora do ar'");
    Sql("create trigger falha_pagamento before insert on prevendapagamento for each row"
        " signal sqlstate '45000' set message_text = 'fila fora do ar'");
    const std::string before = Written();
    for (const WriteRoute& route : WriteRoutes()) {
        SCOPED_TRACE(route.path);
        EXPECT_EQ(PostText("/zelto/restaurante/" + std::string(route.path), "TOK-ANA", route.body),
                  route.answer("fila fora do ar"));
        EXPECT_EQ(Written(), before);
    }
    // A new table too: its order and lines go with the failure.
    EXPECT_EQ(PostText("/zelto/restaurante/pedidos", "TOK-ANA",
                       "[{\"mesa\":\"60\",\"produtoId\":\"PR-COCA\",\"quantidade\":1}]"),
              BooleanReply("fila fora do ar"));
    EXPECT_EQ(Written(), before);
}

}  // namespace
}  // namespace zelto::test
