#include "data/json/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "util/copy_bytes.h"
#include "util/text.h"

namespace zelto {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// 0: the byte is written as it is; 1: it needs an escape or is part of a multi-byte character.
constexpr std::array<unsigned char, 256> MakeEscapeTable() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = (c < 32 || c > 126 || c == '"' || c == '\\') ? 1 : 0;
    return t;
}
constexpr std::array<unsigned char, 256> kNeedsEscape = MakeEscapeTable();

// Two digits of 0..99.
inline void Put2(char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
}

// Copies the text of "1.5e-07" or "1e+20" to `at` as "1.5E-7" or "1E20".
char* WriteGeneral(char* at, const char* begin, const char* end) {
    const char* e = static_cast<const char*>(std::memchr(begin, 'e', static_cast<size_t>(end - begin)));
    if (!e) {
        std::memcpy(at, begin, static_cast<size_t>(end - begin));
        return at + (end - begin);
    }
    std::memcpy(at, begin, static_cast<size_t>(e - begin));
    at += e - begin;
    *at++ = 'E';
    const char* p = e + 1;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        *at++ = '-';
        ++p;
    }
    while (p + 1 < end && *p == '0') ++p;
    std::memcpy(at, p, static_cast<size_t>(end - p));
    return at + (end - p);
}

// Whether any of the eight bytes of `word` needs an escape: below 32, above
// 126, '"' or '\\'.
inline bool WordNeedsEscape(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101, kTop = 0x8080808080808080;
    const uint64_t control = (word - kOnes * 0x20) & ~word;
    const uint64_t high = (word + kOnes) | word;  // 0x7F and up
    const uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
    const uint64_t special = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
    return ((control | high | special) & kTop) != 0;
}

// Whether any byte of the text needs an escape, read a word at a time (the
// last word overlapping the one before where the length is no multiple of 8).
bool AnyNeedsEscape(const char* p, size_t n) {
    uint64_t word;
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            if (WordNeedsEscape(word)) return true;
        }
        std::memcpy(&word, p + n - 8, 8);
        return WordNeedsEscape(word);
    }
    if (n >= 4) {
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return WordNeedsEscape(first | (uint64_t{last} << 32));
    }
    for (size_t i = 0; i < n; ++i)
        if (kNeedsEscape[static_cast<unsigned char>(p[i])]) return true;
    return false;
}

inline char* WriteUnit(char* at, unsigned unit) {
    at[0] = '\\';
    at[1] = 'u';
    at[2] = kHex[(unit >> 12) & 15];
    at[3] = kHex[(unit >> 8) & 15];
    at[4] = kHex[(unit >> 4) & 15];
    at[5] = kHex[unit & 15];
    return at + 6;
}

// The escaped bytes of `s`, without quotes: at most six characters for every
// byte ("\u0001", "\u00e7" for the two bytes of "ç", a surrogate pair of
// twelve for four bytes, "\ufffd" for a stray byte).
char* WriteEscaped(char* at, std::string_view s) {
    const char* data = s.data();
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        size_t run = i;
        while (run < n && !kNeedsEscape[static_cast<unsigned char>(data[run])]) ++run;
        if (run > i) {
            std::memcpy(at, data + i, run - i);
            at += run - i;
            i = run;
            if (i == n) break;
        }
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            char escape = 0;
            switch (c) {
                case '"': escape = '"'; break;
                case '\\': escape = '\\'; break;
                case 8: escape = 'b'; break;
                case 9: escape = 't'; break;
                case 10: escape = 'n'; break;
                case 11: escape = 'v'; break;
                case 12: escape = 'f'; break;
                case 13: escape = 'r'; break;
                default: break;
            }
            if (escape != 0) {
                *at++ = '\\';
                *at++ = escape;
            } else {
                at = WriteUnit(at, c);  // other controls and DEL
            }
            ++i;
            continue;
        }
        // Two-byte characters (the accented letters of Portuguese) decoded
        // here; longer ones and stray bytes by NextCodePoint.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (static_cast<unsigned char>(data[i + 1]) & 0xC0) == 0x80) {
            at = WriteUnit(at, ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(data[i + 1]) & 0x3Fu));
            i += 2;
            continue;
        }
        char32_t cp = NextCodePoint(s, i);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            at = WriteUnit(at, 0xD800 + static_cast<unsigned>(cp >> 10));
            at = WriteUnit(at, 0xDC00 + static_cast<unsigned>(cp & 0x3FF));
        } else {
            at = WriteUnit(at, static_cast<unsigned>(cp));
        }
    }
    return at;
}

// A text longer than this is escaped a slice at a time, so that its room
// (six times its bytes) is never taken at once.
constexpr size_t kSliceBytes = 4096;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where to end a slice cut near `at` so that every character is read as in
// the whole text: before the lead byte of a character the cut would split.
// Five continuation bytes in a row before `at` belong to no character that
// reaches it (one has at most three), so the cut stays there.
size_t SliceEnd(const char* data, size_t at) {
    size_t cut = at;
    for (int k = 0; k < 4 && IsContinuation(data[cut]); ++k) --cut;
    return IsContinuation(data[cut]) ? at : cut;
}

}  // namespace

