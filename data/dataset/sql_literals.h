// SQL literals. SQL is built as text; every value reaches it through one of
// these builders. Quoting doubles single quotes and nothing else, which is
// sound because every session runs with NO_BACKSLASH_ESCAPES. Numbers that
// come from outside (request parameters, JSON) are parsed first and written by
// the number builders, so no outside text ever lands unquoted in a statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

// The text between single quotes, every single quote doubled.
std::string SqlQuoted(std::string_view text);
// The same appended to `out`.
void AppendSqlQuoted(std::string& out, std::string_view text);
// The length of SqlQuoted(text): a statement built around a large value
// reserves its whole length once.
size_t SqlQuotedSize(std::string_view text);

// null when the text is empty or holds only blanks and control characters;
// otherwise the text with every "\" turned into "/", quoted.
std::string SqlText(std::string_view text);
// The text as SqlText stores it, every "\" turned into "/": a key read from
// outside is put in this form once, so that its lookups, its lock and the
// stored row all name the same record.
std::string StoredText(std::string_view text);
// null for 0 or less; else 'yyyy-mm-dd'.
std::string SqlDate(DateTime value);
// null for 0 or less; else 'yyyy-mm-dd 00:00:00'.
std::string SqlDateMidnight(DateTime value);
// null for exactly 0; else yyyy-mm-dd hh:nn:ss, quoted when asked.
std::string SqlDateTime(DateTime value, bool quoted = true);
// The value with four decimals and a point, quoted: '1234.5000'.
std::string SqlMoney(Money value);

// Numbers, bare: 42, -7, 12.5 (general form, point as separator).
std::string SqlInteger(int64_t value);
std::string SqlDecimal(Money value);  // four decimals, bare: 12.5000
std::string SqlFloat(double value);   // raises std::invalid_argument for NaN and infinities

// Parsing numbers from outside. Blanks around the text are allowed; anything
// else that is not a number raises std::invalid_argument naming the text.
int64_t ParseSqlInteger(std::string_view text);
Money ParseSqlDecimal(std::string_view text);  // "." or "," as decimal separator

}  // namespace zelto
