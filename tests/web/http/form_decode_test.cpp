// Form values are decoded word by word; these check the decoder and the UTF-8
// normalising against the byte-by-byte rules at every alignment.
#include <gtest/gtest.h>

#include <string>

#include "util/text.h"
#include "web/http/header_values.h"

namespace zelto::http {
namespace {

// Returns the value of one hexadecimal digit in either case, or -1 for anything else, which the
// reference decoder uses to leave malformed escapes as they are.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "+" a blank, %XX its byte, anything else (malformed escapes too) as it is.
std::string ByteByByte(std::string_view text) {
    // The reference needs both digits present: "%4" or "%" at the end of the text is copied
    // literally, since i + 2 must still be inside the text.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Each piece is padded by 0 to 9 bytes on both sides, so every escape falls at every offset within
// a word and across word boundaries. The output starts non-empty to show FormDecode replaces it
// rather than appending.
TEST(FormDecode, MatchesTheByteRulesAtEveryOffset) {
    const std::string pieces[] = {"%7B%22a%22%3A1%7D", "a+b", "%zz", "%4", "%", "%%41", "%e7%E7", "plain-text_.~",
                                  "+", "%00", "%C3%A7", "%FF"};
    for (const std::string& piece : pieces) {
        for (size_t before = 0; before < 10; ++before) {
            for (size_t after = 0; after < 10; ++after) {
                const std::string text = std::string(before, 'x') + piece + std::string(after, 'y');
                std::string out = "left over";
                FormDecode(text, out);
                EXPECT_EQ(out, ByteByByte(text)) << text;
            }
        }
    }
    std::string out = "left over";
    // Empty input must still clear the output.
    FormDecode("", out);
    EXPECT_EQ(out, "");
}

// Zero to eight leading bytes shift each multi-byte sequence through every alignment. Valid UTF-8
// must come back unchanged, while any invalid text is converted whole as Latin-1.
TEST(FormDecode, NormalizesOnlyTextsThatAreNoUtf8) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"ascii only, longer than a word", true},
        {"a\xC3\xA7\xC3\xA3o", true},
        {"\xF0\x9F\x98\x80 emoji", true},
        {"latin \xE7\xE3o", false},
        {"cut \xC3", false},
        {"cut \xE2\x82 then ascii", false},
        {"overlong \xC0\xAF", false},
        {"surrogate \xED\xA0\x80", false},
    };
    for (const Case& c : cases) {
        for (size_t before = 0; before < 9; ++before) {
            const std::string text = std::string(before, 'p') + c.text;
            std::string out = text;
            NormalizeToUtf8(out);
            EXPECT_EQ(out, c.valid ? text : Latin1ToUtf8(text)) << text;
            EXPECT_EQ(IsValidUtf8(text), c.valid) << text;
        }
    }
}

}  // namespace
}  // namespace zelto::http
