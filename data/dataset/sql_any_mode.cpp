/*
 * Chooses between two literal forms for a text by scanning its code points. The scan stops at the
 * first backslash or C0, DEL or C1 control character, and then the text takes the hexadecimal
 * form.
 */
#include "data/dataset/sql_any_mode.h"

#include "data/dataset/sql_literals.h"
#include "util/text.h"
#include "util/windows1252.h"

namespace zelto {

std::string SqlQuotedForAnyMode(std::string_view text) {
    bool plain = true;
    for (size_t pos = 0; plain && pos < text.size();) {
        const char32_t c = NextCodePoint(text, pos);
        // A single such code point anywhere sends the whole text to the hexadecimal form.
        plain = c != U'\\' && c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
    }
    if (plain) return SqlQuoted(text);
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string bytes = Utf8ToWindows1252(text);
    std::string out = "_latin1 X'";
    out.reserve(out.size() + 2 * bytes.size() + 1);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte becomes two uppercase digits, high nibble first, so the literal is twice the
        // byte count plus the prefix and the closing quote.
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    out.push_back('\'');
    return out;
}

}  // namespace zelto
