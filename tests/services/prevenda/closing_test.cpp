// Closing a pre-sale: it is released to the checkout and the app receives
// its receipt; a pre-sale that is gone, held by a desktop session or closed
// already is refused and left as it was.
#include <string>
#include <thread>
#include <vector>

#include "tests/services/prevenda/closing_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

class PreSaleClosingTest : public ClosingTest {
protected:
    // Everything closing could change about a pre-sale, as one text.
    static std::string StateOf(const std::string& id) {
        return Scalar(
            "select concat_ws('|', coalesce(flagpermitefaturar, '<null>'), coalesce(flagprocessado, '<null>'),"
            " valortotal, (select count(*) from prevendaproduto i where i.prevenda_id = p.prevenda_id),"
            " (select count(*) from pedido o where o.pedido_id = p.prevenda_id)) from prevenda p"
            " where prevenda_id = '" + id + "'");
    }
};

TEST_F(PreSaleClosingTest, ReleasesThePreSaleToTheCheckout) {
    InsertPreSale("CL-C1", "CL0011", "13");
    InsertItem("CL-C1-I1", "CL-C1", 1, "PR-COCA", "Coca-Cola Lata 350ml", "2", "6.5", "13");
    EXPECT_EQ(StateOf("CL-C1"), "<null>|<null>|13.0000|1|0");

    const std::string receipt = ReceiptOf(Close("CL-C1"));
    EXPECT_NE(receipt.find("PEDIDO CL0011\r\n"), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("1001Coca-Cola Lata 350ml\r\n          6,50    2        13,00\r\n"), std::string::npos)
        << receipt;
    // Only the flag changes: no order, nothing queued.
    EXPECT_EQ(StateOf("CL-C1"), "1|<null>|13.0000|1|0");
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento where id like 'CL-%'"), "0");
}

TEST_F(PreSaleClosingTest, Refusals) {
    const std::string not_found = Refusal("Pré-Venda não encontrada");
    const struct {
        const char* name;
        const char* change;   // a change of the pre-sale's columns, or ""
        bool held;            // held open by a desktop session
        const char* token;
        std::string answer;
    } cases[] = {
        {"processed", "flagprocessado = '1'", false, "TOK-ANA", not_found},
        {"cancelled", "flagcancelado = '1'", false, "TOK-ANA", not_found},
        {"deleted", "flagexcluido = '1'", false, "TOK-ANA", not_found},
        {"closed already", "flagpermitefaturar = '1'", false, "TOK-ANA", Refusal("Esta pré-venda já está fechada")},
        {"held by a desktop session", "", true, "TOK-ANA", Refusal("Esta pré-venda está aberta em outro dispositivo")},
        {"yesterday's token", "", false, "TOK-ONTEM", "Token Inválido"},
        {"a deleted user's token", "", false, "TOK-DEL", "Token Inválido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveRows();
        InsertPreSale("CL-C2", "CL0012", "13");
        if (*c.change) Sql(std::string("update prevenda set ") + c.change + " where prevenda_id = 'CL-C2'");
        InsertItem("CL-C2-I1", "CL-C2", 1, "PR-COCA", "Coca-Cola Lata 350ml", "2", "6.5", "13");
        if (c.held) HoldInDesktopSession(*env, "prevenda", "CL-C2");
        const std::string before = StateOf("CL-C2");
        EXPECT_EQ(Close("CL-C2", c.token), c.answer);
        EXPECT_EQ(StateOf("CL-C2"), before);
    }
    // An id that names no pre-sale.
    EXPECT_EQ(Close("CL-NADA"), not_found);
    EXPECT_EQ(Scalar("select count(*) from prevenda where prevenda_id like 'CL-%'"), "1");
}

// Ten closes of one pre-sale at once: the pre-sale's lock lets one through,
// and the others find it closed.
TEST_F(PreSaleClosingTest, ConcurrentClosesOneSucceeds) {
    InsertPreSale("CL-C3", "CL0013", "13");
    InsertItem("CL-C3-I1", "CL-C3", 1, "PR-COCA", "Coca-Cola Lata 350ml", "2", "6.5", "13");
    std::vector<HttpAnswer> answers(10);
    std::vector<std::thread> threads;
    for (HttpAnswer& answer : answers)
        threads.emplace_back([&answer] { answer = PostWithToken("finalizar/CL-C3", "TOK-ANA"); });
    for (std::thread& t : threads) t.join();
    int closed = 0, refused = 0;
    for (const HttpAnswer& answer : answers) {
        ASSERT_EQ(answer.status, 200) << answer.body;
        if (answer.body == Refusal("Esta pré-venda já está fechada"))
            ++refused;
        else if (json::parse(answer.body)["success"] == true)
            ++closed;
    }
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(refused, 9);
    EXPECT_EQ(StateOf("CL-C3"), "1|<null>|13.0000|1|0");
}

}  // namespace
}  // namespace zelto::test
