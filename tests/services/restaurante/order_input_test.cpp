// What the waiter's write routes take from outside: table and tab numbers as
// the orders store them, quantities and amounts that fit their columns, and
// bodies no parser should choke on. A refused value writes nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/services/restaurante/waiter_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

std::string Refused(const std::string& escaped_message) {
    return "{\"success\":false,\"message\":\"" + escaped_message + "\"}";
}
const std::string kBadTable = Refused("N\\u00famero da mesa inv\\u00e1lido");
const std::string kBadTab = Refused("N\\u00famero da comanda inv\\u00e1lido");
const std::string kBadQuantity = Refused("Quantidade inv\\u00e1lida");
const std::string kBadAmount = Refused("Valor inv\\u00e1lido");
constexpr const char* kDone = "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}";

std::string Item(const std::string& mesa, const std::string& comanda, const std::string& quantidade) {
    return "{\"numeromesa\":\"" + mesa + "\",\"numerocomanda\":\"" + comanda +
           "\",\"produto_id\":\"PR-XBUR\",\"quantidade\":" + quantidade + "}";
}
std::string Batch(const std::string& mesa, const std::string& quantidade) {
    return "[{\"mesa\":\"" + mesa + "\",\"produtoId\":\"PR-XBUR\",\"quantidade\":" + quantidade + "}]";
}

class OrderInputTest : public WaiterTest {};

TEST_F(OrderInputTest, RefusedValuesWriteNothing) {
    InsertOrder("O-9", "000009", "9", "", "'0', null, '0', null", {{"PR-COCA", "Coca", 1, 6.5}});
    const struct {
        const char* path;
        std::string body;
        std::string reply;
    } cases[] = {
        // Numbers the database would cut, or keep apart from the table they name.
        {"pedido", Item("8\\u0000", "", "1"), kBadTable},
        {"pedido", Item("8\\n", "", "1"), kBadTable},
        {"pedido", Item("12345678901", "", "1"), kBadTable},
        {"pedido", Item("", "7\\t", "1"), kBadTab},
        {"pedido", Item("", "ABCDEFGHIJK", "1"), kBadTab},
        {"pedidos", Batch("8\\u0000", "1"), kBadTable},
        {"pedidos", "[{\"mesa\":\"8\",\"numerocomanda\":\"\\u001b7\",\"produtoId\":\"PR-XBUR\",\"quantidade\":1}]",
         kBadTab},
        {"fecharmesa", "{\"numeromesa\":\"9\\u0000\"}", kBadTable},
        {"fecharmesa", "{\"numeromesa\":\"   \"}", kBadTable},
        // Quantities past what the columns hold, or past the 64-bit range.
        {"pedido", Item("9", "", "1844674407370955"), kBadQuantity},
        {"pedido", Item("9", "", "100000000000"), kBadQuantity},
        {"pedido", Item("9", "", "18446744073709551615"), kBadQuantity},
        {"pedido", Item("9", "", "-1844674407370955"), kBadQuantity},
        {"pedido", Item("9", "", "1e300"), kBadQuantity},
        {"pedido", Item("9", "", "9999999999"), kBadQuantity},  // fits, but 10.50 times it does not
        {"pedidos", Batch("9", "1e300"), kBadQuantity},
        {"pedidos", Batch("9", "100000000000"), kBadQuantity},
        {"pedidos", Batch("9", "9999999999.5"), kBadQuantity},
        {"pedidos", Batch("9", "\"1e400\""), kBadQuantity},  // a number text past the column, as a number would be
        {"pedidos", Batch("9", "true"), kBadQuantity},          // true/false, lists and objects are no numbers
        {"pedido", Item("9", "", "[1]"), kBadQuantity},
        // Payment amounts.
        {"pagamento", "{\"pedido_id\":\"O-9\",\"type\":\"PIX\",\"amount\":1e20}", kBadAmount},
        {"pagamento", "{\"pedido_id\":\"O-9\",\"type\":\"PIX\",\"amount\":-1e300}", kBadAmount},
        {"pagamento", "{\"pedido_id\":\"O-9\",\"type\":\"PIX\",\"amount\":100000000000}", kBadAmount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        const std::string totals = Scalar("select concat_ws('|', count(*), sum(valortotal)) from pedido");
        const std::string lines = Scalar("select count(*) from pedidoproduto");
        const std::string queued = Scalar("select count(*) from filaimpressaodocumento");
        EXPECT_EQ(PostText("/zelto/restaurante/" + std::string(c.path), "TOK-ANA", c.body), c.reply);
        if (c.reply == kDone) continue;
        EXPECT_EQ(Scalar("select concat_ws('|', count(*), sum(valortotal)) from pedido"), totals);
        EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), lines);
        EXPECT_EQ(Scalar("select count(*) from pedidopagamento"), "0");
        EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), queued);
    }
    EXPECT_EQ(Scalar("select count(*) from sequencia"), "0");  // no order number drawn
}

