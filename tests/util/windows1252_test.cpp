#include "util/windows1252.h"

#include <gtest/gtest.h>

#include <string>

#include "util/text.h"

namespace zelto {
namespace {

// The conversion within the text's own bytes (a statement given up to the
// database layer).
std::string InPlace(std::string text) {
    Utf8ToWindows1252InPlace(text);
    return text;
}

// Every byte of the code page reads as one character and writes back as the
// same byte: whatever the store's programs stored survives the service.
TEST(Windows1252, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Windows1252ToUtf8(byte);
        EXPECT_TRUE(IsValidUtf8(utf8));
        EXPECT_EQ(Utf8Length(utf8), 1u);
        EXPECT_EQ(Utf8ToWindows1252(utf8), byte);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
    EXPECT_EQ(InPlace(Windows1252ToUtf8(all)), all);
}

TEST(Windows1252, CharactersLatin1DoesNotHave) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"€", "\x80"},  {"‚", "\x82"}, {"ƒ", "\x83"}, {"„", "\x84"}, {"…", "\x85"}, {"†", "\x86"}, {"‡", "\x87"},
        {"ˆ", "\x88"},  {"‰", "\x89"}, {"Š", "\x8A"}, {"‹", "\x8B"}, {"Œ", "\x8C"}, {"Ž", "\x8E"}, {"‘", "\x91"},
        {"’", "\x92"},  {"“", "\x93"}, {"”", "\x94"}, {"•", "\x95"}, {"–", "\x96"}, {"—", "\x97"}, {"˜", "\x98"},
        {"™", "\x99"},  {"š", "\x9A"}, {"›", "\x9B"}, {"œ", "\x9C"}, {"ž", "\x9E"}, {"Ÿ", "\x9F"},
        {"Ação", "A\xE7\xE3o"}, {"ÿ", "\xFF"}, {"\xC2\xA0", "\xA0"},
        // The five bytes the code page leaves undefined are the C1 controls of the same number.
        {"\xC2\x81", "\x81"}, {"\xC2\x8D", "\x8D"}, {"\xC2\x8F", "\x8F"}, {"\xC2\x90", "\x90"}, {"\xC2\x9D", "\x9D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
        EXPECT_EQ(InPlace(c.utf8), c.bytes);
        EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8);
    }
}

// The store's files (default code page Windows-1252) take a text read from
// the database byte for byte, the undefined bytes included.
TEST(Windows1252, TheDefaultAnsiCodePageConvertsTheSameWay) {
    ASSERT_EQ(AnsiCodePage(), "WINDOWS-1252");
    std::string all;
    for (int b = 0x80; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToAnsi(Windows1252ToUtf8(all)), all);
    EXPECT_EQ(AnsiToUtf8(all), Windows1252ToUtf8(all));
    EXPECT_EQ(Utf8ToAnsi("✓ €"), "? \x80");
}

TEST(Windows1252, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"✓ ok", "? ok"},
        {"😀", "?"},
        {"\xC2\x80", "?"},  // U+0080: byte 0x80 is the euro sign here
        {"\xC2\x9F", "?"},
        {"Ł", "?"},
        {"a\xFF" "b", "a?b"},  // a byte that is no UTF-8
        {"\xE2\x82", "??"},  // a cut sequence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes);
        EXPECT_EQ(InPlace(c.utf8), c.bytes);
    }
}

// Texts are judged ASCII a word at a time: one byte of 0x80 or above at any
// place of a text up to 20 bytes long is seen.
TEST(Windows1252, AsciiIsJudgedAtEveryPosition) {
    for (size_t length = 0; length <= 20; ++length) {
        const std::string ascii(length, '\x7f');
        EXPECT_TRUE(IsAscii(ascii)) << length;
        for (size_t at = 0; at < length; ++at) {
            std::string text = ascii;
            text[at] = '\x80';
            EXPECT_FALSE(IsAscii(text)) << length << " at " << at;
        }
    }
}

}  // namespace
}  // namespace zelto
