// Closing a table: the service fee, the pre-sale copy, the bill's print
// request; and the order's ticket.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "tests/services/restaurante/waiter_test_support.h"
#include "util/text_format.h"

namespace zelto::test {
namespace {

using json = nlohmann::ordered_json;

class CloseTest : public WaiterTest {
protected:
    // SetUp also switches the regional decimal separator to a comma, which is why every amount on
    // the tickets below prints as "6,50" or "80,00" rather than with a point.
    void SetUp() override {
        WaiterTest::SetUp();
        SetRegionalDecimalSeparator(',');
    }
    void TearDown() override { SetRegionalDecimalSeparator('\0'); }

    // Posts {"numeromesa":"<mesa>"} and returns the raw reply text; `mesa` goes into the JSON
    // unescaped, so callers pass plain digits.
    static std::string Close(const std::string& mesa, const std::string& token = "TOK-ANA") {
        return PostText("/zelto/restaurante/fecharmesa", token, "{\"numeromesa\":\"" + mesa + "\"}");
    }
    // Products of 100.00 on table 3 and a cancelled line.
    static void OrderOfOneHundred(const std::string& empresa) {
        // The live lines add up to 100.00: 2 × 25 + 2 × 12.5 + 1 × 25 = 50 + 25 + 25. The fourth
        // line, marked true, is the cancelled one; its 12.50 is left out of the products but still
        // gets a share of the fee.
        InsertOrder("O-3", "000050", "3", "", "'0', null, '0', null",
                    {{"PR-XBUR", "X-Burguer", 2, 25},
                     {"PR-COCA", "Coca-Cola Lata 350ml", 2, 12.5},
                     {"PR-SUCO", "Suco de Laranja", 1, 25},
                     {"PR-COCA", "Coca-Cola Lata 350ml", 1, 12.5, true}},
                    empresa);
    }
    // The ticket with its date line replaced by "DATA: <now>", checked to be the time of the service.
    static std::string WithoutDate(std::string ticket) {
        // Matches a dd/mm/yyyy hh:mm:ss date line ending in CR LF, so two tickets built at
        // different moments can compare equal.
        static const std::regex date("DATA: \\d\\d/\\d\\d/\\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n");
        // On a miss the ticket comes back unchanged, so the equality check after it still shows
        // the whole text.
        EXPECT_TRUE(std::regex_search(ticket, date)) << ticket;
        return std::regex_replace(ticket, date, "DATA: <now>\r\n");
    }
};

TEST_F(CloseTest, PercentageFee) {
    // A fee of 10 % on 100.00 gives 10.00 of valoroutrasdespesas and a total of 110.00.
    OrderOfOneHundred("E1");  // taxaservico 10, tipotaxaservico 1
    json reply = json::parse(Close("3"));
    EXPECT_EQ(reply["success"], true);
    EXPECT_NE(reply["message"].get<std::string>().find("MESA FECHADA\r\n"), std::string::npos);
    EXPECT_EQ(Scalar("select concat_ws('|', flagmesafechada, valoroutrasdespesas, valortotal, valortotalprodutos)"
                     " from pedido"),
              "1|10.0000|110.0000|100.0000");
    // Each line's fee is 10 % of its own total: 50 → 5.00, 25 → 2.50, 25 → 2.50, and the cancelled
    // 12.50 → 1.25. So the line fees add up to 11.25, not the order's 10.00.
    EXPECT_EQ(Scalar("select group_concat(concat(numeroitem, ':', valoroutrasdespesas) order by numeroitem)"
                     " from pedidoproduto"),
              "1:5.0000,2:2.5000,3:2.5000,4:1.2500");
    // The pre-sale copy reuses the order's id and numero and takes the fee as valoracrescimo. With
    // no customer on the order, its nomepessoa is "MESA 3" and cpf stays null.
    EXPECT_EQ(Scalar("select concat_ws('|', prevenda_id, empresa_id, numero, datahora, valoracrescimo, valortotal,"
                     " flagcancelado, flagprocessado, data, valorsubtotal, coalesce(cpf, '<null>'), nomepessoa)"
                     " from prevenda"),
              "O-3|E1|000050|2024-03-05 12:00:00|10.0000|110.0000|0|0|2024-03-05|100.0000|<null>|MESA 3");
    // The pre-sale lines: grouped by product and price, cancelled lines left out.
    EXPECT_EQ(Scalar("select group_concat(concat(produto_id, ':', quantidade, ':', valorunitario, ':', valortotal, ':',"
                     " nomeproduto, ':', length(prevendaproduto_id)) order by produto_id) from prevendaproduto"
                     " where prevenda_id = 'O-3'"),
              "PR-COCA:2.0000:12.5000:25.0000:Coca-Cola Lata 350ml:36,"
              "PR-SUCO:1.0000:25.0000:25.0000:Suco de Laranja:36,"
              "PR-XBUR:2.0000:25.0000:50.0000:X-Burguer:36");
    // Closing queues exactly one print request: documento 'pedido', the order's id, and a request
    // time that is set.
    EXPECT_EQ(Scalar("select concat_ws('|', documento, id, datarequisicao is not null) from filaimpressaodocumento"),
              "pedido|O-3|1");
    // The grid shows the table closed.
    EXPECT_NE(GetText("/zelto/restaurante/mesas").find("\"numeromesa\":\"3\",\"flagmesafechada\":\"1\","
                                                       "\"statusmesa\":\"red\""),
              std::string::npos);
    // A second close is refused, and so are new items; payments are still taken.
    EXPECT_EQ(Close("3"), "{\"success\":false,\"message\":\"Esta mesa j\\u00e1 est\\u00e1 fechada\"}");
    // An item posted to a closed table is refused with the same message as a second close.
    EXPECT_EQ(PostText("/zelto/restaurante/pedido", "TOK-ANA",
                       "{\"numeromesa\":\"3\",\"produto_id\":\"PR-COCA\",\"quantidade\":1}"),
              "{\"success\":false,\"message\":\"Esta mesa j\\u00e1 est\\u00e1 fechada\"}");
    // Neither refusal queued anything, so the one request from the close is still the only row.
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "1");
}

// Each case starts a fresh fixture and checks the same three rows under each company's fee rule.
TEST_F(CloseTest, ServiceFees) {
    const struct {
        const char* name;
        const char* empresa;   // E1: 10 %, E2: a fixed 5.00, E3: no fee
        bool lines;            // products of 100.00 (and a cancelled line), or none
        const char* order;     // valoroutrasdespesas|valortotal
        const char* line_fees;
        const char* pre_sale;  // valoracrescimo|valortotal|valorsubtotal
    } cases[] = {
        {"a percentage of the products", "E1", true, "10.0000|110.0000", "5.0000,2.5000,2.5000,1.2500",
         "10.0000|110.0000|100.0000"},
        // The quoted rate is a double to the server: 12.50 x 5 % stores 0.62.
        {"a fixed amount", "E2", true, "5.0000|105.0000", "2.5000,1.2500,1.2500,0.6200", "5.0000|105.0000|100.0000"},
        {"a fixed amount on an empty order", "E2", false, "5.0000|5.0000", "<null>", "5.0000|5.0000|0.0000"},
        {"no fee", "E3", true, "0.0000|100.0000", "0.0000,0.0000,0.0000,0.0000", "0.0000|100.0000|100.0000"},
    };
    // The loop calls WaiterTest::SetUp directly, so the comma separator set by this fixture stays
    // in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the fixture's rows, so each case starts with no order, pre-sale or print request
        // left from the case before.
        WaiterTest::SetUp();
        if (c.lines)
            OrderOfOneHundred(c.empresa);
        else
            InsertOrder("O-3", "000050", "3", "", "'0', null, '0', null", {}, c.empresa);
        // In the E2 case a fixed 5.00 on 100.00 is shared out as 5 % per line: 50 → 2.50, 25 →
        // 1.25, 25 → 1.25, 12.50 → 0.625, stored as 0.62.
        EXPECT_EQ(json::parse(Close("3"))["success"], true);
        EXPECT_EQ(Scalar("select concat_ws('|', valoroutrasdespesas, valortotal) from pedido"), c.order);
        // On the empty order there are no lines, so group_concat yields null, which Scalar returns
        // as "<null>".
        EXPECT_EQ(Scalar("select group_concat(valoroutrasdespesas order by numeroitem) from pedidoproduto"),
                  c.line_fees);
        // The coalesce makes the empty order's subtotal read 0.0000 even if it is stored as null.
        EXPECT_EQ(Scalar("select concat_ws('|', valoracrescimo, valortotal, coalesce(valorsubtotal, 0.0000))"
                         " from prevenda"),
                  c.pre_sale);
    }
}

