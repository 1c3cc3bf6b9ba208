/*
 * Checks the helpers that turn texts, dates, money and numbers into SQL literal text, and the two
 * parsers that read whole and decimal numbers back from text. Each test feeds fixed inputs and
 * compares the exact strings returned. The parsers are also fed inputs that must throw
 * std::invalid_argument.
 */
#include "data/dataset/sql_literals.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

// FromParts' result is dereferenced unchecked, so callers must give parts of a valid moment.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

TEST(SqlLiterals, Text) {
    // Blank or control-only texts become null, single quotes are doubled, backslashes become
    // forward slashes, and surrounding spaces and accents are kept.
    const std::pair<std::string, std::string> cases[] = {
        {"", "null"},           {"   ", "null"},          {"\t\r\n\x01", "null"},
        {"O'Brien", "'O''Brien'"}, {"it's", "'it''s'"},   {"C:\\temp", "'C:/temp'"},
        {"a\\b", "'a/b'"},      {"  x  ", "'  x  '"},     {"Ação", "'Ação'"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(SqlText(in), out) << in;
    // SqlQuoted keeps the backslash as it is and only doubles the quote, unlike SqlText.
    EXPECT_EQ(SqlQuoted("a\\'b"), "'a\\''b'");
}

TEST(SqlLiterals, Dates) {
    DateTime d = At(2024, 3, 5, 14, 30, 7);
    EXPECT_EQ(SqlDate(d), "'2024-03-05'");
    EXPECT_EQ(SqlDateMidnight(d), "'2024-03-05 00:00:00'");
    EXPECT_EQ(SqlDateTime(d, true), "'2024-03-05 14:30:07'");
    EXPECT_EQ(SqlDateTime(d, false), "2024-03-05 14:30:07");
    // SqlDate and SqlDateMidnight both treat 0.0 and -1.0 as no date.
    for (double empty : {0.0, -1.0}) {
        EXPECT_EQ(SqlDate(DateTime(empty)), "null");
        EXPECT_EQ(SqlDateMidnight(DateTime(empty)), "null");
    }
    EXPECT_EQ(SqlDateTime(DateTime(0)), "null");
    // SqlDateTime gives null only for exactly 0; -1.25 is a day and a quarter before day zero, so
    // it lands in December 1899.
    EXPECT_EQ(SqlDateTime(DateTime(-1.25)).substr(0, 9), "'1899-12-");  // a date before 1900, not null
    EXPECT_EQ(SqlDateTime(DateTime(-700)).substr(0, 6), "'1898-");
}

TEST(SqlLiterals, MoneyAndNumbers) {
    // Raw money carries four decimal places: raw 12345000 is 1234.5000, raw -5000 is -0.5000, raw
    // 1 is 0.0001.
    const std::pair<Money, std::string> cases[] = {
        {Money(), "'0.0000'"}, {Money::FromRaw(-5000), "'-0.5000'"}, {Money::FromRaw(12345000), "'1234.5000'"},
        {Money::FromRaw(1), "'0.0001'"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(SqlMoney(in), out);
    EXPECT_EQ(SqlInteger(-42), "-42");
    EXPECT_EQ(SqlDecimal(Money::FromRaw(125000)), "12.5000");
    EXPECT_EQ(SqlFloat(0.125), "0.125");
    EXPECT_EQ(ParseSqlInteger(" 17 "), 17);
    // A comma is taken as the decimal separator: "2,5" gives raw 25000, that is 2.5000.
    EXPECT_EQ(ParseSqlDecimal("2,5"), Money::FromRaw(25000));
    // Any trailing text, an empty string, an unfinished exponent or a hex prefix makes the parse
    // throw rather than stop at the first valid part.
    for (const char* bad : {"1 or 1=1", "", "1e", "0x10", "1;drop table x"})
        EXPECT_THROW(ParseSqlInteger(bad), std::invalid_argument) << bad;
    EXPECT_THROW(ParseSqlDecimal("1'--"), std::invalid_argument);
}

}  // namespace
}  // namespace zelto
