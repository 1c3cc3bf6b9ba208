// Copying a pre-sale into an order under the same ids: the header's and
// items' columns, the cost of each item, a copy made again replacing the
// earlier one, and the refusals, each leaving the order tables as they were.
#include <string>

#include "tests/services/prevenda/closing_test_support.h"
#include "tests/services/support/refusals.h"

namespace zelto::test {
namespace {

class PreSaleOrderTest : public ClosingTest {
protected:
    // CL-O1: number CL0101, total 31.50 of products worth 30.00 (the
    // subtotal); X-Burguer 2.5 x 4.00 (cost 4.25 in the company's cost
    // structure) and a cancelled Coca-Cola 2 x 6.50 (average cost 3.20).
    static void InsertPreSaleOfTwoItems() {
        InsertPreSale("CL-O1", "CL0101", "31.5");
        Sql("update prevenda set valorsubtotal = 30 where prevenda_id = 'CL-O1'");
        InsertItem("CL-O1-I1", "CL-O1", 1, "PR-XBUR", "X-Burguer", "2.5", "4", "10");
        InsertItem("CL-O1-I2", "CL-O1", 2, "PR-COCA", "Coca-Cola Lata 350ml", "2", "6.5", "13", "'1'");
    }

    static std::string OrderHeader(const std::string& id) {
        return Scalar(
            "select concat_ws('|', pedido_id, empresa_id, pessoa_id, estoque_id, usuario_id, vendedor_pessoa_id,"
            " nomepessoa, datacadastro, data, numero, tabelapreco_id, valortotal, valortotalprodutos, cpfcnpjpessoa,"
            " telefonepessoa, coalesce(numeromesa, '<null>'), coalesce(flagmesafechada, '<null>'))"
            " from pedido where pedido_id = '" + id + "'");
    }
    // One line per item, by item number.
    static std::string OrderItems(const std::string& id) {
        return Scalar(
            "select group_concat(concat_ws('|', pedidoproduto_id, pedido_id, produto_id, numeroitem, codigoproduto,"
            " nomeproduto, tributaria_unidademedida_id, comercial_unidademedida_id, quantidadecomercial,"
            " quantidadetributaria, valorunitariocmv, valortotalcmv, valorunitariofinal, valorunitariocomercial,"
            " valorunitariotributario, valortabelapreco, valortotal, vendedor_pessoa_id, csticms_id, cfop_id,"
            " grupotributarioproduto_id, coalesce(grupoprodutopiscofins_id, '<null>'),"
            " coalesce(grupotributarioprodutoipi_id, '<null>'), coalesce(flagcancelado, '<null>'))"
            " order by numeroitem separator ';') from pedidoproduto where pedido_id = '" + id + "'");
    }
    // The pre-sale and its items, to show the copy leaves them alone.
    static std::string PreSaleState(const std::string& id) {
        return Scalar("select concat_ws('|', coalesce(flagpermitefaturar, '<null>'), valortotal, dataalterado is null,"
                      " (select group_concat(concat_ws(',', prevendaproduto_id, quantidade, valortotal))"
                      " from prevendaproduto i where i.prevenda_id = p.prevenda_id))"
                      " from prevenda p where prevenda_id = '" + id + "'");
    }

