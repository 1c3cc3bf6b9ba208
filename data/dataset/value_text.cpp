/*
 * Turns caller text into typed values and typed values back into text. Every parser trims blanks
 * and returns nullopt rather than throwing, which leaves the error message to the writers and SQL
 * builders that call them. A date is tried as ISO first, then as day/month/year, then as a time
 * alone.
 */
#include "data/dataset/value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "util/text.h"

namespace zelto {

std::optional<int64_t> ParseInt64Text(std::string_view text) {
    std::string_view t = TrimView(text);
    // from_chars takes a '-' but not a '+', so the plus sign is dropped first; "+-5" still fails.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Out-of-range text such as "9223372036854775808" sets ec, and trailing characters leave end
    // short; either case gives nullopt.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDoubleText(std::string_view text) {
    std::string_view t = TrimView(text);
    // The length cap bounds the copy below; no valid double needs more text than this.
    if (t.empty() || t.size() > 400) return std::nullopt;
    std::string buffer(t);
    // A comma counts as the decimal separator only when there is no point: "1,5" reads as 1.5,
    // while "1.000,5" keeps its comma and fails.
    if (buffer.find('.') == std::string::npos)
        for (char& c : buffer)
            if (c == ',') c = '.';
    if (buffer.front() == '+') buffer.erase(0, 1);
    double value = 0;
    auto [end, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // Overflowing text such as "1e400" fails through ec, and the isfinite check also refuses the
    // "inf" and "nan" spellings that from_chars accepts.
    if (ec != std::errc() || end != buffer.data() + buffer.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

namespace {

// Reads at most max_digits digits and fails only when there are none. It does no range check, so a
// month of 13 reaches FromParts unchanged.
bool ReadNumber(std::string_view s, size_t& pos, int max_digits, int& value) {
    size_t start = pos;
    value = 0;
    while (pos < s.size() && pos - start < static_cast<size_t>(max_digits) && s[pos] >= '0' && s[pos] <= '9')
        value = value * 10 + (s[pos++] - '0');
    return pos > start;
}

// "hh:nn[:ss]" from pos to the end.
bool ReadTime(std::string_view s, size_t pos, int& h, int& mi, int& se) {
    se = 0;
    // Hours and minutes take one or two digits each, and the seconds stay 0 when they are left
    // out.
    if (!ReadNumber(s, pos, 2, h) || pos >= s.size() || s[pos++] != ':' || !ReadNumber(s, pos, 2, mi)) return false;
    if (pos < s.size()) {
        if (s[pos++] != ':' || !ReadNumber(s, pos, 2, se)) return false;
    }
    // Any text after the last number makes the time invalid.
    return pos == s.size();
}

}  // namespace

std::optional<DateTime> ParseDateTimeText(std::string_view text) {
    std::string_view t = TrimView(text);
    if (t.empty()) return std::nullopt;
    if (auto iso = DateTime::ParseIso(t)) return iso;
    size_t pos = 0;
    int d, mo, y, h = 0, mi = 0, se = 0;
    // The day/month/year form: "5/3/2024 08:30" reads as day 5, month 3, year 2024, hour 8, minute
    // 30.
    if (ReadNumber(t, pos, 2, d) && pos < t.size() && t[pos] == '/') {
        ++pos;
        if (!ReadNumber(t, pos, 2, mo) || pos >= t.size() || t[pos++] != '/' || !ReadNumber(t, pos, 4, y))
            return std::nullopt;
        if (pos < t.size()) {
            if (t[pos++] != ' ' || !ReadTime(t, pos, h, mi, se)) return std::nullopt;
        }
        return DateTime::FromParts(y, mo, d, h, mi, se);
    }
    // A time with no date is placed on 1899-12-30, so "12:30" becomes 1899-12-30 12:30:00.
    if (ReadTime(t, 0, h, mi, se)) return DateTime::FromParts(1899, 12, 30, h, mi, se);
    return std::nullopt;
}

std::optional<bool> ParseBooleanText(std::string_view text) {
    std::string t = ToLowerAscii(TrimView(text));
    if (t == "true" || t == "t" || t == "1" || t == "s" || t == "y" || t == "yes" || t == "sim") return true;
    // Blank text trims to empty and so reads as false.
    if (t == "false" || t == "f" || t == "0" || t == "n" || t == "no" || t == "nao" || t.empty()) return false;
    return std::nullopt;
}

std::string FormatDateTimeValue(DateTime value, FieldKind kind) {
    if (kind == FieldKind::kDate) return value.Format("yyyy-mm-dd");
    if (kind == FieldKind::kTime) return value.Format("hh:nn:ss");
    DateParts p = value.Decode();
    // The ".zzz" part is added only when the milliseconds are nonzero.
    return value.Format(p.millisecond ? "yyyy-mm-dd hh:nn:ss.zzz" : "yyyy-mm-dd hh:nn:ss");
}

std::vector<std::string> SplitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    // The loop runs while start <= size, so the segment after the last ';' is still read: "a;;b;"
    // gives {"a", "b"}.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        std::string name = Trim(names.substr(start, end - start));
        if (!name.empty()) out.push_back(std::move(name));
        start = end + 1;
    }
    return out;
}

std::string FormatFloatGeneral(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    char buf[40];
    // Fifteen significant digits keep the usual decimal form: 0.1 + 0.2 prints as 0.3 and not as
    // 0.30000000000000004.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s(buf);
    size_t e = s.find('e');
    if (e == std::string::npos) return s;
    // "1e-05" -> "1E-5", "1.5e+20" -> "1.5E20"
    std::string mantissa = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool negative = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mantissa + "E" + (negative ? "-" : "") + exp;
}

}  // namespace zelto
