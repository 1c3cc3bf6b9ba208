/*
 * Builds SQL literal text from typed values and parses numbers that come from outside, throwing
 * std::invalid_argument when the text is bad. The quoted builders all go through AppendSqlQuoted's
 * doubling. SqlQuotedSize counts the quotes in advance, so SqlQuoted allocates only once.
 */
#include "data/dataset/sql_literals.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/dataset/dataset.h"
#include "data/dataset/value_text.h"

namespace zelto {

std::string SqlQuoted(std::string_view text) {
    std::string out;
    out.reserve(SqlQuotedSize(text));
    AppendSqlQuoted(out, text);
    return out;
}

size_t SqlQuotedSize(std::string_view text) {
    // Adds one byte per quote for the doubling plus the two enclosing quotes: "it's" has 4 bytes
    // and 1 quote, so 7 bytes, 'it''s'.
    return text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\'')) + 2;
}

void AppendSqlQuoted(std::string& out, std::string_view text) {
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
}

std::string SqlText(std::string_view text) {
    bool blank = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') { blank = false; break; }
    if (blank) return "null";
    std::string out;
    // This reserve leaves out the doubled quotes, so a text holding quotes makes the string grow
    // once more.
    out.reserve(text.size() + 2);
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c == '\\' ? '/' : c);
    }
    out.push_back('\'');
    return out;
}

std::string StoredText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string SqlDate(DateTime value) {
    // A negative day count is null here but not in SqlDateTime, which treats only exactly 0 as
    // null.
    if (value.Days() <= 0) return "null";
    return SqlQuoted(value.Format("yyyy-mm-dd"));
}

std::string SqlDateMidnight(DateTime value) {
    if (value.Days() <= 0) return "null";
    return SqlQuoted(value.Format("yyyy-mm-dd") + " 00:00:00");
}

std::string SqlDateTime(DateTime value, bool quoted) {
    if (value.Days() == 0) return "null";
    std::string text = value.Format("yyyy-mm-dd hh:nn:ss");
    return quoted ? SqlQuoted(text) : text;
}

std::string SqlMoney(Money value) { return SqlQuoted(value.ToFixed(4, '.')); }

std::string SqlInteger(int64_t value) { return std::to_string(value); }

std::string SqlDecimal(Money value) { return value.ToFixed(4, '.'); }

std::string SqlFloat(double value) {
    // FormatFloatGeneral would write NAN or INF, which are not SQL numbers, so these are refused
    // before formatting.
    if (!std::isfinite(value)) throw std::invalid_argument("not a finite number");
    return FormatFloatGeneral(value);
}

int64_t ParseSqlInteger(std::string_view text) {
    auto v = ParseInt64Text(text);
    if (!v) throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    return *v;
}

Money ParseSqlDecimal(std::string_view text) {
    auto v = Money::Parse(text);
    if (!v) throw std::invalid_argument("'" + std::string(text) + "' is not a valid number");
    return *v;
}

}  // namespace zelto
