/*
 * Checks DateTime's conversion between a day count and calendar parts. The whole part of the count
 * is days from 1899-12-30, and the fraction is the time of day. The tests cover decoding both
 * sides of that epoch, round trips through FromParts, the fast path for whole days and ISO
 * parsing.
 */
#include "util/datetime.h"

#include <cstdint>
#include <tuple>

#include <gtest/gtest.h>

namespace zelto {
namespace {

TEST(DateTime, DecodesDayCountsBothSidesOfTheEpoch) {
    // Before the epoch, the fraction still counts forward from the midnight of the whole day:
    // -1.25 is day -1 (the 29th) plus 06:00, and -0.25 is day 0 (the 30th) plus 06:00.
    struct Case { double days; const char* text; } cases[] = {
        {0, "1899-12-30 00:00:00.000"},
        {1.5, "1899-12-31 12:00:00.000"},
        {-1.25, "1899-12-29 06:00:00.000"},
        {-0.25, "1899-12-30 06:00:00.000"},
        {44927.75, "2023-01-01 18:00:00.000"},
        {36526.0 + 1.0 / 86400000 * 500, "2000-01-01 00:00:00.500"},
    };
    for (auto& c : cases) EXPECT_EQ(DateTime(c.days).Format("yyyy-mm-dd hh:nn:ss.zzz"), c.text) << c.days;
}

TEST(DateTime, PartsRoundTripBeforeAndAfter1900) {
    // Dates around the 1899-12-30 epoch and 1900, plus the leap day of 2000.
    struct Case { int y, mo, d, h, mi, s, ms; } cases[] = {
        {1850, 1, 2, 6, 30, 0, 0}, {1899, 12, 29, 23, 59, 59, 999}, {1900, 2, 28, 0, 0, 0, 1},
        {2000, 2, 29, 12, 0, 0, 0}, {2026, 12, 12, 17, 52, 17, 250},
    };
    for (auto& c : cases) {
        auto dt = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        ASSERT_TRUE(dt);
        DateParts p = dt->Decode();
        EXPECT_EQ((std::tuple{p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}),
                  (std::tuple{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
    }
    // 2021 has no 29 February, and hour 24 is out of range; both give an empty optional.
    EXPECT_FALSE(DateTime::FromParts(2021, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(2021, 1, 1, 24));
}

// A whole day count is decoded on a short path: it reads as the same day,
// weekday included, as one millisecond past its midnight read on the long one.
TEST(DateTime, DecodesWholeDaysAsTheirMidnight) {
    constexpr int64_t kMsPerDay = 86400000;
    // Walks thousands of years on both sides of the epoch.
    for (int64_t day = -700000; day <= 3000000; day += 997) {
        const DateParts whole = DateTime(static_cast<double>(day)).Decode();
        // One millisecond past midnight keeps the decode off the whole-day path.
        const DateParts later = DateTime::FromTotalMilliseconds(day * kMsPerDay + 1).Decode();
        ASSERT_EQ((std::tuple{whole.year, whole.month, whole.day, whole.day_of_week}),
                  (std::tuple{later.year, later.month, later.day, later.day_of_week})) << day;
        ASSERT_EQ((std::tuple{whole.hour, whole.minute, whole.second, whole.millisecond, later.millisecond}),
                  (std::tuple{0, 0, 0, 0, 1})) << day;
    }
}

TEST(DateTime, ParsesIsoTextsAndTheZeroDate) {
    EXPECT_EQ(DateTime::ParseIso("2021-02-03")->Format("dd/mm/yyyy"), "03/02/2021");
    EXPECT_EQ(DateTime::ParseIso("2021-02-03T04:05:06.7")->Format("hh:nn:ss.zzz"), "04:05:06.700");
    // The zero date parses to a value marked empty rather than to no value.
    EXPECT_TRUE(DateTime::ParseIso("0000-00-00 00:00:00")->IsEmpty());
    // Each rejected text: empty, 30 February, slashes, an hour without minutes, trailing
    // characters.
    for (const char* bad : {"", "2021-02-30", "2021/02/03", "2021-02-03 10", "2021-02-03x"})
        EXPECT_FALSE(DateTime::ParseIso(bad)) << bad;
}

}  // namespace
}  // namespace zelto
