// The pre-sale's receipt for the store's 32-column printers, and its
// request in the document print queue.
#include <string>

#include "tests/services/prevenda/closing_test_support.h"

namespace zelto::test {
namespace {

class PreSaleReceiptTest : public ClosingTest {
protected:
    // Items by name: Coca-Cola, Guaraná (a name longer than the line), Suco
    // (cancelled), X-Burguer (a fractional quantity); total 31.50.
    static void InsertPreSaleOfThreeItems(const std::string& id) {
        InsertPreSale(id, "CL0001", "31.5");
        InsertItem(id + "-I1", id, 1, "PR-XBUR", "X-Burguer", "2.5", "4", "10");
        InsertItem(id + "-I2", id, 2, "PR-COCA", "Coca-Cola Lata 350ml", "2", "6.5", "13");
        InsertItem(id + "-I3", id, 3, "PR-SUCO", "Suco de Laranja", "1", "8", "8", "'1'");
        InsertItem(id + "-I4", id, 4, "PR-GUAR", "Guaraná Antarctica Lata 350ml Gelado", "1", "8.5", "8.5");
    }
};

// The receipt of InsertPreSaleOfThreeItems: each item's product code (not the
// item's own code column) in front of its name, the cancelled item left out.
const char* const kReceipt =
    "BOM SABOR LTDA\r\n"
    "Maria\r\n"
    "PEDIDO CL0001\r\n"
    "================================\r\n"
    "DATA: <now>\r\n"
    "\r\n"
    "PRODUTO   UNIT     QTDE    TOTAL\r\n"
    "--------------------------------\r\n"
    "1001Coca-Cola Lata 350ml\r\n"
    "          6,50    2        13,00\r\n"
    "1002Guaraná Antarctica Lata 350m\r\n"
    "          8,50    1         8,50\r\n"
    "2001X-Burguer\r\n"
    "          4,00    2,5      10,00\r\n"
    "--------------------------------\r\n"
    "                    TOTAL: 31,50\r\n"
    "\r\n";

TEST_F(PreSaleReceiptTest, ByteForByte) {
    InsertPreSaleOfThreeItems("CL-R1");
    const std::string raw = Receipt("CL-R1");
    EXPECT_EQ(raw.rfind("{\"success\":true,\"message\":\"BOM SABOR LTDA\\r\\nMaria\\r\\nPEDIDO CL0001\\r\\n", 0), 0u)
        << raw;
    EXPECT_EQ(ReceiptOf(raw), kReceipt);
    // Closing answers the same receipt.
    EXPECT_EQ(ReceiptOf(Close("CL-R1")), kReceipt);
}

// Money is never cut to its column, and columns never touch: a wide amount
// pushes the columns after it to the right.
TEST_F(PreSaleReceiptTest, LargeAmountsAreNotCut) {
    InsertPreSale("CL-R2", "CL0002", "166666.65");
    InsertItem("CL-R2-I1", "CL-R2", 1, "PR-XBUR", "X", "1.25", "123456.78", "154320.98");
    InsertItem("CL-R2-I2", "CL-R2", 2, "PR-COCA", "Y", "1.2345", "10000", "12345.67");
    const std::string receipt = ReceiptOf(Receipt("CL-R2"));
    EXPECT_NE(receipt.find("--------------------------------\r\n"
                           "2001X\r\n"
                           "          123456,78 1,25 154320,98\r\n"
                           "1001Y\r\n"
                           "          10000,00 1,2345 12345,67\r\n"
                           "--------------------------------\r\n"
                           "                TOTAL: 166666,65\r\n"),
              std::string::npos)
        << receipt;
}

// An id that names no pre-sale keeps the receipt's shape, with empty texts.
TEST_F(PreSaleReceiptTest, UnknownPreSale) {
    EXPECT_EQ(ReceiptOf(Receipt("CL-NADA")),
              "\r\n\r\nPEDIDO \r\n================================\r\nDATA: <now>\r\n\r\n"
              "PRODUTO   UNIT     QTDE    TOTAL\r\n--------------------------------\r\n"
              "--------------------------------\r\n                     TOTAL: 0,00\r\n\r\n");
}

TEST_F(PreSaleReceiptTest, PrintRequestIsQueued) {
    InsertPreSaleOfThreeItems("CL-R3");
    EXPECT_EQ(QueuePrint("CL-R3"), "{\"success\":true,\"message\":\"A\\u00e7\\u00e3o efetuada com sucesso\"}");
    EXPECT_EQ(Scalar("select group_concat(concat_ws('|', documento, id, datarequisicao > now() - interval 1 minute,"
                     " coalesce(flagimpresso, '<null>'))) from filaimpressaodocumento where id like 'CL-%'"),
              "prevenda|CL-R3|1|<null>");
    // The receipt is queued whatever state the pre-sale is in.
    Sql("update prevenda set flagprocessado = '1' where prevenda_id = 'CL-R3'");
    EXPECT_EQ(json::parse(QueuePrint("CL-R3"))["success"], true);
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento where id = 'CL-R3'"), "2");
}

// The store's printer program would find nothing to print: nothing is queued.
TEST_F(PreSaleReceiptTest, UnknownPreSaleQueuesNothing) {
    EXPECT_EQ(QueuePrint("CL-NADA"), Refusal("Pré-Venda não encontrada"));
    EXPECT_EQ(Scalar("select count(*) from filaimpressaodocumento where id like 'CL-%'"), "0");
}

}  // namespace
}  // namespace zelto::test
