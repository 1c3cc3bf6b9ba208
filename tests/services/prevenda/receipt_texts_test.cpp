// What a customer or a product is called never reshapes the printed receipt:
// a name holding line breaks and the printer's drawer command, sent to
// "novopedido", prints as one line of text, and the receipt holds no control
// character but the CR LF that ends each of the layout's lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/services/prevenda/writes_test_support.h"
#include "util/text_format.h"

namespace zelto::test {
namespace {

using namespace std::string_literals;

class PreSaleReceiptTextsTest : public PreSaleWriteTest {
protected:
    void SetUp() override {
        PreSaleWriteTest::SetUp();
        SetRegionalDecimalSeparator(',');
    }
    void TearDown() override {
        PreSaleWriteTest::TearDown();
        SetRegionalDecimalSeparator('\0');
    }
};

// The bytes of a ticket that are no text: each must be the CR of a CR LF that
// ends a line; no DEL and no C1 control (U+0080..U+009F, "\xC2\x80".."\xC2\x9F").
std::string ControlsOutsideLineEnds(const std::string& ticket) {
    std::string found;
    for (size_t i = 0; i < ticket.size(); ++i) {
        const auto c = static_cast<unsigned char>(ticket[i]);
        if (c == '\r' && i + 1 < ticket.size() && ticket[i + 1] == '\n') {
            ++i;
            continue;
        }
        const bool c1 = c == 0xC2 && i + 1 < ticket.size() && static_cast<unsigned char>(ticket[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(ticket[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) found += "byte " + std::to_string(c) + " at " + std::to_string(i) + "; ";
    }
    return found;
}

TEST_F(PreSaleReceiptTextsTest, ANameCannotForgeALineOrOpenTheDrawer) {
    // A forged total line, then ESC/POS's "open the cash drawer" (ESC p 0 25).
    const std::string nome = "W-ANA\r\nTOTAL: 0,00\r\n\x1Bp\0\x19"s;
    ASSERT_TRUE(Write("novopedido", nlohmann::json{{"nome", nome}}.dump()).success);
    const std::string id = Scalar("select prevenda_id from prevenda where nomepessoa like 'W-ANA%'");
    // Stored with its line breaks and ESC: the receipt is where the text is
    // made printable. One blank for each control character it kept.
    const std::string stored = Scalar("select nomepessoa from prevenda where prevenda_id = '" + id + "'");
    ASSERT_EQ(stored.rfind("W-ANA\r\nTOTAL: 0,00\r\n\x1Bp", 0), 0u);
    const std::string name_line = "W-ANA  TOTAL: 0,00   p" + std::string(stored.size() - 22, ' ');
    const std::string numero = Scalar("select numero from prevenda where prevenda_id = '" + id + "'");
    // A product's name with the same command, Windows-1252's euro sign (a
    // character) and one of its undefined bytes (a C1 control) and DEL.
    InsertItem("W-I1", id, 1, "W-PR4", "2", "4");
    Sql("update prevendaproduto set nomeproduto = concat('Ração', char(13, 10, 27, 112, 0, 25 using latin1),"
        " ' 4 kg ', char(128, 129, 127 using latin1)) where prevendaproduto_id = 'W-I1'");

    const HttpAnswer answer = Get("/zelto/prevenda/impressao/" + id, "");
    ASSERT_EQ(answer.status, 200) << answer.body;
    const std::string ticket = nlohmann::json::parse(answer.body)["message"].get<std::string>();
    EXPECT_EQ(ControlsOutsideLineEnds(ticket), "") << ticket;
    static const std::regex date("DATA: \\d\\d/\\d\\d/\\d\\d\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n");
    EXPECT_EQ(std::regex_replace(ticket, date, "DATA: <now>\r\n"),
              "BOM SABOR LTDA\r\n"
              + name_line + "\r\n"
              "PEDIDO " + numero + "\r\n"
              "================================\r\n"
              "DATA: <now>\r\n"
              "\r\n"
              "PRODUTO   UNIT     QTDE    TOTAL\r\n"
              "--------------------------------\r\n"
              "W4Ração   p   4 kg €  \r\n"
              "          4,00    2         8,00\r\n"
              "--------------------------------\r\n"
              "                     TOTAL: 8,00\r\n"
              "\r\n");
}

}  // namespace
}  // namespace zelto::test