TEST_F(CloseTest, PreSaleTakesTheCustomer) {
    // E3 charges no fee, so only the customer fields are in question here.
    InsertOrder("O-N", "000052", "5", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 1, 10.5}}, "E3");
    Sql("update pedido set nomepessoa = 'Maria', cpfcnpjpessoa = '123.456.789-09'");
    EXPECT_EQ(json::parse(Close("5"))["success"], true);
    // When the order has a customer, the pre-sale takes its name and cpfcnpjpessoa in place of
    // "MESA 5".
    EXPECT_EQ(Scalar("select concat_ws('|', nomepessoa, cpf) from prevenda"), "Maria|123.456.789-09");
}

TEST_F(CloseTest, ReplacesAnEarlierPreSaleAndKeepsItsPayments) {
    OrderOfOneHundred("E1");
    // This earlier pre-sale has the same id as the order ('O-3'), with its own numero, total, line
    // and payment.
    Sql("insert into prevenda (prevenda_id, numero, valortotal) values ('O-3', 'OLD', 1)");
    Sql("insert into prevendaproduto (prevendaproduto_id, prevenda_id, produto_id, quantidade) values"
        " ('OLD-L1', 'O-3', 'PR-VELHO', 9)");
    Sql("insert into prevendapagamento (prevendapagamento_id, prevenda_id, valor) values ('PAG1', 'O-3', 30)");
    EXPECT_EQ(json::parse(Close("3"))["success"], true);
    // Exactly one pre-sale is left, and it carries the close's values: numero 000050 and 110.00.
    EXPECT_EQ(Scalar("select concat_ws('|', count(*), max(numero), max(valortotal)) from prevenda"),
              "1|000050|110.0000");
    EXPECT_EQ(Scalar("select count(*) from prevendaproduto where produto_id = 'PR-VELHO'"), "0");
    // Three lines remain: the order's four lines grouped by product and price, minus the cancelled
    // one. The old PR-VELHO line is gone.
    EXPECT_EQ(Scalar("select count(*) from prevendaproduto"), "3");
    // The payment is tied to the pre-sale id and survives the replacement with its 30.00.
    EXPECT_EQ(Scalar("select valor from prevendapagamento"), "30.0000");
}

