// The edge reader: each value against the column it goes to.
#include "services/endpoint_kit/edge_values.h"

#include <gtest/gtest.h>

#include <string>

#include "data/dataset/sql_literals.h"
#include "data/json/json_reader.h"

namespace zelto {
namespace {

using Json = nlohmann::ordered_json;
constexpr auto kOk = NumberRefusal::kNone;
constexpr auto kMissing = NumberRefusal::kMissing;
constexpr auto kNaN = NumberRefusal::kNotANumber;
constexpr auto kTooBig = NumberRefusal::kDoesNotFit;

// Each JSON value as a member of a posted body, read for a DECIMAL(15,4) column.
TEST(EdgeValues, DecimalsForADecimal15_4Column) {
    const struct {
        const char* json;
        NumberRefusal refusal;
        const char* value;  // Money::ToString of the value read
    } cases[] = {
        {"2.5", kOk, "2.5"},
        {"\"2.5\"", kOk, "2.5"},
        {"\" 7 \"", kOk, "7"},
        {"-3", kOk, "-3"},
        {"0.00005", kOk, "0.0001"},  // rounded to the fourth place, as the server does
        {"99999999999.9999", kOk, "99999999999.9999"},
        {"\"99999999999.9999\"", kOk, "99999999999.9999"},
        {"-99999999999.9999", kOk, "-99999999999.9999"},
        {"99999999999", kOk, "99999999999"},
        // Past the column: stored, they would be clamped to 99999999999.9999.
        {"100000000000", kTooBig, ""},
        {"1e14", kTooBig, ""},
        {"\"1e14\"", kTooBig, ""},
        {"-1e14", kTooBig, ""},
        {"99999999999.99999", kTooBig, ""},  // rounds up past the column
        {"1e300", kTooBig, ""},
        {"\"1e400\"", kTooBig, ""},
        {"18446744073709551615", kTooBig, ""},
        {"-9223372036854775808", kTooBig, ""},
        {"9223372036854775807", kTooBig, ""},
        // No numbers at all.
        {"true", kNaN, ""},
        {"false", kNaN, ""},
        {"[1]", kNaN, ""},
        {"{\"v\":1}", kNaN, ""},
        {"\"abc\"", kNaN, ""},
        {"\"2,5\"", kOk, "2.5"},  // the regional decimal comma, as Money reads it
        {"\"1.2.3\"", kNaN, ""},
        {"\"inf\"", kNaN, ""},
        {"\"nan\"", kNaN, ""},
        {"null", kMissing, ""},
        {"\"\"", kMissing, ""},
        {"\"  \"", kMissing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto number = ReadDecimal(ParseJson(c.json));
        EXPECT_EQ(number.refusal, c.refusal);
        if (c.refusal == kOk) {
            EXPECT_EQ(number.value.ToString(), c.value);
        }
    }
    // A narrower column, and a reader that keeps texts apart from numbers.
    EXPECT_EQ(ReadDecimal(ParseJson("100000"), DecimalColumn{9}).refusal, kTooBig);
    EXPECT_EQ(ReadDecimal(ParseJson("99999.9999"), DecimalColumn{9}).refusal, kOk);
    EXPECT_EQ(ReadDecimal(ParseJson("\"2.5\""), kDecimal15_4, NumberTexts::kRefused).refusal, kNaN);
    EXPECT_EQ(ReadDecimalText("12.3456").value, Money::FromRaw(123456));
}

TEST(EdgeValues, WholeNumbersForTheirColumn) {
    const struct {
        const char* json;
        WholeColumn column;
        NumberRefusal refusal;
        int64_t value;
    } cases[] = {
        {"45", kInt64Column, kOk, 45},
        {"45.0", kInt64Column, kOk, 45},
        {"\"45\"", kInt64Column, kOk, 45},
        {"\"+45\"", kInt64Column, kOk, 45},
        {"-9223372036854775808", kInt64Column, kOk, INT64_MIN},
        {"9223372036854775807", kInt64Column, kOk, INT64_MAX},
        // Stored through a 64-bit value, 2^64 - 1 would come back as -1.
        {"18446744073709551615", kInt64Column, kTooBig, 0},
        {"9223372036854775808", kInt64Column, kTooBig, 0},
        {"\"9223372036854775808\"", kInt64Column, kTooBig, 0},
        {"1e19", kInt64Column, kTooBig, 0},
        {"2147483648", kInt32Column, kTooBig, 0},
        {"-2147483649", kInt32Column, kTooBig, 0},
        {"2147483647", kInt32Column, kOk, 2147483647},
        {"2.5", kInt64Column, kNaN, 0},
        {"\"2.5\"", kInt64Column, kNaN, 0},
        {"true", kInt64Column, kNaN, 0},
        {"[]", kInt64Column, kNaN, 0},
        {"{}", kInt64Column, kNaN, 0},
        {"\"12a\"", kInt64Column, kNaN, 0},
        {"null", kInt64Column, kMissing, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto number = ReadWholeNumber(ParseJson(c.json), c.column);
        EXPECT_EQ(number.refusal, c.refusal);
        if (c.refusal == kOk) {
            EXPECT_EQ(number.value, c.value);
        }
    }
    EXPECT_EQ(ReadWholeNumber(ParseJson("\"45\""), kInt64Column, NumberTexts::kRefused).refusal, kNaN);
}

TEST(EdgeValues, KeysWiderThanTheirColumnAreRefused) {
    const std::string id36(36, 'A');
    const struct {
        std::string key;
        size_t width;
        bool fits;
    } cases[] = {
        {id36, kIdWidth, true},
        {id36 + "XXXX", kIdWidth, false},   // cut, it would be another record's id
        {std::string(50, 'T'), 50, true},    // a terminal name
        {std::string(58, 'T'), 50, false},
        {"12.345.678/0001-90", 18, true},    // a punctuated CNPJ
        {"12.345.678/0001-90-XX", 18, false},
        {"12.345.678/0001-90  ", 18, true},   // blanks at the end: the column compares padded
        {"12.345.678/0001-901 ", 18, false},
        {"12.345.678/0001-90\t", 18, false},  // a tab is no padding
        {"          ", 5, true},
        {"1234567890", 10, true},            // a till number
        {"12345678901", 10, false},
        {"Ação-ÇÃO-Ê", 10, true},            // characters count, not UTF-8 bytes
        {"€€€€€€€€€€€", 10, false},
        {"", 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyFits(c.key, c.width), c.fits);
        if (c.fits) {
            EXPECT_NO_THROW(RequireKeyFits("k", c.key, c.width));
        } else {
            EXPECT_THROW(RequireKeyFits("k", c.key, c.width), EdgeValueError);
        }
    }
    EXPECT_EQ(KeyTooWideText("terminal", std::string(58, 'T'), 50),
              "\"terminal\" tem 58 caracteres; a coluna guarda 50");
    EXPECT_EQ(KeyTooWideText("cnpj", "12.345.678/0001-901  ", 18), "\"cnpj\" tem 19 caracteres; a coluna guarda 18");
}

// A key with "\" is put in the form the SQL text rule stores, once, so its
// lookups and its lock name the stored row.
TEST(EdgeValues, BackslashKeysTakeTheStoredForm) {
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"247\\", "247/"}, {"\\\\", "//"}, {"a\\b/c", "a/b/c"}, {"247/", "247/"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StoredText(c.text), c.stored);
        EXPECT_EQ(SqlText(c.text), c.stored[0] ? "'" + std::string(c.stored) + "'" : "null");
    }
}

TEST(EdgeValues, DatesAreDaysThatExist) {
    const struct {
        const char* text;
        bool ok;
        const char* date;  // yyyy-mm-dd, or "" for no date
    } cases[] = {
        {"2024-02-29", true, "2024-02-29"},
        {"29/02/2024", true, "2024-02-29"},
        {"", true, ""},
        {"0000-00-00", false, ""},  // MySQL's zero date is no day
        {"00/00/0000", false, ""},
        {"2023-02-29", false, ""},
        {"31/04/2024", false, ""},
        {"2024-13-01", false, ""},
        {"2024-1-01", false, ""},
        {"2024-01-01 10:00:00", false, ""},
        {"10:00", false, ""},
        {"01-02-2024", false, ""},
        {"2024/01/02", false, ""},
        {" 2024-01-02", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EdgeDate date = ReadDateText(c.text);
        EXPECT_EQ(date.ok, c.ok);
        EXPECT_EQ(date.date ? date.date->Format("yyyy-mm-dd") : std::string(), c.date);
    }
}

}  // namespace
}  // namespace zelto
