// Date-times as the ERP and its store programs count them: days since
// 30 December 1899 with the time of day as the fraction. 0 is the empty date.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int day_of_week = 0;  // 1 = Sunday .. 7 = Saturday (filled by Decode)
};

class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    // nullopt for an impossible date or time.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    static bool IsValidDate(int year, int month, int day);
    // The local clock of this machine.
    static DateTime Now();
    // Reads "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.zzz]" or "yyyy-mm-ddThh:nn:ss[.zzz]";
    // "0000-00-00..." (MySQL's zero date) reads as the empty date. nullopt otherwise.
    static std::optional<DateTime> ParseIso(std::string_view text);

    constexpr double Days() const { return days_; }
    constexpr bool IsEmpty() const { return days_ == 0; }
    DateParts Decode() const;
    DateTime DatePart() const;  // midnight of the same day
    // Milliseconds since 1899-12-30, rounded to the nearest millisecond.
    int64_t TotalMilliseconds() const;
    static DateTime FromTotalMilliseconds(int64_t ms);
    DateTime AddSeconds(double seconds) const;

    // Pattern letters of the store programs: yyyy yy mm dd hh nn ss zzz; any other
    // character is copied. "mm" right after "hh" still means month here: the
    // patterns this system uses spell minutes "nn".
    std::string Format(std::string_view pattern) const;

    constexpr auto operator<=>(const DateTime&) const = default;

private:
    double days_ = 0;
};

}  // namespace zelto
