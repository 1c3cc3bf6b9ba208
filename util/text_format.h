// Padding, digit filtering, ISO dates and money texts. Lengths count
// characters (code points of the UTF-8 text), not bytes.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

// Puts copies of `pad` in front (PadLeft) or behind (PadRight) up to `length`
// characters; a longer text comes back unchanged.
std::string PadLeft(std::string_view text, int length, char32_t pad = U' ');
std::string PadRight(std::string_view text, int length, char32_t pad = U' ');
// Pads the same way, and cuts a longer text to its first `length` characters.
std::string PadLeftFixed(std::string_view text, int length, char32_t pad = U' ');
std::string PadRightFixed(std::string_view text, int length, char32_t pad = U' ');

// The characters "0" to "9" of the text, in order.
std::string DigitsOnly(std::string_view text);

// The date of "yyyy-mm-dd": year from characters 1-4, month from 6-7, day from
// 9-10; the characters between them are not looked at. The empty date (0) when
// a part is no number or the date is impossible. Never throws.
DateTime ParseIsoDate(std::string_view text);

// The decimal separator of the regional settings of this machine: the one of
// the numeric locale that the environment names (LC_ALL, LC_NUMERIC, LANG),
// read without changing any process-wide setting; "." when that locale is not
// installed or its separator is not a single byte.
char RegionalDecimalSeparator();
// Replaces what RegionalDecimalSeparator answers; '\0' goes back to the locale.
void SetRegionalDecimalSeparator(char separator);

// The value with two decimals (pattern "0.00", halves away from zero) and the
// regional decimal separator, no thousands separator.
std::string FormatMoneyText(Money value);

}  // namespace zelto
