#include "data/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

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

// Rewrites the exponent of a text such as "1.5e-07" or "1e+20" into "1.5E-7" or "1E20".
void AppendGeneral(std::string& out, const char* begin, const char* end) {
    const char* e = static_cast<const char*>(std::memchr(begin, 'e', static_cast<size_t>(end - begin)));
    if (!e) {
        out.append(begin, static_cast<size_t>(end - begin));
        return;
    }
    out.append(begin, static_cast<size_t>(e - begin));
    out.push_back('E');
    const char* p = e + 1;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    while (p + 1 < end && *p == '0') ++p;
    out.append(p, static_cast<size_t>(end - p));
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

// Collects the pieces of one value on the stack and hands them to the text in
// as few appends as it takes: a reply is built of thousands of short values,
// and each append to a std::string costs more than the bytes it copies.
class ValueBuffer {
public:
    explicit ValueBuffer(std::string& out) : out_(out) {}
    void Put(char c) {
        if (used_ == sizeof buf_) Flush();
        buf_[used_++] = c;
    }
    void Put(const char* p, size_t n) {
        if (n > sizeof buf_ - used_) {
            Flush();
            if (n > sizeof buf_) {
                out_.append(p, n);
                return;
            }
        }
        std::memcpy(buf_ + used_, p, n);
        used_ += n;
    }
    void PutUnit(unsigned unit) {
        const char text[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15],
                              kHex[unit & 15]};
        Put(text, 6);
    }
    void Flush() {
        out_.append(buf_, used_);
        used_ = 0;
    }

private:
    std::string& out_;
    size_t used_ = 0;
    char buf_[256];
};

// The escaped text of `s` from `i` on, the closing quote included.
void AppendEscaped(ValueBuffer& text, std::string_view s, size_t i) {
    const char* data = s.data();
    const size_t n = s.size();
    while (i < n) {
        size_t run = i;
        while (run < n && !kNeedsEscape[static_cast<unsigned char>(data[run])]) ++run;
        if (run > i) {
            text.Put(data + i, run - i);
            i = run;
            if (i == n) break;
        }
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': text.Put("\\\"", 2); break;
                case '\\': text.Put("\\\\", 2); break;
                case 8: text.Put("\\b", 2); break;
                case 9: text.Put("\\t", 2); break;
                case 10: text.Put("\\n", 2); break;
                case 11: text.Put("\\v", 2); break;
                case 12: text.Put("\\f", 2); break;
                case 13: text.Put("\\r", 2); break;
                default: text.PutUnit(c); break;  // other controls and DEL
            }
            ++i;
            continue;
        }
        char32_t cp = NextCodePoint(s, i);
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            text.PutUnit(0xD800 + static_cast<unsigned>(cp >> 10));
            text.PutUnit(0xDC00 + static_cast<unsigned>(cp & 0x3FF));
        } else {
            text.PutUnit(static_cast<unsigned>(cp));
        }
    }
    text.Put('"');
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
    const char* data = s.data();
    const size_t n = s.size();
    // Most values are short and need no escape: quotes and bytes in one append.
    constexpr size_t kShort = 128;
    if (n <= kShort && !AnyNeedsEscape(data, n)) {
        char quoted[kShort + 2];
        quoted[0] = '"';
        std::memcpy(quoted + 1, data, n);
        quoted[n + 1] = '"';
        out.append(quoted, n + 2);
        return;
    }
    ValueBuffer text(out);
    text.Put('"');
    AppendEscaped(text, s, 0);
    text.Flush();
}

void AppendJsonInt(std::string& out, int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        // No JSON form exists; a reader would reject the whole reply over one value.
        out += "null";
        return;
    }
    if (value == 0) {
        out.push_back('0');  // also for -0
        return;
    }
    // Whole numbers below 1E15 are written as integers: the common case, and exact.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        AppendJsonInt(out, static_cast<int64_t>(value));
        return;
    }
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    AppendGeneral(out, buf, r.ptr);
}

void AppendJsonMoney(std::string& out, Money value) {
    int64_t raw = value.Raw();
    // Up to 15 digits the fixed-point value is its own 15-digit general form;
    // beyond, it takes the same rounding as any other number.
    constexpr int64_t kExactLimit = 1000000000000000;  // 1E15 ten-thousandths
    if (raw <= -kExactLimit || raw >= kExactLimit) {
        AppendJsonNumber(out, value.ToDouble());
        return;
    }
    uint64_t mag = raw < 0 ? static_cast<uint64_t>(-raw) : static_cast<uint64_t>(raw);
    char buf[32];
    char* end = buf;
    if (raw < 0) *end++ = '-';
    end = std::to_chars(end, buf + sizeof buf, mag / 10000).ptr;
    unsigned frac = static_cast<unsigned>(mag % 10000);
    if (frac != 0) {
        end[0] = '.';
        end[1] = static_cast<char>('0' + frac / 1000);
        end[2] = static_cast<char>('0' + frac / 100 % 10);
        end[3] = static_cast<char>('0' + frac / 10 % 10);
        end[4] = static_cast<char>('0' + frac % 10);
        end += 5;
        while (end[-1] == '0') --end;
    }
    out.append(buf, static_cast<size_t>(end - buf));
}

void AppendJsonDateTime(std::string& out, DateTime value) {
    DateParts p = value.Decode();
    char buf[26];
    buf[0] = '"';
    int year = p.year < 0 ? 0 : p.year % 10000;
    Put2(buf + 1, year / 100);
    Put2(buf + 3, year % 100);
    buf[5] = '-';
    Put2(buf + 6, p.month);
    buf[8] = '-';
    Put2(buf + 9, p.day);
    buf[11] = 'T';
    Put2(buf + 12, p.hour);
    buf[14] = ':';
    Put2(buf + 15, p.minute);
    buf[17] = ':';
    Put2(buf + 18, p.second);
    buf[20] = '.';
    buf[21] = static_cast<char>('0' + p.millisecond / 100);
    Put2(buf + 22, p.millisecond % 100);
    buf[24] = '"';
    out.append(buf, 25);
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
