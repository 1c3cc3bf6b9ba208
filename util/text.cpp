/*
 * Converts text between UTF-8, Latin-1 and the configured ANSI code page, and offers ASCII-only
 * case, trim and replace helpers. NextCodePoint is the UTF-8 decoder that validation, length,
 * substrings, Latin-1 output and iconv's error recovery all step through. Utf8ToAnsi and
 * AnsiToUtf8 return pure ASCII as it is, use the Windows-1252 helpers for that page, and use iconv
 * for any other page.
 */
#include "util/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "util/windows1252.h"

namespace zelto {

// Requires pos < s.size(). Decodes the sequence at pos and advances pos past it. A malformed
// sequence yields U+FFFD and advances exactly one byte, so callers resume at the next byte.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    if (c < 0x80) { ++pos; return c; }
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
    else { ++pos; return 0xFFFD; }
    // The sequence needs the bytes from pos through pos + extra, so a lead byte too close to the
    // end is treated as malformed.
    if (pos + extra >= s.size()) { ++pos; return 0xFFFD; }
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(pos + k);
        if ((cc & 0xC0) != 0x80) { ++pos; return 0xFFFD; }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are invalid.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the continuation count. C0 80 decodes to 0, which is below 0x80 for a
    // two-byte form, and ED A0 80 decodes to the surrogate D800, so both are rejected.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return 0xFFFD; }
    pos += extra + 1;
    return cp;
}

bool IsValidUtf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t before = pos;
        char32_t cp = NextCodePoint(s, pos);
        // A real U+FFFD in the text (EF BF BD) advances three bytes, so only a one-byte step from
        // a non-ASCII byte marks an error.
        if (cp == 0xFFFD && pos == before + 1 && static_cast<unsigned char>(s[before]) >= 0x80) return false;
    }
    return true;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0, pos = 0;
    while (pos < s.size()) { NextCodePoint(s, pos); ++n; }
    return n;
}

std::string Utf8Substr(std::string_view s, size_t start, size_t count) {
    size_t pos = 0, index = 0;
    // start and count are in code points. A start past the end gives an empty text, and malformed
    // bytes are copied through unchanged.
    while (pos < s.size() && index < start) { NextCodePoint(s, pos); ++index; }
    size_t begin = pos;
    size_t taken = 0;
    while (pos < s.size() && taken < count) { NextCodePoint(s, pos); ++taken; }
    return std::string(s.substr(begin, pos - begin));
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf8ToLatin1(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[pos]);
        if (c < 0x80) { out.push_back(static_cast<char>(c)); ++pos; continue; }
        char32_t cp = NextCodePoint(s, pos);
        // Code points above U+00FF, and malformed bytes, which decode to U+FFFD, both become "?".
        out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view s) {
    std::string out;
    // Each byte from 0x80 up grows to two bytes; the reserve allows for one such byte in eight.
    out.reserve(s.size() + s.size() / 8);
    for (unsigned char c : s) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else AppendUtf8(out, c);
    }
    return out;
}

std::string ConvertCharset(std::string_view text, const std::string& from, const std::string& to) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("unknown character set " + from + " or " + to);
    struct Closer { iconv_t cd; ~Closer() { iconv_close(cd); } } closer{cd};
    std::string out;
    out.resize(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* dst = out.data();
    size_t out_left = out.size();
    while (in_left > 0) {
        size_t r = iconv(cd, &in, &in_left, &dst, &out_left);
        // iconv returns something other than -1 only once all input has been converted.
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            out_left = out.size() - used;
            continue;
        }
        // A character the target cannot hold, or an invalid input sequence: write "?"
        // and step over one input character.
        if (out_left == 0) {
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            out_left = out.size() - used;
        }
        *dst++ = '?';
        --out_left;
        size_t step = 1;
        // From UTF-8 a whole sequence is skipped, so one bad character gives one "?"; from any
        // other set one byte is skipped.
        if (from == "UTF-8") {
            size_t pos = static_cast<size_t>(in - text.data());
            size_t next = pos;
            NextCodePoint(text, next);
            step = next - pos;
        }
        in += step;
        in_left -= step;
    }
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

const std::string& AnsiCodePage() {
    static const std::string page = [] {
        const char* env = std::getenv("ZELTO_ANSI_CODEPAGE");
        // Read once per process. An unset or empty variable means Windows-1252, and later changes
        // to the environment are not seen.
        return std::string(env && *env ? env : "WINDOWS-1252");
    }();
    return page;
}

bool IsAscii(std::string_view s) {
    // Eight bytes at a time, the last word overlapping the one before (which
    // changes nothing for an or): texts pass through here on their way to
    // and from the database.
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t any = 0;
    // Testing 0x80 in every byte of the combined or catches any non-ASCII byte. For 10 bytes the
    // loop reads bytes 0 to 7 and the final read covers bytes 2 to 9.
    if (n >= 8) {
        uint64_t word;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            any |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        any |= word;
    } else if (n >= 4) {
        // For lengths 4 to 7, the first and last four bytes overlap and together cover every byte.
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        any = first | last;
    } else if (n > 0) {
        // For lengths 1 to 3, indices 0, n/2 and n-1 cover every byte (0, 1 and 2 for n = 3). An
        // empty text leaves any at 0 and counts as ASCII.
        any = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
              static_cast<unsigned char>(p[n - 1]);
    }
    return (any & 0x8080808080808080) == 0;
}

namespace {
// Windows-1252, the default, converts as the database sessions do
// (util/windows1252.h), so a text read from the database is written to the
// store's files byte for byte.
bool AnsiIsWindows1252() {
    static const bool windows1252 =
        EqualsIgnoreCaseAscii(AnsiCodePage(), "WINDOWS-1252") || EqualsIgnoreCaseAscii(AnsiCodePage(), "CP1252");
    return windows1252;
}
}  // namespace

// Plain ASCII is the same in every code page the stores use: skip the converter.
std::string Utf8ToAnsi(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return AnsiIsWindows1252() ? Utf8ToWindows1252(utf8) : ConvertCharset(utf8, "UTF-8", AnsiCodePage());
}
std::string AnsiToUtf8(std::string_view ansi) {
    if (IsAscii(ansi)) return std::string(ansi);
    return AnsiIsWindows1252() ? Windows1252ToUtf8(ansi) : ConvertCharset(ansi, AnsiCodePage(), "UTF-8");
}

std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    // Only A to Z change, so the bytes of UTF-8 or code-page characters pass through untouched.
    for (char& c : out) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ToUpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view TrimView(std::string_view s) {
    size_t b = 0, e = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    // The view points into s and must not outlive it; an all-blank text gives an empty view.
    return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would match everywhere, so the text is returned as it is.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The scan resumes after the replaced match, so matches never overlap and inserted text is
        // not rescanned: "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::string Concat(std::initializer_list<std::string_view> parts) {
    size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    for (std::string_view part : parts) out += part;
    return out;
}

}  // namespace zelto