char* WriteJsonString(char* at, std::string_view s) {
    // Checked and copied a word at a time (the room of six characters a byte
    // takes the whole words); escaped from the first word that needs it.
    const char* p = s.data();
    const size_t n = s.size();
    *at++ = '"';
    size_t clean = 0;  // bytes known to need no escape, copied
    uint64_t word;
    if (n >= 8) {
        for (; clean + 8 <= n; clean += 8) {
            std::memcpy(&word, p + clean, 8);
            if (WordNeedsEscape(word)) break;
            std::memcpy(at + clean, &word, 8);
        }
        if (clean + 8 > n && clean < n) {
            std::memcpy(&word, p + n - 8, 8);
            if (!WordNeedsEscape(word)) {
                std::memcpy(at + n - 8, &word, 8);
                clean = n;
            }
        }
    } else if (n >= 4) {
        uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        if (!WordNeedsEscape(first | (uint64_t{last} << 32))) {
            std::memcpy(at, &first, 4);
            std::memcpy(at + n - 4, &last, 4);
            clean = n;
        }
    } else {
        while (clean < n && !kNeedsEscape[static_cast<unsigned char>(p[clean])]) {
            at[clean] = p[clean];
            ++clean;
        }
    }
    at = clean == n ? at + n : WriteEscaped(at + clean, s.substr(clean));
    *at++ = '"';
    return at;
}

char* WriteJsonInt(char* at, int64_t value) { return std::to_chars(at, at + kJsonScalarRoom, value).ptr; }

char* WriteJsonNumber(char* at, double value) {
    if (!std::isfinite(value)) {
        // No JSON form exists; a reader would reject the whole reply over one value.
        std::memcpy(at, "null", 4);
        return at + 4;
    }
    if (value == 0) {
        *at = '0';  // also for -0
        return at + 1;
    }
    // Whole numbers below 1E15 are written as integers: the common case, and exact.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return WriteJsonInt(at, static_cast<int64_t>(value));
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return WriteGeneral(at, buf, r.ptr);
}

char* WriteJsonMoney(char* at, Money value) {
    int64_t raw = value.Raw();
    // Up to 15 digits the fixed-point value is its own 15-digit general form;
    // beyond, it takes the same rounding as any other number.
    constexpr int64_t kExactLimit = 1000000000000000;  // 1E15 ten-thousandths
    if (raw <= -kExactLimit || raw >= kExactLimit) return WriteJsonNumber(at, value.ToDouble());
    uint64_t mag = raw < 0 ? static_cast<uint64_t>(-raw) : static_cast<uint64_t>(raw);
    if (raw < 0) *at++ = '-';
    at = std::to_chars(at, at + 20, mag / 10000).ptr;
    unsigned frac = static_cast<unsigned>(mag % 10000);
    if (frac != 0) {
        at[0] = '.';
        at[1] = static_cast<char>('0' + frac / 1000);
        at[2] = static_cast<char>('0' + frac / 100 % 10);
        at[3] = static_cast<char>('0' + frac / 10 % 10);
        at[4] = static_cast<char>('0' + frac % 10);
        at += 5;
        while (at[-1] == '0') --at;
    }
    return at;
}

char* WriteJsonDateTime(char* at, DateTime value) {
    DateParts p = value.Decode();
    at[0] = '"';
    int year = p.year < 0 ? 0 : p.year % 10000;
    Put2(at + 1, year / 100);
    Put2(at + 3, year % 100);
    at[5] = '-';
    Put2(at + 6, p.month);
    at[8] = '-';
    Put2(at + 9, p.day);
    at[11] = 'T';
    Put2(at + 12, p.hour);
    at[14] = ':';
    Put2(at + 15, p.minute);
    at[17] = ':';
    Put2(at + 18, p.second);
    at[20] = '.';
    at[21] = static_cast<char>('0' + p.millisecond / 100);
    Put2(at + 22, p.millisecond % 100);
    at[24] = '"';
    return at + 25;
}

void AppendJsonString(std::string& out, std::string_view s) {
    const char* data = s.data();
    const size_t n = s.size();
    // Most values are short and need no escape: quotes and bytes in one append.
    constexpr size_t kShort = 128;
    if (n <= kShort && !AnyNeedsEscape(data, n)) {
        char quoted[kShort + 2];
        quoted[0] = '"';
        CopyBytes(quoted + 1, data, n);
        quoted[n + 1] = '"';
        out.append(quoted, n + 2);
        return;
    }
    // Escaped into room at the end of the text, cut to what was written; a
    // long text a slice at a time, each slice ending on a character boundary.
    out.push_back('"');
    size_t i = 0;
    while (i < n) {
        const size_t end = n - i <= kSliceBytes ? n : SliceEnd(data, i + kSliceBytes);
        const size_t start = out.size();
        out.resize(start + 6 * (end - i));
        char* const written = WriteEscaped(out.data() + start, s.substr(i, end - i));
        out.resize(static_cast<size_t>(written - out.data()));
        i = end;
    }
    out.push_back('"');
}

void AppendJsonInt(std::string& out, int64_t value) {
    char buf[kJsonScalarRoom];
    out.append(buf, static_cast<size_t>(WriteJsonInt(buf, value) - buf));
}

void AppendJsonNumber(std::string& out, double value) {
    char buf[kJsonScalarRoom];
    out.append(buf, static_cast<size_t>(WriteJsonNumber(buf, value) - buf));
}

void AppendJsonMoney(std::string& out, Money value) {
    char buf[kJsonScalarRoom];
    out.append(buf, static_cast<size_t>(WriteJsonMoney(buf, value) - buf));
}

void AppendJsonDateTime(std::string& out, DateTime value) {
    char buf[kJsonScalarRoom];
    out.append(buf, static_cast<size_t>(WriteJsonDateTime(buf, value) - buf));
}

std::string FormatJsonNumber(double value) {
    std::string s;
    AppendJsonNumber(s, value);
    return s;
}

std::string FormatJsonMoney(Money value) {
    std::string s;
    AppendJsonMoney(s, value);
    return s;
}

std::string FormatJsonDateTime(DateTime value) {
    std::string s;
    AppendJsonDateTime(s, value);
    return s.substr(1, s.size() - 2);
}

}  // namespace zelto
