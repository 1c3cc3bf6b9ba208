#include "util/money.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

TEST(Money, ParsesDecimalTextExactly) {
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
    EXPECT_EQ(Money::Parse("-0.001")->ToFixed(2), "0.00");
    EXPECT_EQ((*Money::Parse("1.5") * *Money::Parse("2.25")).ToString(), "3.375");
    EXPECT_EQ((*Money::Parse("10") / *Money::Parse("3")).ToString(), "3.3333");
    EXPECT_EQ(Money::FromDouble(1.00005).Raw(), 10001);
}

}  // namespace
}  // namespace zelto
