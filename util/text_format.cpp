/*
 * Pads and cuts texts by character count, keeps only digits, reads ISO dates and formats money
 * with a decimal separator. Padding measures the text and the pad with Utf8Length, so a multi-byte
 * character counts as one. The fixed variants cut with Utf8Substr and otherwise hand over to the
 * plain pads. The separator comes from a process-wide atomic override when one is set, else from
 * the environment's numeric locale, read once and cached.
 */
#include "util/text_format.h"

#include <atomic>
#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <optional>

#include "util/text.h"

namespace zelto {

namespace {

// The pad is encoded once and then copied count times; a pad of U'€' (three UTF-8 bytes) with
// count 2 gives six bytes.
std::string Repeat(char32_t pad, size_t count) {
    std::string one;
    AppendUtf8(one, pad);
    std::string out;
    out.reserve(one.size() * count);
    for (size_t i = 0; i < count; ++i) out += one;
    return out;
}

// A zero or negative length wants nothing, so the plain pads return the text as it is and the
// fixed ones return an empty text.
size_t WantedLength(int length) { return length > 0 ? static_cast<size_t>(length) : 0; }

// A whole decimal integer with optional leading blanks and sign.
std::optional<int> ParseInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // An empty text, only blanks, or a sign with no digits after it is no number.
    if (i == text.size()) return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        // A trailing blank or any other character rejects the whole text: "12a" is no number.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');  // at most four digits reach here
    }
    return negative ? -value : value;
}

char SeparatorOfEnvironmentLocale() {
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (numeric == static_cast<locale_t>(nullptr)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    // A separator longer than one byte falls back to "."; radix[1] is read only once radix[0] is
    // known not to be the zero byte.
    char separator = radix && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
    // The radix text belongs to the locale, so the byte is copied out before the locale is freed.
    freelocale(numeric);
    return separator;
}

std::atomic<char> separator_override{'\0'};

}  // namespace

std::string PadLeft(std::string_view text, int length, char32_t pad) {
    size_t have = Utf8Length(text), want = WantedLength(length);
    if (want <= have) return std::string(text);
    return Repeat(pad, want - have) + std::string(text);
}

std::string PadRight(std::string_view text, int length, char32_t pad) {
    size_t have = Utf8Length(text), want = WantedLength(length);
    if (want <= have) return std::string(text);
    return std::string(text) + Repeat(pad, want - have);
}

std::string PadLeftFixed(std::string_view text, int length, char32_t pad) {
    size_t have = Utf8Length(text), want = WantedLength(length);
    // With length 4, "abcdef" becomes "abcd", while "ab" goes on to PadLeft and becomes "  ab".
    if (have > want) return Utf8Substr(text, 0, want);
    return PadLeft(text, length, pad);
}

std::string PadRightFixed(std::string_view text, int length, char32_t pad) {
    size_t have = Utf8Length(text), want = WantedLength(length);
    if (have > want) return Utf8Substr(text, 0, want);
    return PadRight(text, length, pad);
}

std::string DigitsOnly(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

DateTime ParseIsoDate(std::string_view text) {
    // Positions count characters, so a text shorter than ten characters leaves a part empty, and
    // ParseInteger rejects an empty part.
    auto year = ParseInteger(Utf8Substr(text, 0, 4));
    auto month = ParseInteger(Utf8Substr(text, 5, 2));
    auto day = ParseInteger(Utf8Substr(text, 8, 2));
    if (!year || !month || !day) return DateTime();
    // When FromParts finds no such date, the result is the empty DateTime instead.
    return DateTime::FromParts(*year, *month, *day).value_or(DateTime());
}

char RegionalDecimalSeparator() {
    // Relaxed order is enough here: only this one byte is shared, and no other data depends on it.
    char forced = separator_override.load(std::memory_order_relaxed);
    if (forced != '\0') return forced;
    // The locale is read at the first call that finds no override; changes to the environment
    // after that are not seen.
    static const char from_locale = SeparatorOfEnvironmentLocale();
    return from_locale;
}

void SetRegionalDecimalSeparator(char separator) { separator_override.store(separator, std::memory_order_relaxed); }

std::string FormatMoneyText(Money value) { return value.ToFixed(2, RegionalDecimalSeparator()); }

}  // namespace zelto
