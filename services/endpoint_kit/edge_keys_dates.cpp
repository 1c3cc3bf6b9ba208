// Keys and dates from outside, checked against the column they go to.
#include "services/endpoint_kit/edge_values.h"

#include "data/saver/column_values.h"
#include "util/text.h"

namespace zelto {

namespace {

// Each listed position must exist in the text and hold an ASCII digit. A position past the end
// fails the check instead of being read.
bool DigitsAt(std::string_view text, std::initializer_list<size_t> positions) {
    for (size_t at : positions)
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    return true;
}

// Expects only digits, as already checked by DigitsAt; at most four digits reach it, so the int
// cannot overflow.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// Counted as the row saver counts the keys it writes (data/saver/column_values.h).
bool KeyFits(std::string_view key, size_t width) { return KeyFitsWidth(key, width); }

std::string KeyTooWideText(std::string_view name, std::string_view key, size_t width) {
    return KeyWidthRefusal(name, key, width);
}

// Throws EdgeValueError with the same refusal text that KeyTooWideText gives.
void RequireKeyFits(std::string_view name, std::string_view key, size_t width) {
    if (!KeyFits(key, width)) throw EdgeValueError(KeyTooWideText(name, key, width));
}

// An empty text is accepted as a null date {true, nullopt}, while any other failure returns {} and
// is refused. "2024-01-31" and "31/01/2024" both give that date. A text with the right shape still
// fails when FromParts refuses its year, month and day.
EdgeDate ReadDateText(std::string_view text) {
    if (text.empty()) return {true, std::nullopt};
    if (text.size() != 10) return {};
    int year = 0, month = 0, day = 0;
    if (text[4] == '-' && text[7] == '-' && DigitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9})) {
        year = Number(text.substr(0, 4));
        month = Number(text.substr(5, 2));
        day = Number(text.substr(8, 2));
    } else if (text[2] == '/' && text[5] == '/' && DigitsAt(text, {0, 1, 3, 4, 6, 7, 8, 9})) {
        day = Number(text.substr(0, 2));
        month = Number(text.substr(3, 2));
        year = Number(text.substr(6, 4));
    } else {
        return {};
    }
    const auto date = DateTime::FromParts(year, month, day);
    if (!date) return {};
    return {true, *date};
}

}  // namespace zelto
