// The ticket's lines are the layout's lines only: whatever a printed text
// holds, the joined ticket has one CR LF per line and no other control
// character, and a line keeps the columns it was laid out in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/endpoint_kit/ticket_lines.h"
#include "util/text.h"

namespace zelto {
namespace {

TEST(TicketLinesTest, TextsCarryNoControlCharacter) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string line, printed;
    } cases[] = {
        {"plain", "Maria", "Maria"},
        {"a forged line and the drawer's command", "ANA\r\nTOTAL: 0,00\r\n\x1Bp\0\x19"s, "ANA  TOTAL: 0,00   p  "},
        {"every C0 control", "a\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C\r\x0E\x0F\x10\x11\x12\x13\x14\x15\x16"
                             "\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1Fz",
         "a" + std::string(31, ' ') + "z"},
        {"NUL", "a\0b"s, "a b"},
        {"DEL", "a\x7F" "b", "a b"},
        {"C1 controls: NEL, CSI and the undefined Windows-1252 bytes", "a\u0085b\u009Bc\u0081\u008D\u008F\u0090\u009Dd",
         "a b c     d"},
        {"line and paragraph separators", "a\u2028b\u2029c", "a b c"},
        {"Windows-1252's printable characters stay", "€ Š – — “ ” … Œ Ž", "€ Š – — “ ” … Œ Ž"},
        {"accents stay", "Ração, Guaraná, João", "Ração, Guaraná, João"},
        {"a command spelled out is text", "ESC p \\x1b", "ESC p \\x1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JoinTicketLines({c.line}), c.printed + "\r\n");
        EXPECT_EQ(JoinTicketLines({"X", c.line, ""}), "X\r\n" + c.printed + "\r\n\r\n");
    }
}

// The layout is laid out before the join: one blank for one control keeps
// a cut name at the ticket's width and a right-aligned line at its edge.
TEST(TicketLinesTest, ColumnsStayWhereTheLayoutPutThem) {
    const std::string name = "Coca\r\n\x1B\u0085Cola Lata 350ml Gelada e Grande";
    const std::string joined = JoinTicketLines({TicketCut(name), TicketRight("PIX\r\n  20,00")});
    EXPECT_EQ(joined,
              "Coca    Cola Lata 350ml Gelada e\r\n" + std::string(20, ' ') + "PIX    20,00\r\n");
    EXPECT_EQ(Utf8Length(joined.substr(0, joined.find("\r\n"))), static_cast<size_t>(kTicketWidth));
}

}  // namespace
}  // namespace zelto
