/*
 * Checks Money, a signed fixed-point amount kept as a 64-bit count of ten-thousandths, as the raw
 * values show: 12.3456 reads as 123456. Tables of text inputs drive the parsing, formatting,
 * arithmetic and decimal-column checks. Every operation that would leave the 64-bit range is
 * expected to throw std::overflow_error rather than wrap.
 */
#include "util/money.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace zelto {
namespace {

TEST(Money, ParsesDecimalTextExactly) {
    // A fifth decimal rounds half away from zero: 0.00005 gives raw 1, -0.00005 gives -1 and
    // 0.00004 gives 0. Exponents, surrounding spaces and a comma separator are accepted, and
    // INT64_MAX raw is the largest text that parses.
    struct Case { const char* text; int64_t raw; } cases[] = {
        {"0", 0}, {"12.3456", 123456}, {"-0.0001", -1}, {"1e3", 10000000}, {" 7 ", 70000},
        {"0.00005", 1}, {"-0.00005", -1}, {"0.00004", 0}, {"1,5", 15000}, {"922337203685477.5807", INT64_MAX},
    };
    for (auto& c : cases) {
        auto m = Money::Parse(c.text);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->Raw(), c.raw) << c.text;
    }
    for (const char* bad : {"", "abc", "1.2.3", "--1", "1e", "99999999999999999999"}) EXPECT_FALSE(Money::Parse(bad)) << bad;
}

TEST(Money, FormatsAndComputes) {
    EXPECT_EQ(Money::Parse("12.50")->ToString(), "12.5");
    EXPECT_EQ(Money::Parse("-3")->ToString(), "-3");
    EXPECT_EQ(Money::Parse("2.345")->ToFixed(2), "2.35");
    EXPECT_EQ(Money::Parse("-2.345")->ToFixed(2, ','), "-2,35");
    // Rounding -0.001 to two places gives zero, which is written without a minus sign.
    EXPECT_EQ(Money::Parse("-0.001")->ToFixed(2), "0.00");
    EXPECT_EQ((*Money::Parse("1.5") * *Money::Parse("2.25")).ToString(), "3.375");
    EXPECT_EQ((*Money::Parse("10") / *Money::Parse("3")).ToString(), "3.3333");
    EXPECT_EQ(Money::FromDouble(1.00005).Raw(), 10001);
}

TEST(Money, RaisesInsteadOfWrappingAround) {
    const Money max = Money::FromRaw(INT64_MAX), min = Money::FromRaw(INT64_MIN), one = Money::FromRaw(1);
    // Money(int64_t) takes whole units and multiplies by 10000, so 1844674407370955 and
    // -922337203685478 both land past the int64 range. Dividing by raw 5000, half a unit, doubles
    // the value.
    const std::function<Money()> overflowing[] = {
        [] { return Money(int64_t{1844674407370955}); },  // the quantity that once stored -0.1616
        [] { return Money(int64_t{-922337203685478}); },
        [&] { return max + one; },
        [&] { return min - one; },
        [&] { return -min; },
        [&] { Money m = max; m += one; return m; },
        [&] { Money m = min; m -= one; return m; },
        [&] { return max * Money(2); },
        [&] { return max / Money::FromRaw(5000); },
        [] { return Money::FromDouble(1e300); },
    };
    for (size_t i = 0; i < std::size(overflowing); ++i) EXPECT_THROW(overflowing[i](), std::overflow_error) << i;
    // The edges themselves are fine.
    EXPECT_EQ(Money(int64_t{922337203685477}).Raw(), 9223372036854770000);
    EXPECT_EQ((max - one + one).Raw(), INT64_MAX);
    EXPECT_EQ((-max).Raw(), -INT64_MAX);
}

// The default column takes eleven whole digits. With 10 as the second argument only six whole
// digits fit, so the argument counts the four decimals too.
TEST(Money, FitsTheDecimalColumns) {
    const struct {
        const char* value;
        bool fits;
    } cases[] = {
        {"99999999999.9999", true}, {"-99999999999.9999", true}, {"100000000000", false},
        {"-100000000000", false},   {"0", true},                 {"184467440737.0955", false},
    };
    for (const auto& c : cases) EXPECT_EQ(FitsDecimalColumn(*Money::Parse(c.value)), c.fits) << c.value;
    EXPECT_TRUE(FitsDecimalColumn(*Money::Parse("999999.9999"), 10));
    EXPECT_FALSE(FitsDecimalColumn(*Money::Parse("1000000"), 10));
}

}  // namespace
}  // namespace zelto
