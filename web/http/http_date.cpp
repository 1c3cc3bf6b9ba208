/*
 * Formats Unix times as IMF-fixdate and parses that form plus the RFC 850 and asctime forms, using
 * std::chrono calendar types both ways instead of the C time functions. Parsing runs small readers
 * over one shared position, and each fails on the first mismatch. Each form fills a std::tm, and
 * Finish checks its ranges and turns it into seconds since the epoch.
 */
#include "web/http/http_date.h"

#include <chrono>
#include <cstdint>
#include <cstring>

namespace zelto::http {

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// For values 0..99: 7 gives "07".
void Put2(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

// Matches English month names, case-sensitive and exact; -1 for any other text.
int MonthIndex(std::string_view name) {
    for (int i = 0; i < 12; ++i) {
        if (name == kMonths[i]) return i;
    }
    return -1;
}

// Reads min_digits..max_digits decimal digits at pos.
bool ReadNumber(std::string_view text, size_t& pos, int min_digits, int max_digits, int& value) {
    value = 0;
    int count = 0;
    // Stops after max_digits even if more digits follow: reading two from "123" gives 12 and
    // leaves "3" for the next reader.
    while (pos < text.size() && count < max_digits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count >= min_digits;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

bool ReadTime(std::string_view text, size_t& pos, std::tm& tm) {
    return ReadNumber(text, pos, 2, 2, tm.tm_hour) && Expect(text, pos, ':') &&
           ReadNumber(text, pos, 2, 2, tm.tm_min) && Expect(text, pos, ':') &&
           ReadNumber(text, pos, 2, 2, tm.tm_sec);
}

bool ReadMonth(std::string_view text, size_t& pos, std::tm& tm) {
    if (pos + 3 > text.size()) return false;
    tm.tm_mon = MonthIndex(text.substr(pos, 3));
    pos += 3;
    return tm.tm_mon >= 0;
}

// Calendar arithmetic rather than timegm and gmtime_r, which take the C
// library's time-zone lock on every call (every static answer formats one).
std::optional<std::time_t> Finish(std::tm& tm) {
    using namespace std::chrono;
    // Month and year are not checked here; the readers give months 0..11 only. A second of 60 is
    // let through and counts into the next minute.
    if (tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60) {
        return std::nullopt;
    }
    // A day past the month's end counts on into the next month, as timegm does.
    sys_days day = sys_days(year(tm.tm_year + 1900) / month(static_cast<unsigned>(tm.tm_mon + 1)) / 1) +
                   days(tm.tm_mday - 1);
    // Feb 31 1994 becomes Feb 1 plus 30 days, which is March 3 1994.
    sys_seconds at = day + hours(tm.tm_hour) + minutes(tm.tm_min) + seconds(tm.tm_sec);
    return static_cast<std::time_t>(at.time_since_epoch().count());
}

}  // namespace

void FormatHttpDate(std::time_t when, char out[29]) {
    using namespace std::chrono;
    sys_seconds at{seconds(when)};
    // floor keeps a time before the epoch on its own day, so second_of_day stays within 0..86399.
    sys_days day = floor<days>(at);
    year_month_day date{day};
    int64_t second_of_day = (at - day).count();
    // c_encoding numbers Sunday as 0, the order of kDays. when = 0 gives "Thu, 01 Jan 1970
    // 00:00:00 GMT".
    std::memcpy(out, kDays[weekday(day).c_encoding()], 3);
    out[3] = ',';
    out[4] = ' ';
    Put2(out + 5, static_cast<int>(static_cast<unsigned>(date.day())));
    out[7] = ' ';
    std::memcpy(out + 8, kMonths[static_cast<unsigned>(date.month()) - 1], 3);
    out[11] = ' ';
    int year = static_cast<int>(date.year());
    // 1994 goes out as 19 then 94.
    Put2(out + 12, year / 100 % 100);
    Put2(out + 14, year % 100);
    out[16] = ' ';
    Put2(out + 17, static_cast<int>(second_of_day / 3600));
    out[19] = ':';
    Put2(out + 20, static_cast<int>(second_of_day / 60 % 60));
    out[22] = ':';
    Put2(out + 23, static_cast<int>(second_of_day % 60));
    std::memcpy(out + 25, " GMT", 4);
}

std::string FormatHttpDate(std::time_t when) {
    char text[29];
    FormatHttpDate(when, text);
    return std::string(text, sizeof text);
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    // Some old browsers append "; length=<size>".
    text = text.substr(0, text.find(';'));
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::tm tm{};
    size_t comma = text.find(',');
    size_t pos;
    // A comma at 3 follows a three-letter day name (IMF-fixdate) and a comma elsewhere follows a
    // full day name (RFC 850); no comma means asctime. The day name is never checked.
    if (comma == 3) {
        // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
        pos = 4;
        if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 1, 2, tm.tm_mday) || !Expect(text, pos, ' ') ||
            !ReadMonth(text, pos, tm) || !Expect(text, pos, ' ') || !ReadNumber(text, pos, 4, 4, tm.tm_year) ||
            !Expect(text, pos, ' ') || !ReadTime(text, pos, tm) || text.substr(pos) != " GMT") {
            return std::nullopt;
        }
        tm.tm_year -= 1900;
        return Finish(tm);
    }
    if (comma != std::string_view::npos) {
        // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"
        pos = comma + 1;
        int year;
        if (!Expect(text, pos, ' ') || !ReadNumber(text, pos, 2, 2, tm.tm_mday) || !Expect(text, pos, '-') ||
            !ReadMonth(text, pos, tm) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, 4, year) ||
            !Expect(text, pos, ' ') || !ReadTime(text, pos, tm) || text.substr(pos) != " GMT") {
            return std::nullopt;
        }
        // Two-digit years under 70 fall in 2000..2069 and 70..99 fall in 1970..1999: "94" gives
        // 1994 and "05" gives 2005. Three or four digits stand as written.
        if (year < 100) year += year < 70 ? 2000 : 1900;
        tm.tm_year = year - 1900;
        return Finish(tm);
    }
    // asctime: "Sun Nov  6 08:49:37 1994"
    pos = 3;
    // 24 is the length of "Sun Nov  6 08:49:37 1994"; pos starts past the three-letter day name.
    if (text.size() < 24 || !Expect(text, pos, ' ') || !ReadMonth(text, pos, tm) || !Expect(text, pos, ' ')) {
        return std::nullopt;
    }
    // A day under 10 is padded with a second blank ("Nov  6"), but that blank is optional, so "Nov
    // 6" passes too.
    if (pos < text.size() && text[pos] == ' ') ++pos;
    if (!ReadNumber(text, pos, 1, 2, tm.tm_mday) || !Expect(text, pos, ' ') || !ReadTime(text, pos, tm) ||
        !Expect(text, pos, ' ') || !ReadNumber(text, pos, 4, 4, tm.tm_year) || pos != text.size()) {
        return std::nullopt;
    }
    tm.tm_year -= 1900;
    return Finish(tm);
}

}  // namespace zelto::http
