// Stored or sent text written into a line-based output keeps to its field:
// no line break, control character or (in a reply) "|" survives, each
// replaced by one blank, and everything else passes byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "services/endpoint_kit/one_line_fields.h"

namespace zelto {
namespace {

TEST(OneLineFieldsTest, LineBreaksControlsAndTheSeparatorBecomeBlanks) {
    const struct {
        std::string text;
        std::string one_line;  // OneLineField
        std::string reply;     // ReplyField
    } cases[] = {
        {"", "", ""},
        {"LOJA CENTRO", "LOJA CENTRO", "LOJA CENTRO"},
        {"GUARANA\r\nINJETADA|LINHA", "GUARANA  INJETADA|LINHA", "GUARANA  INJETADA LINHA"},
        {"LOJA|N|FALHA", "LOJA|N|FALHA", "LOJA N FALHA"},
        {"a\rb\nc\td\fe\vf", "a b c d e f", "a b c d e f"},
        {std::string("nul\0x", 5), "nul x", "nul x"},
        {"esc\x1b[2J\x7f", "esc [2J ", "esc [2J "},
        // C1 controls (NEL among them) and the Unicode line and paragraph
        // separators end lines for some readers too.
        {"a\xc2\x85" "b\xc2\x9f" "c", "a b c", "a b c"},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9" "c", "a b c", "a b c"},
        // Letters, symbols and the Windows characters stay as they are.
        {"Requeijão €–…Œ ½ \"x\" <b> 'y' ;$(z)", "Requeijão €–…Œ ½ \"x\" <b> 'y' ;$(z)",
         "Requeijão €–…Œ ½ \"x\" <b> 'y' ;$(z)"},
        // Bytes that are no UTF-8 are kept, not read as controls.
        {"x\x85y\xc2", "x\x85y\xc2", "x\x85y\xc2"},
        {"||", "||", "  "},
        {"\r\n", "  ", "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OneLineField(c.text), c.one_line);
        EXPECT_EQ(ReplyField(c.text), c.reply);
        EXPECT_EQ(FailureReply(c.text), "N|" + c.reply);
    }
}

}  // namespace
}  // namespace zelto
