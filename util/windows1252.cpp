#include "util/windows1252.h"

#include <array>
#include <cstdint>

#include "util/text.h"

namespace zelto {

namespace {

// The characters of the bytes 0x80 to 0x9F; the undefined five keep their own
// number (a C1 control character). Every other byte is the character of the
// same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The byte of a character outside ASCII, or '?' when the code page has none.
char ByteOf(char32_t cp) {
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        out.push_back(ByteOf(NextCodePoint(utf8, pos)));
    }
    return out;
}

void Utf8ToWindows1252InPlace(std::string& text) {
    // Each character read takes at least the one byte written for it: what
    // is written never reaches what is still to be read.
    const std::string_view utf8 = text;
    size_t pos = 0;
    size_t written = 0;
    while (pos < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            text[written++] = static_cast<char>(c);
            ++pos;
            continue;
        }
        const char byte = ByteOf(NextCodePoint(utf8, pos));
        text[written++] = byte;
    }
    text.resize(written);
}

std::string Windows1252ToUtf8(std::string_view windows1252) {
    // Its exact length first: a large body converted is never regrown.
    size_t length = 0;
    for (unsigned char c : windows1252) length += c < 0x80 ? 1 : c < 0xA0 && kHighControls[c - 0x80] >= 0x800 ? 3 : 2;
    std::string out;
    out.reserve(length);
    for (unsigned char c : windows1252) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0xA0) AppendUtf8(out, kHighControls[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

}  // namespace zelto
