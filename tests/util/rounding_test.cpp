/*
 * Checks RoundHalfUp on doubles and RoundCurrency on Money against tables of inputs and expected
 * results.
 */
#include "util/rounding.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

TEST(Rounding, HalfUpOnBinaryFloatingPoint) {
    // Halves round away from zero. Values such as 1.005 or 1.49998, at or just under a half, still
    // round up while 1.4999749 does not. Negative decimals round to tens and hundreds.
    struct Case { double value; int decimals; double out; } cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {1.005, 2, 1.01}, {2.4999, 0, 2}, {-1.005, 2, -1.01}, {0.125, 2, 0.13},
        {1.4999749, 0, 1}, {1.49998, 0, 2}, {1234.5678, -2, 1200}, {1250, -2, 1300}, {0.0, 3, 0.0},
        {2.675, 2, 2.68}, {123.456, 1, 123.5}, {7, 4, 7},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(RoundHalfUp(c.value, c.decimals), c.out) << c.value << " @" << c.decimals;
    EXPECT_THROW(RoundHalfUp(1, 15), std::domain_error);
    EXPECT_THROW(RoundHalfUp(1, -5), std::domain_error);
}

TEST(Rounding, CurrencyToAtLeastTwoPlaces) {
    // Fewer than two decimals are raised to two (1.2345 at 0 gives 1.23), and more than four act
    // as four, the places Money holds.
    struct Case { const char* value; int decimals; const char* out; } cases[] = {
        {"1.2345", 0, "1.23"}, {"1.2360", 2, "1.24"}, {"-1.2360", 2, "-1.24"}, {"1.2340", 3, "1.234"},
        {"1.235", 2, "1.24"}, {"-1.235", 2, "-1.24"}, {"1.2349", 2, "1.23"}, {"1.2345", 3, "1.235"},
        {"1.2345", 4, "1.2345"}, {"1.2345", 9, "1.2345"}, {"0", 2, "0"}, {"-0.0049", 2, "0"},
    };
    for (auto& c : cases)
        EXPECT_EQ(RoundCurrency(*Money::Parse(c.value), c.decimals), *Money::Parse(c.out)) << c.value << " @" << c.decimals;
}

}  // namespace
}  // namespace zelto
