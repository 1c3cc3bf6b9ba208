/*
 * Checks the text helpers: padding and cutting by character, digit filtering and ISO date parsing.
 * It also checks money text written with a library-wide decimal separator that leaves the C locale
 * alone, and the http prefix rule.
 */
#include "util/text_format.h"

#include <gtest/gtest.h>

#include "util/download.h"

namespace zelto {
namespace {

TEST(TextHelpers, PadAndCutByCharacters) {
    using Fn = std::string (*)(std::string_view, int, char32_t);
    // Lengths count UTF-8 characters. The plain pads never shorten, while the Fixed ones cut to
    // the length and keep the leading characters. A length of 0 on PadLeftFixed gives empty text,
    // and -1 on PadRight leaves the text unchanged.
    struct Case { Fn fn; const char* name; const char* text; int length; char32_t pad; const char* out; } cases[] = {
        {PadLeft, "PadLeft", "12345", 3, U' ', "12345"},
        {PadLeft, "PadLeft", "7", 6, U'0', "000007"},
        {PadRight, "PadRight", "ab", 4, U'.', "ab.."},
        {PadRight, "PadRight", "abc", -1, U'.', "abc"},
        {PadLeftFixed, "PadLeftFixed", "12345", 3, U' ', "123"},
        {PadLeftFixed, "PadLeftFixed", "12", 4, U' ', "  12"},
        {PadLeftFixed, "PadLeftFixed", "1234", 4, U' ', "1234"},
        {PadRightFixed, "PadRightFixed", "ab", 4, U' ', "ab  "},
        {PadRightFixed, "PadRightFixed", "abcdef", 4, U' ', "abcd"},
        {PadLeft, "PadLeft", "ação", 6, U'·', "··ação"},       // characters, not bytes
        {PadRightFixed, "PadRightFixed", "çãõéí", 3, U' ', "çãõ"},
        {PadLeftFixed, "PadLeftFixed", "x", 0, U' ', ""},
    };
    for (auto& c : cases) EXPECT_EQ(c.fn(c.text, c.length, c.pad), c.out) << c.name << "(" << c.text << ", " << c.length << ")";

    EXPECT_EQ(DigitsOnly("(11) 98765-4321 ção"), "11987654321");
    EXPECT_EQ(DigitsOnly(""), "");
}

TEST(TextHelpers, ParseIsoDates) {
    // Either '-' or '/' separates the parts and anything after the day is ignored. Month and day
    // need two digits, and an impossible date or year 0 gives an empty DateTime.
    struct Case { const char* text; int y, m, d; } cases[] = {
        {"2021-02-03", 2021, 2, 3}, {"2021/02/03", 2021, 2, 3}, {"2024-02-29T10:00:00", 2024, 2, 29},
        {"2021-02-30", 0, 0, 0}, {"2021-13-01", 0, 0, 0}, {"0000-01-01", 0, 0, 0}, {"", 0, 0, 0},
        {"2021-2-3", 0, 0, 0}, {"abcd-01-01", 0, 0, 0}, {"2021-01-0x", 0, 0, 0},
    };
    for (auto& c : cases) {
        DateTime d = ParseIsoDate(c.text);
        if (c.y == 0) {
            EXPECT_TRUE(d.IsEmpty()) << c.text;
        } else {
            EXPECT_EQ(d, *DateTime::FromParts(c.y, c.m, c.d)) << c.text;
        }
    }
}

TEST(TextHelpers, MoneyTextUsesTheRegionalSeparatorWithoutTouchingTheProcess) {
    // Saved so the end of the test can show that setting the separator never touched the process
    // locale; passing '\0' goes back to the default separator.
    const char before = *std::localeconv()->decimal_point;
    EXPECT_EQ(FormatMoneyText(*Money::Parse("1234.5")), std::string("1234") + RegionalDecimalSeparator() + "50");
    SetRegionalDecimalSeparator(',');
    // Two decimals with halves away from zero, so -0.005 becomes -0,01 and 0.004 becomes 0,00.
    struct Case { const char* value; const char* text; } cases[] = {
        {"1234.5", "1234,50"}, {"-0.005", "-0,01"}, {"0.004", "0,00"}, {"2.345", "2,35"}, {"0", "0,00"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatMoneyText(*Money::Parse(c.value)), c.text) << c.value;
    SetRegionalDecimalSeparator('\0');
    EXPECT_EQ(*std::localeconv()->decimal_point, before);
}

TEST(TextHelpers, EnsureHttpPrefix) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"host:8999/x.zip", "http://host:8999/x.zip"}, {"http://a", "http://a"}, {"https://a", "https://a"},
        {"ftp://x/http://y", "ftp://x/http://y"}, {"HTTP://a", "http://HTTP://a"}, {"", "http://"},
    };
    for (auto& c : cases) EXPECT_EQ(EnsureHttpPrefix(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zelto