TEST_F(OrderInputTest, NumbersAreTakenAsStored) {
    // Table 8's order is held by a desktop session: " 8" and "8 " are table 8.
    InsertOrder("O-8", "000008", "8", "", "'0', null, '0', null", {});
    HoldInDesktopSession(*env, "pedido", "O-8");
    const std::string locked = Refused("Este pedido est\\u00e1 aberto no terminal");
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item(" 8", "", "1")), locked);
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item("8 ", "", "1")), locked);
    EXPECT_EQ(PostText("/zelto/restaurante/pedidos", "TOK-ANA", Batch(" 8", "1")), locked);
    EXPECT_EQ(Scalar("select count(*) from pedido"), "1");

    // A new table written with blanks is stored trimmed, and later writes
    // with or without them find that one order.
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item(" 21 ", "", "1")), kDone);
    EXPECT_EQ(PostText("/zelto/restaurante/pedidos", "TOK-ANA", Batch("21", "1")), kDone);
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item("", " 5", "1")), kDone);
    EXPECT_EQ(Scalar("select group_concat(concat('[', numeromesa, ']') order by numeromesa) from pedido"
                     " where numeromesa <> '8'"),
              "[21]");
    EXPECT_EQ(Scalar("select concat('[', numerocomanda, ']') from pedido where numerocomanda is not null and"
                     " numerocomanda <> ''"),
              "[5]");
    EXPECT_EQ(Scalar("select group_concat(numeroitem order by numeroitem) from pedidoproduto p inner join pedido o"
                     " on (o.pedido_id = p.pedido_id) where o.numeromesa = '21'"),
              "1,2");
}

// A "\" is stored as "/" (the SQL text rule): the lock, the lookups and the
// stored row all use that form, so every write to "247\" reaches one order,
// the one "247/" names too.
TEST_F(OrderInputTest, BackslashNumbersNameTheStoredTable) {
    const std::string table = "247\\\\";  // the JSON text "247\\", the number 247\ (backslash)
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item(table, "", "1")), kDone);
    EXPECT_EQ(PostText("/zelto/restaurante/pedidos", "TOK-ANA", Batch(table, "1")), kDone);
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item("247/", "", "1")), kDone);
    EXPECT_EQ(Scalar("select group_concat(concat(numeromesa, ':', coalesce(flagmesafechada, '0'))) from pedido"),
              "247/:0");
    EXPECT_EQ(Scalar("select count(*) from pedidoproduto"), "5");
    EXPECT_NE(PostText("/zelto/restaurante/fecharmesa", "TOK-ANA", "{\"numeromesa\":\"" + table + "\"}")
                  .find("\"success\":true"),
              std::string::npos);
    EXPECT_EQ(Scalar("select flagmesafechada from pedido"), "1");
}

TEST_F(OrderInputTest, ClosedTableRefusesAdds) {
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item("33", "", "2")), kDone);
    EXPECT_NE(PostText("/zelto/restaurante/fecharmesa", "TOK-ANA", "{\"numeromesa\":\"33\"}").find("\"success\":true"),
              std::string::npos);
    const std::string closed = Refused("Esta mesa j\\u00e1 est\\u00e1 fechada");
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item("33", "", "1")), closed);
    EXPECT_EQ(PostText("/zelto/restaurante/pedidos", "TOK-ANA", Batch("33 ", "1")), closed);
    EXPECT_EQ(Scalar("select concat_ws('|', flagmesafechada, valortotalprodutos, valoroutrasdespesas, valortotal)"
                     " from pedido"),
              "1|21.0000|2.1000|23.1000");
}

TEST_F(OrderInputTest, DeeplyNestedBodiesAreRefusedNotFatal) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct {
        const char* path;
        std::string body;
    } cases[] = {
        {"fecharmesa", "{\"numeromesa\":" + deep + "}"},
        {"pedido", "{\"numeromesa\":" + deep + "}"},
        {"pedidos", deep},
        {"pagamento", "{\"pedido_id\":" + deep + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Post("/zelto/restaurante/" + std::string(c.path), "TOK-ANA", c.body).status, 500);
    }
    // The service is still there.
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA", Item("9", "", "1")), kDone);
    EXPECT_EQ(Scalar("select count(*) from pedido"), "1");
}

}  // namespace
}  // namespace zelto::test