TEST_F(CloseTest, Refusals) {
    // Tokens and desktop sessions: refusals_test.cpp, across every write route.
    // No open order: nothing written.
    EXPECT_EQ(Close("3"), "{\"success\":false,\"message\":\"Pedido n\\u00e3o encontrado\"}");
    // A refused close neither queues a print request nor creates a pre-sale.
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento"), "0");
    EXPECT_EQ(Scalar("select count(*) from prevenda"), "0");
    // An empty body is no JSON at all, and the route answers 500 instead of a status reply.
    EXPECT_EQ(Post("/zelto/restaurante/fecharmesa", "TOK-ANA", "").status, 500);
}

TEST_F(CloseTest, Ticket) {
    // The cancelled Batata line must not appear on the ticket.
    InsertOrder("O-T", "000123", "8", "", "'0', null, '0', null",
                {{"PR-XBUR", "X-Burguer", 3, 10.5},
                 {"PR-COCA", "Coca-Cola Lata 350ml", 2, 6.5},
                 {"PR-SUCO", "Suco de Laranja", 4, 8},
                 {"PR-BAT", "Batata", 1, 12, true}});
    // The ticket prints the stored valortotal of 80.00. That matches 13.00 + 32.00 + 31.50 + 3.50
    // of service.
    Sql("update pedido set nomepessoa = 'Maria', valoroutrasdespesas = 3.5, valortotal = 80");
    Sql("insert into pedidopagamento (pedidopagamento_id, pedido_id, nomecondicaopagamento, valor) values"
        " ('PG1', 'O-T', 'PIX', 20), ('PG2', 'O-T', 'CARTAO CREDITO', 30)");
    // Lines are 32 characters wide: the unit price is left-aligned from column 10, the quantity
    // from column 18, and the total is right-aligned to the edge. Products print in name order.
    // ABERTO is the total less the payments: 80 − 50 = 30.
    const std::string expected =
        "BOM SABOR LTDA\r\n"
        "Maria\r\n"
        "MESA: 8\r\n"
        "PEDIDO 000123\r\n"
        "================================\r\n"
        "DATA: <now>\r\n"
        "\r\n"
        "PRODUTO   UNIT     QTDE    TOTAL\r\n"
        "--------------------------------\r\n"
        "Coca-Cola Lata 350ml\r\n"
        "          6,50    2        13,00\r\n"
        "Suco de Laranja\r\n"
        "          8,00    4        32,00\r\n"
        "X-Burguer\r\n"
        "          10,50   3        31,50\r\n"
        "MESA ABERTA\r\n"
        "--------------------------------\r\n"
        "                   SERVICO: 3,50\r\n"
        "                    TOTAL: 80,00\r\n"
        "--------------------------------\r\n"
        "PAGAMENTOS\r\n"
        "--------------------------------\r\n"
        "           CARTAO CREDITO  30,00\r\n"
        "                      PIX  20,00\r\n"
        "--------------------------------\r\n"
        "                   ABERTO: 30,00\r\n"
        "\r\n"
        "\r\n"
        "O-T\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        ".\r\n";
    const std::string raw = GetText("/zelto/restaurante/impressao/O-T");
    json reply = json::parse(raw);
    // ordered_json keeps the keys in the order they were sent, so this checks that "success" is
    // written before "message".
    EXPECT_EQ(reply.begin().key(), "success");
    EXPECT_EQ(reply["success"], true);
    EXPECT_EQ(WithoutDate(reply["message"]), expected);
    // In the raw body the ticket's CR LF pairs appear as the JSON escapes \r\n.
    EXPECT_NE(raw.find("\"message\":\"BOM SABOR LTDA\\r\\nMaria\\r\\n"), std::string::npos) << raw;

    // Without payments there is no payment block.
    Sql("delete from pedidopagamento");
    // Each reprint is built again from the current rows, so the deleted payments no longer show.
    const std::string unpaid = WithoutDate(json::parse(GetText("/zelto/restaurante/impressao/O-T"))["message"]);
    EXPECT_EQ(unpaid.find("PAGAMENTOS"), std::string::npos);
    // With no payments the block is dropped whole: the TOTAL line is followed directly by two
    // blank lines and the order id.
    EXPECT_NE(unpaid.find("TOTAL: 80,00\r\n\r\n\r\nO-T\r\n"), std::string::npos) << unpaid;
}

