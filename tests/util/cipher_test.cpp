#include "util/cipher.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

TEST(Cipher, Md5OfSevenBitText) {
    struct Case { const char* text; bool lower; const char* hex; } cases[] = {
        {"", false, "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", true, "900150983cd24fb0d6963f7d28e17f72"},
        {"abc", false, "900150983CD24FB0D6963F7D28E17F72"},
    };
    for (auto& c : cases) EXPECT_EQ(Md5Hex(c.text, c.lower), c.hex) << c.text;
    // Characters above 127 count as "?", one per 16-bit character code.
    EXPECT_EQ(Md5Hex("senhaé1"), Md5Hex("senha?1"));
    EXPECT_EQ(Md5Hex("a😀b", true), Md5Hex("a??b", true));
}

TEST(Cipher, XorCipherRoundTrips) {
    const std::string key = "K-ABCDE";
    struct Case { const char* text; } cases[] = {
        {"segredo123"}, {"K-A"}, {"ação é fácil"}, {"日本語テキスト"}, {"emoji 😀 ok"}, {"KKKK----"}, {""},
    };
    for (auto& c : cases) {
        std::string once = XorCipherText(c.text, key);
        EXPECT_EQ(XorCipherText(once, key), c.text) << c.text;
    }
    // Known values: 's' ^ 'K' = '8', 'e' ^ '-' = 'H'; a character equal to its key character stays.
    EXPECT_EQ(XorCipherText("se", key), "8H");
    EXPECT_EQ(XorCipherText("K-x", key), "K-9");
    // A code that lands on a surrogate half survives the round trip.
    std::string lone = XorCipherText("\xED\x9F\xBF", "\xE0\xBF\xBF");  // U+D7FF ^ U+0FFF = U+D800
    EXPECT_EQ(lone, "\xED\xA0\x80");
    EXPECT_EQ(XorCipherText(lone, "\xE0\xBF\xBF"), "\xED\x9F\xBF");
    EXPECT_THROW(XorCipherText("x", ""), std::invalid_argument);
}

}  // namespace
}  // namespace zelto