    static bool Logged(const std::string& text) {
        for (const std::string& line : env->LogLines())
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0 &&
                line.find(" - ") == 19)
                return true;
        return false;
    }
};

TEST_F(PreSaleOrderTest, CopiesHeaderAndItems) {
    InsertPreSaleOfTwoItems();
    const std::string pre_sale = PreSaleState("CL-O1");

    const std::string receipt = ReceiptOf(CopyToOrder("CL-O1"));
    // The answer is the pre-sale's receipt: the cancelled item is not charged.
    EXPECT_NE(receipt.find("2001X-Burguer\r\n          4,00    2,5      10,00\r\n"), std::string::npos) << receipt;
    EXPECT_EQ(receipt.find("Coca-Cola"), std::string::npos) << receipt;

    EXPECT_EQ(OrderHeader("CL-O1"),
              "CL-O1|E1|P-CAI|EST1|U-ANA|P-ANA|Maria|2025-03-10 10:11:12|2025-03-10|PVCL0101|TP1|31.5000|30.0000|"
              "12345678909|11955550005|<null>|<null>");
    // Every item, the cancelled one included and still cancelled; the seller
    // is the pre-sale's, the cost times the quantity has four decimals.
    EXPECT_EQ(OrderItems("CL-O1"),
              "CL-O1-I1|CL-O1|PR-XBUR|1|ITEM|X-Burguer|UN|UN|2.5000|2.5000|4.2500|10.6250|4.0000|4.0000|4.0000|"
              "4.0000|10.0000|P-ANA|CST-00|CFOP-5102|GT1|<null>|<null>|<null>;"
              "CL-O1-I2|CL-O1|PR-COCA|2|ITEM|Coca-Cola Lata 350ml|UN|UN|2.0000|2.0000|3.2000|6.4000|6.5000|6.5000|"
              "6.5000|6.5000|13.0000|P-ANA|CST-00|CFOP-5102|GT1|PIS-1|IPI-1|1");
    EXPECT_EQ(PreSaleState("CL-O1"), pre_sale);
}

// A copy made again writes the order as the pre-sale stands now: an item
// the pre-sale lost since leaves the order too.
TEST_F(PreSaleOrderTest, CopyMadeAgainReplacesTheItems) {
    InsertPreSaleOfTwoItems();
    ASSERT_EQ(json::parse(CopyToOrder("CL-O1"))["success"], true);
    Sql("delete from prevendaproduto where prevendaproduto_id = 'CL-O1-I2';"
        "update prevendaproduto set quantidade = 3, valortotal = 12 where prevendaproduto_id = 'CL-O1-I1';"
        "update prevenda set valortotal = 12, valorsubtotal = 12 where prevenda_id = 'CL-O1'");
    ASSERT_EQ(json::parse(CopyToOrder("CL-O1"))["success"], true);
    EXPECT_EQ(Scalar("select count(*) from pedido where pedido_id like 'CL-%'"), "1");
    EXPECT_EQ(OrderHeader("CL-O1"),
              "CL-O1|E1|P-CAI|EST1|U-ANA|P-ANA|Maria|2025-03-10 10:11:12|2025-03-10|PVCL0101|TP1|12.0000|12.0000|"
              "12345678909|11955550005|<null>|<null>");
    EXPECT_EQ(OrderItems("CL-O1"),
              "CL-O1-I1|CL-O1|PR-XBUR|1|ITEM|X-Burguer|UN|UN|3.0000|3.0000|4.2500|12.7500|4.0000|4.0000|4.0000|"
              "4.0000|12.0000|P-ANA|CST-00|CFOP-5102|GT1|<null>|<null>|<null>");
}

TEST_F(PreSaleOrderTest, Refusals) {
    const std::string not_found = Refusal("Pré-Venda não encontrada");
    const struct {
        const char* name;
        const char* change;  // a change of the pre-sale's columns, or ""
        bool held;           // held open by a desktop session
        bool waiter_order;   // its id names a waiter table's order (number 000555)
        const char* token;
        std::string answer;
    } cases[] = {
        {"processed", "flagprocessado = '1'", false, false, "TOK-ANA", not_found},
        {"cancelled", "flagcancelado = '1'", false, false, "TOK-ANA", not_found},
        {"deleted", "flagexcluido = '1'", false, false, "TOK-ANA", not_found},
        {"closed", "flagpermitefaturar = '1'", false, false, "TOK-ANA", Refusal("Esta pré-venda já está fechada")},
        {"held by a desktop session", "", true, false, "TOK-ANA",
         Refusal("Esta pré-venda está aberta em outro dispositivo")},
        {"made by closing a waiter table", "numero = '000555'", false, true, "TOK-ANA",
         Refusal("Esta pré-venda já tem um pedido")},
        {"yesterday's token", "", false, false, "TOK-ONTEM", "Token Inválido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveRows();
        InsertPreSaleOfTwoItems();
        if (*c.change) Sql(std::string("update prevenda set ") + c.change + " where prevenda_id = 'CL-O1'");
        if (c.held) HoldInDesktopSession(*env, "prevenda", "CL-O1");
        if (c.waiter_order)
            Sql("insert into pedido (pedido_id, numero, numeromesa, flagmesafechada, empresa_id, valortotal) values"
                " ('CL-O1', '000555', '12', '1', 'E1', 80);"
                "insert into pedidoproduto (pedidoproduto_id, pedido_id, produto_id, numeroitem, valortotal) values"
                " ('CL-O1-W1', 'CL-O1', 'PR-XBUR', 1, 80)");
        const std::string order = OrderHeader("CL-O1") + "/" + OrderItems("CL-O1");
        EXPECT_EQ(CopyToOrder("CL-O1", c.token), c.answer);
        EXPECT_EQ(OrderHeader("CL-O1") + "/" + OrderItems("CL-O1"), order);
    }
    EXPECT_EQ(CopyToOrder("CL-NADA"), not_found);
    EXPECT_EQ(Scalar("select count(*) from pedido where pedido_id like 'CL-%'"), "0");
}

// A failing read answers (false, its message), logged as "Erro ", and
// writes nothing.
TEST_F(PreSaleOrderTest, ReadFailureAnswersTheMessage) {
    InsertPreSaleOfTwoItems();
    Sql("rename table grupotributarioproduto to cl_grupotributarioproduto");
    const std::string reply = CopyToOrder("CL-O1");
    Sql("rename table cl_grupotributarioproduto to grupotributarioproduto");
    const json parsed = json::parse(reply);
    EXPECT_EQ(parsed["success"], false) << reply;
    const std::string message = parsed["message"].get<std::string>();
    EXPECT_NE(message.find("grupotributarioproduto"), std::string::npos) << message;
    EXPECT_TRUE(Logged("Erro " + message)) << message;
    EXPECT_EQ(Scalar("select count(*) from pedido where pedido_id like 'CL-%'"), "0");
    EXPECT_EQ(Scalar("select count(*) from pedidoproduto where pedido_id like 'CL-%'"), "0");
}

// A failing save answers (false, its message), logged as "Erro: ", and the
// order copied before stays as it was, items included.
TEST_F(PreSaleOrderTest, SaveFailureKeepsTheEarlierCopy) {
    InsertPreSaleOfTwoItems();
    ASSERT_EQ(json::parse(CopyToOrder("CL-O1"))["success"], true);
    const std::string order = OrderHeader("CL-O1") + "/" + OrderItems("CL-O1");
    Sql("update prevendaproduto set quantidade = 3, valortotal = 12 where prevendaproduto_id = 'CL-O1-I1';"
        "update prevenda set valortotal = 12 where prevenda_id = 'CL-O1'");
    Sql("create trigger cl_falha_item before insert on pedidoproduto for each row"
        " signal sqlstate '45000' set message_text = 'itens fora do ar'");
    const std::string reply = CopyToOrder("CL-O1");
    Sql("drop trigger cl_falha_item");
    EXPECT_EQ(reply, Refusal("itens fora do ar"));
    EXPECT_TRUE(Logged("Erro: itens fora do ar"));
    EXPECT_EQ(OrderHeader("CL-O1") + "/" + OrderItems("CL-O1"), order);
}

// An item's cost total its column cannot hold (cost 4.25 times 90 billion)
// is refused, never stored as the column's largest value; the copy made
// before stays as it was.
TEST_F(PreSaleOrderTest, ACostTotalPastItsColumnIsRefused) {
    InsertPreSaleOfTwoItems();
    ASSERT_EQ(json::parse(CopyToOrder("CL-O1"))["success"], true);
    const std::string order = OrderHeader("CL-O1") + "/" + OrderItems("CL-O1");
    Sql("update prevendaproduto set quantidade = 90000000000 where prevendaproduto_id = 'CL-O1-I1'");
    EXPECT_EQ(CopyToOrder("CL-O1"),
              Refusal("\"valortotalcmv\" vale 382500000000; a coluna decimal(15,4) não guarda esse valor"));
    EXPECT_EQ(OrderHeader("CL-O1") + "/" + OrderItems("CL-O1"), order);
}

}  // namespace
}  // namespace zelto::test
