/*
 * Converts between the day-count date-time and calendar parts, milliseconds, ISO text and pattern
 * text. The calendar arithmetic counts days from 1970, and kEpochOffset moves that count to
 * 1899-12-30. Values before that day carry the time fraction with the day's sign. FromParts,
 * FromTotalMilliseconds and Decode therefore each split whole days toward minus infinity and let
 * the time of day count forward from midnight.
 */
#include "util/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace zelto {

namespace {

// 24 × 60 × 60 × 1000.
constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to the civil date (proleptic Gregorian), after H. Hinnant.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March so that the leap day falls at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within that March-based year: for 1 March, m is 3, giving (153 × 0 + 2) / 5 + 1 - 1 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// The value is -25569, the count that turns a 1970-based day number into one based on 1899-12-30.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // days from 1970 to 1899-12-30 (negative)

// Reads exactly `count` decimal digits at `pos`. Returns false when any is missing or not a digit,
// and leaves `out` untouched then.
bool ReadDigits(std::string_view s, size_t pos, size_t count, int& out) {
    if (pos + count > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// Zero-pads to `width` after the sign. A width of 0 adds no padding, and a longer number is never
// cut.
void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out.push_back('-');
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
    out += digits;
}

}  // namespace

bool DateTime::IsValidDate(int year, int month, int day) {
    // Only years 1 to 9999 count as valid. The leap rule is the Gregorian one, so February has 28
    // days in 1900 and 29 in 2000.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int max = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= max;
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    if (!IsValidDate(year, month, day)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
    int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    // For 1899-12-29 06:00, days is -1 and frac is 0.25, giving -1.25.
    double frac = static_cast<double>(ms) / kMsPerDay;
    // Before 1899-12-30 the fraction still counts forward from midnight, with the sign of the day.
    return DateTime(days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac);
}

DateTime DateTime::Now() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    // A leap second reported as 60 is held at 59, so FromParts does not refuse the time for its
    // seconds.
    return *FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec < 60 ? local.tm_sec : 59, static_cast<int>(ms % 1000));
}

int64_t DateTime::TotalMilliseconds() const {
    // The integer part keeps the day's sign, and the fraction is taken as a positive time of day:
    // -1.25 gives -86400000 + 21600000 = -64800000.
    double whole = std::trunc(days_);
    double frac = std::fabs(days_ - whole);
    int64_t ms = static_cast<int64_t>(std::llround(frac * kMsPerDay));
    return static_cast<int64_t>(whole) * kMsPerDay + ms;
}

DateTime DateTime::FromTotalMilliseconds(int64_t ms) {
    // Floor division: -64800000 gives day -1 with 21600000 left over, which rebuilds -1.25 and so
    // undoes TotalMilliseconds.
    int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    double frac = static_cast<double>(rest) / kMsPerDay;
    return DateTime(days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac);
}

DateParts DateTime::Decode() const {
    DateParts p;
    // A date without a time (most dates a reply writes): midnight of that day.
    if (days_ == std::trunc(days_) && std::fabs(days_) < 1e9) {
        const int64_t days = static_cast<int64_t>(days_);
        CivilFromDays(days + kEpochOffset, p.year, p.month, p.day);
        // Day 0 is a Saturday, so 0 maps to 7 and day 1 to 1. The time fields keep DateParts' zero
        // defaults.
        p.day_of_week = static_cast<int>((((days % 7) + 7) % 7 + 6) % 7 + 1);
        return p;
    }
    // Whole days toward minus infinity: before 1899-12-30 the fraction still
    // counts forward from that day's midnight (-1.25 is 1899-12-29 06:00).
    int64_t total = TotalMilliseconds();
    int64_t days = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
    int64_t ms = total - days * kMsPerDay;
    CivilFromDays(days + kEpochOffset, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(ms % 1000);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.minute = static_cast<int>(ms / 60000 % 60);
    // Hours need no modulo 24, because the floor division above leaves ms below one day.
    p.hour = static_cast<int>(ms / 3600000);
    // 1899-12-30 was a Saturday.
    int64_t dow = ((days % 7) + 7) % 7;  // 0 = Saturday
    p.day_of_week = static_cast<int>((dow + 6) % 7 + 1);
    return p;
}

DateTime DateTime::DatePart() const { return DateTime(std::trunc(days_)); }

// Works through the millisecond count, so adding across 1899-12-30 still moves time forward. The
// seconds are rounded to the nearest millisecond.
DateTime DateTime::AddSeconds(double seconds) const {
    return FromTotalMilliseconds(TotalMilliseconds() + static_cast<int64_t>(std::llround(seconds * 1000)));
}

std::optional<DateTime> DateTime::ParseIso(std::string_view s) {
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (!ReadDigits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !ReadDigits(s, 5, 2, mo) || s[7] != '-' ||
        !ReadDigits(s, 8, 2, d))
        return std::nullopt;
    size_t pos = 10;
    if (s.size() > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || !ReadDigits(s, 11, 2, h) || s.size() < 16 || s[13] != ':' ||
            !ReadDigits(s, 14, 2, mi))
            return std::nullopt;
        pos = 16;
        if (s.size() > 16) {
            if (s[16] != ':' || !ReadDigits(s, 17, 2, se)) return std::nullopt;
            pos = 19;
            if (s.size() > 19 && s[19] == '.') {
                // Any number of fraction digits is accepted, but only the first three count: ".5"
                // is 500 ms and ".12345" is 123.
                size_t start = 20, end = start;
                while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
                if (end == start) return std::nullopt;
                int scale = 100;
                for (size_t i = start; i < end && i < start + 3; ++i, scale /= 10) ms += (s[i] - '0') * scale;
                pos = end;
            }
        }
    }
    // Anything left after the last part read, such as a time zone, refuses the text.
    if (pos != s.size()) return std::nullopt;
    // Checked before FromParts, which would refuse year 0.
    if (y == 0 && mo == 0 && d == 0) return DateTime();
    return FromParts(y, mo, d, h, mi, se, ms);
}

std::string DateTime::Format(std::string_view pattern) const {
    DateParts p = Decode();
    std::string out;
    size_t i = 0;
    // At each position the longer tokens are tried first, so "yyyy" wins over "yy" and "zzz" over
    // "zz".
    auto starts = [&](std::string_view token) { return pattern.substr(i, token.size()) == token; };
    while (i < pattern.size()) {
        if (starts("yyyy")) { AppendNumber(out, p.year, 4); i += 4; }
        else if (starts("yy")) { AppendNumber(out, p.year % 100, 2); i += 2; }
        else if (starts("mm")) { AppendNumber(out, p.month, 2); i += 2; }
        else if (starts("dd")) { AppendNumber(out, p.day, 2); i += 2; }
        else if (starts("hh")) { AppendNumber(out, p.hour, 2); i += 2; }
        else if (starts("nn")) { AppendNumber(out, p.minute, 2); i += 2; }
        else if (starts("ss")) { AppendNumber(out, p.second, 2); i += 2; }
        else if (starts("zzz")) { AppendNumber(out, p.millisecond, 3); i += 3; }
        else if (starts("zz")) { AppendNumber(out, p.millisecond, 0); i += 2; }  // like "z": no padding
        else if (starts("z")) { AppendNumber(out, p.millisecond, 0); i += 1; }
        else { out.push_back(pattern[i]); ++i; }
    }
    return out;
}

}  // namespace zelto