TEST_F(CloseTest, TicketNeverCutsMoney) {
    InsertOrder("O-L", "000124", "9", "", "'1', null, '0', null",
                {{"PR-XBUR", "Porção de Batata Frita com Cheddar e Bacon", 1.25, 123456.78}});
    // The name is cut to the 32 characters of a line. The money is not cut: 1.25 × 123456.78 =
    // 154320.975 prints as 154320,98.
    const std::string ticket = WithoutDate(json::parse(GetText("/zelto/restaurante/impressao/O-L"))["message"]);
    EXPECT_NE(ticket.find("\r\nPorção de Batata Frita com Chedd\r\n"
                          "          123456,78 1,25 154320,98\r\n"
                          "MESA FECHADA\r\n"),
              std::string::npos)
        << ticket;
    // The total line is still right-aligned to 32 characters: 16 blanks and "TOTAL: 154320,98".
    EXPECT_NE(ticket.find("\r\n                TOTAL: 154320,98\r\n"), std::string::npos) << ticket;
}

// Amounts that fill their columns keep a blank between them and push the
// columns after them to the right.
TEST_F(CloseTest, TicketColumnsNeverTouch) {
    // Widths traced: "12345,67" fills the 8-character unit column, so one blank follows and the
    // quantity moves right. 1.2345 × 10000 gives 12345,00. 123.4567 × 1 gives a total of 123,46
    // while its quantity prints as 123,45.
    const struct {
        double quantidade, preco;
        const char* line;
    } cases[] = {
        {2, 6.5, "          6,50    2        13,00"},
        {1, 12345.67, "          12345,67 1    12345,67"},
        {1.2345, 10000, "          10000,00 1,2345 12345,00"},
        {123.4567, 1, "          1,00    123,45  123,46"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WaiterTest::SetUp();
        InsertOrder("O-C", "000125", "9", "", "'0', null, '0', null", {{"PR-XBUR", "X", c.quantidade, c.preco}});
        // Each case builds its own order O-C, and only the item line between "X" and "MESA ABERTA"
        // is compared.
        const std::string ticket = WithoutDate(json::parse(GetText("/zelto/restaurante/impressao/O-C"))["message"]);
        EXPECT_NE(ticket.find("\r\nX\r\n" + std::string(c.line) + "\r\nMESA ABERTA\r\n"), std::string::npos)
            << ticket;
    }
}

// Names from the database (the customer's, a product's, a payment's) print as
// text on their own line: their line breaks and the drawer's command (ESC p
// NUL 25) become blanks, and no control byte but the layout's CR LF is left.
TEST_F(CloseTest, TicketTextsHoldNoControlCharacter) {
    InsertOrder("O-K", "000126", "7", "", "'0', null, '0', null", {{"PR-XBUR", "X-Burguer", 1, 10}});
    // The bytes are CR, LF, ESC, 'p', NUL, 25, DEL and 129, read as latin1, so 129 arrives as a C1
    // control character.
    const std::string command = "char(13, 10, 27, 112, 0, 25, 127, 129 using latin1)";
    // Traced in the expected text: CR, LF and ESC become three blanks, 'p' stays, and NUL, 25, DEL
    // and 129 become four blanks. The embedded "TOTAL: 0,00" stays on the customer's line and
    // cannot pose as a total line.
    Sql("update pedido set nomepessoa = concat('Ana', " + command + ", 'TOTAL: 0,00'), valortotal = 10");
    Sql("update pedidoproduto set nomeproduto = concat('X', " + command + ", 'Burguer')");
    Sql("insert into pedidopagamento (pedidopagamento_id, pedido_id, nomecondicaopagamento, valor) values"
        " ('PG1', 'O-K', concat('PIX', " + command + "), 10)");
    const std::string ticket = WithoutDate(json::parse(GetText("/zelto/restaurante/impressao/O-K"))["message"]);
    EXPECT_EQ(ticket,
              "BOM SABOR LTDA\r\n"
              "Ana   p    TOTAL: 0,00\r\n"
              "MESA: 7\r\n"
              "PEDIDO 000126\r\n"
              "================================\r\n"
              "DATA: <now>\r\n"
              "\r\n"
              "PRODUTO   UNIT     QTDE    TOTAL\r\n"
              "--------------------------------\r\n"
              "X   p    Burguer\r\n"
              "          10,00   1        10,00\r\n"
              "MESA ABERTA\r\n"
              "--------------------------------\r\n"
              "                   SERVICO: 0,00\r\n"
              "                    TOTAL: 10,00\r\n"
              "--------------------------------\r\n"
              "PAGAMENTOS\r\n"
              "--------------------------------\r\n"
              "              PIX   p      10,00\r\n"
              "--------------------------------\r\n"
              "                    ABERTO: 0,00\r\n"
              "\r\n\r\nO-K\r\n\r\n\r\n\r\n\r\n.\r\n");
    // Every control byte left ends a line.
    std::string without_line_ends = ticket;
    // Removes every CR LF pair so that only the text between line ends is left to check.
    for (size_t at; (at = without_line_ends.find("\r\n")) != std::string::npos;) without_line_ends.erase(at, 2);
    // Bytes are compared as unsigned, so UTF-8 bytes at or above 0x80 pass; bytes below 0x20 and
    // 0x7F fail.
    for (char c : without_line_ends)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << static_cast<int>(c);
}

TEST_F(CloseTest, TicketOfAnUnknownOrder) {
    // Only the body is compared here: an unknown id gets the failed status reply.
    EXPECT_EQ(GetText("/zelto/restaurante/impressao/O-NADA"),
              "{\"success\":false,\"message\":\"Pedido n\\u00e3o encontrado\"}");
}

}  // namespace
}  // namespace zelto::test
