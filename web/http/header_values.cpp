/*
 * Reads parameters of header values, decodes percent escapes in paths and form text, and repairs
 * text that is not UTF-8. The path decoder rejects a broken escape, while the form decoder copies
 * it as it stands. The form decoder and the UTF-8 repair skip plain bytes a 64-bit word at a time
 * and drop to single bytes only near an escape or a non-ASCII byte.
 */
#include "web/http/header_values.h"

#include <cstdint>
#include <cstring>

#include "util/text.h"

namespace zelto::http {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view MediaTypeOf(std::string_view value) {
    size_t semicolon = value.find(';');
    return TrimView(value.substr(0, semicolon));
}

std::string HeaderParameter(std::string_view value, std::string_view name) {
    // The search begins at the first ';', so the media type is never read as a parameter; a
    // segment with no '=' is skipped to its ';'.
    size_t pos = value.find(';');
    while (pos != std::string_view::npos && pos < value.size()) {
        ++pos;  // past ';'
        while (pos < value.size() && IsBlank(value[pos])) ++pos;
        size_t name_end = pos;
        while (name_end < value.size() && value[name_end] != '=' && value[name_end] != ';') ++name_end;
        std::string_view param_name = TrimView(value.substr(pos, name_end - pos));
        if (name_end >= value.size() || value[name_end] == ';') {
            pos = name_end;
            continue;
        }
        size_t v = name_end + 1;
        while (v < value.size() && IsBlank(value[v])) ++v;
        std::string param_value;
        size_t next;
        // A backslash keeps the byte after it: boundary="a\"b" gives a"b. Text after the closing
        // quote up to the next ';' is dropped, and an unclosed quote runs to the end.
        if (v < value.size() && value[v] == '"') {
            ++v;
            while (v < value.size() && value[v] != '"') {
                if (value[v] == '\\' && v + 1 < value.size()) ++v;
                param_value.push_back(value[v]);
                ++v;
            }
            next = value.find(';', v);
        } else {
            next = value.find(';', v);
            param_value.assign(TrimView(value.substr(v, next == std::string_view::npos ? value.npos : next - v)));
        }
        if (EqualsIgnoreCaseAscii(param_name, name)) return param_value;
        pos = next;
    }
    return std::string();
}

bool PercentDecodePath(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        // Two bytes must follow '%': "%4" at the end fails, and "%41" gives "A".
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

namespace {

// Each byte's value as a hex digit, or -1.
struct HexDigits {
    int8_t value[256];
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; ++c) {
            value[c] = static_cast<int8_t>(c >= '0' && c <= '9'   ? c - '0'
                                           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                  : -1);
        }
    }
};
constexpr HexDigits kHexDigits;

constexpr uint64_t kEachByte = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

uint64_t LoadWord(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether one of the eight bytes of `word` is `byte`.
bool WordHasByte(uint64_t word, unsigned char byte) {
    // x has a zero byte exactly where word holds byte. Subtracting one from each byte sets the
    // high bit of a zero byte, and ~x clears it for bytes whose own high bit was set, so the
    // result is nonzero only when some byte matched.
    const uint64_t x = word ^ (kEachByte * byte);
    return ((x - kEachByte) & ~x & kHighBits) != 0;
}

}  // namespace

// Form bodies reach tens of megabytes (the apps post whole counts), most of
// them escapes: runs of plain bytes go eight at a time, an escape in one look
// at a table, into a text sized once.
void FormDecode(std::string_view text, std::string& out) {
    out.resize(text.size());  // decoding only shortens
    const char* p = text.data();
    const char* const end = p + text.size();
    char* w = out.data();
    while (p < end) {
        while (end - p >= 8) {
            const uint64_t word = LoadWord(p);
            // A word holding either special byte ends the fast copy; one byte is then handled and
            // whole words are tried again.
            if (WordHasByte(word, '%') || WordHasByte(word, '+')) break;
            std::memcpy(w, p, 8);
            p += 8;
            w += 8;
        }
        if (p == end) break;
        const char c = *p;
        if (c == '+') {
            *w++ = ' ';
            ++p;
            continue;
        }
        // An escape needs three bytes and two hex digits: a trailing "%4" or a "%zz" is copied as
        // it stands.
        if (c == '%' && end - p > 2) {
            const int high = kHexDigits.value[static_cast<unsigned char>(p[1])];
            const int low = kHexDigits.value[static_cast<unsigned char>(p[2])];
            // Digits are 0..15 and a miss is -1, so the OR is negative exactly when either one
            // missed.
            if ((high | low) >= 0) {
                *w++ = static_cast<char>(high * 16 + low);
                p += 3;
                continue;
            }
        }
        *w++ = c;
        ++p;
    }
    // "a%20b+c" (7 bytes) leaves "a b c" (5).
    out.resize(static_cast<size_t>(w - out.data()));
}

// Valid UTF-8 is valid run by run of non-ASCII bytes (a sequence never holds
// an ASCII byte), so only those runs are checked; ASCII goes eight at a time.
void NormalizeToUtf8(std::string& text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    while (p < end) {
        while (end - p >= 8 && (LoadWord(p) & kHighBits) == 0) p += 8;
        if (p == end) return;
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        const char* run = p;
        while (p < end && static_cast<unsigned char>(*p) >= 0x80) ++p;
        // One invalid run converts the whole text from Latin-1, including the runs already passed,
        // and the scan ends.
        if (!IsValidUtf8(std::string_view(run, static_cast<size_t>(p - run)))) {
            text = Latin1ToUtf8(text);
            return;
        }
    }
}

}  // namespace zelto::http
