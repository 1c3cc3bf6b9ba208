// The pre-sale app's token rule: every write asks for a token of today whose
// user exists and is not deleted, before it reads its body or touches
// anything. A refused write answers "Token Inválido" (in the boolean status
// reply, or bare on closing and on the order copy) and leaves every table as
// it was.
#include <string>
#include <vector>

#include "tests/services/prevenda/prevenda_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

struct WriteRoute {
    const char* path;
    const char* body;
    bool bare;  // answers the bare text instead of the status reply
};

// Each body would change something if the token were let through.
const std::vector<WriteRoute>& WriteRoutes() {
    static const std::vector<WriteRoute> routes = {
        {"novopedido", R"({"nome":"Cliente TK","cpf":"12345678909","telefone":"1199"})", false},
        {"ajustapedido", R"({"prevenda_id":"TK-PV1","nome":"Outro nome"})", false},
        {"novocliente", R"({"cpf":"52998224725","nome":"Novo Cliente TK","codigocidade":"3550308"})", false},
        {"novoitemprevenda", R"({"prevenda_id":"TK-PV1","produto_id":"PR-COCA","quantidade":1})", false},
        {"removeritemprevenda", R"({"prevenda_id":"TK-PV1","prevendaproduto_id":"TK-I1"})", false},
        {"finalizar/TK-PV1", "", true},
        {"gerarpedido/TK-PV1", "", true},
        {"novoanimal", R"({"nome":"Totó","pessoa_id":"P-ANA"})", false},
    };
    return routes;
}

// Refused tokens: those of no valid user, and a valid user's token of yesterday.
std::vector<RefusedToken> RefusedTokens() {
    std::vector<RefusedToken> tokens = TokensOfNoValidUser();
    tokens.push_back({"TOK-ONTEM", "yesterday's token"});
    return tokens;
}

class PreSaleTokenTest : public PreSaleTest {
protected:
    void SetUp() override {
        Sql("insert into prevenda (prevenda_id, numero, datahora, data, empresa_id, usuario_id, nomepessoa, valortotal,"
            " valorsubtotal, flagservico, flagexcluido) values"
            " ('TK-PV1', 'TK0001', now(), curdate(), 'E1', 'U-ANA', 'Cliente', 13, 13, '0', '0');"
            "insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, numeroitem, quantidade,"
            " valorunitario, valortotal, flagcancelado) values ('TK-I1', 'TK-PV1', 'PR-COCA', 1, 2, 6.5, 13, '0')");
    }
    void TearDown() override {
        Sql("delete from prevendaproduto where prevenda_id = 'TK-PV1'; delete from prevenda where prevenda_id = 'TK-PV1'");
    }

    // Everything a write could change, as one text.
    static std::string Written() {
        return Scalar(
            "select concat_ws('|', (select count(*) from prevenda),"
            " (select group_concat(concat_ws(',', prevenda_id, nomepessoa, cpf, valortotal, valorsubtotal,"
            " coalesce(flagpermitefaturar, '0')) order by prevenda_id) from prevenda),"
            " (select group_concat(prevendaproduto_id order by prevendaproduto_id) from prevendaproduto),"
            " (select count(*) from pessoa), (select count(*) from animal), (select count(*) from pedido),"
            " (select count(*) from pedidoproduto), (select count(*) from filaimpressaodocumento),"
            " (select group_concat(concat_ws(',', tabela, campo, valor) order by tabela, campo) from sequencia))");
    }

    static HttpAnswer PostWith(const WriteRoute& route, const std::string& token) {
        const std::string headers = token.empty() ? std::string() : "auth-token: " + token + "\r\n";
        return Post("/zelto/prevenda/" + std::string(route.path), headers, route.body);
    }
};

TEST_F(PreSaleTokenTest, EveryWriteRefusesATokenThatIsNotOfToday) {
    const std::string before = Written();
    for (const WriteRoute& route : WriteRoutes()) {
        for (const RefusedToken& token : RefusedTokens()) {
            SCOPED_TRACE(std::string(route.path) + ": " + token.why);
            const HttpAnswer answer = PostWith(route, token.token);
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(answer.body, route.bare ? std::string("Token Inválido")
                                              : std::string("{\"success\":false,\"message\":\"Token Inv\\u00e1lido\"}"));
        }
    }
    EXPECT_EQ(Written(), before);
}

TEST_F(PreSaleTokenTest, TheTokenIsTestedBeforeTheBodyIsRead) {
    // A body that is no JSON: the write that reads its body after the token
    // test refuses the token instead of failing on the body.
    for (const char* path : {"novoitemprevenda", "removeritemprevenda"}) {
        SCOPED_TRACE(path);
        const HttpAnswer answer = Post(std::string("/zelto/prevenda/") + path, "auth-token: TOK-ONTEM\r\n", "{nao json");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "{\"success\":false,\"message\":\"Token Inv\\u00e1lido\"}");
    }
}

}  // namespace
}  // namespace zelto::test
