/*
 * Implements Money's rounding and its text conversions over a raw count of ten-thousandths.
 * Products and quotients are widened to 128 bits and brought back through DivideHalfEven, which
 * rounds halves to even and raises std::overflow_error outside the 64-bit range. Parsed text and
 * doubles round halves away from zero. ToFixed and ToString build their digits from the raw count
 * without floating point.
 */
#include "util/money.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace zelto {

namespace {

// Divides a 128-bit value by d, rounding halves to even.
int64_t DivideHalfEven(__int128 n, __int128 d) {
    if (d < 0) { n = -n; d = -d; }
    __int128 q = n / d;
    __int128 r = n % d;
    __int128 twice = (r < 0 ? -r : r) * 2;
    // q is truncated toward zero, so a correction moves it away from zero by the sign of n. For
    // 35/10 the remainder 5 is a tie and q 3 is odd, giving 4; for 25/10 q stays 2.
    if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0 ? -1 : 1);
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw std::overflow_error("money value out of range");
    return static_cast<int64_t>(q);
}

}  // namespace

Money Money::FromDouble(double value) {
    double scaled = value * kScale;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) throw std::overflow_error("money value out of range");
    return FromRaw(static_cast<int64_t>(std::llround(scaled)));
}

std::optional<Money> Money::Parse(std::string_view text) {
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    if (i == n) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') { negative = text[i] == '-'; ++i; }
    // Collect up to 40 significant digits and the position of the decimal point.
    std::string digits;
    int point = -1;
    bool any = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Only zeros before the first significant digit and before the point are dropped.
            // Zeros after the point keep their place, so "0.00005" collects "00005" with point 0.
            if (digits.empty() && c == '0' && point < 0) continue;  // leading zeros
            digits.push_back(c);
        } else if ((c == '.' || c == ',') && point < 0) {
            point = static_cast<int>(digits.size());
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    if (point < 0) point = static_cast<int>(digits.size());
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) { eneg = text[i] == '-'; ++i; }
        if (i >= n) return std::nullopt;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 400) return std::nullopt;
        }
        if (eneg) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    // value = 0.digits * 10^(point + exponent); we need value * 10^4.
    int int_digits = point + exponent + 4;  // digits that land left of the raw unit
    if (int_digits > 19) {
        bool all_zero = digits.find_first_not_of('0') == std::string::npos;
        if (!all_zero) return std::nullopt;
        return Money();
    }
    __int128 raw = 0;
    for (int k = 0; k < int_digits && k < static_cast<int>(digits.size()); ++k) raw = raw * 10 + (digits[k] - '0');
    for (int k = static_cast<int>(digits.size()); k < int_digits; ++k) raw *= 10;
    // Round half away from zero on the first discarded digit.
    if (int_digits >= 0 && int_digits < static_cast<int>(digits.size()) && digits[int_digits] >= '5') raw += 1;
    if (int_digits < 0) raw = 0;
    if (raw > std::numeric_limits<int64_t>::max()) return std::nullopt;
    return FromRaw(negative ? -static_cast<int64_t>(raw) : static_cast<int64_t>(raw));
}

std::string Money::ToString() const {
    std::string s = ToFixed(4);
    size_t dot = s.find('.');
    if (dot != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string Money::ToFixed(int decimals, char decimal_separator) const {
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    int64_t div = 1;
    for (int k = decimals; k < 4; ++k) div *= 10;
    __int128 v = raw_;
    bool negative = v < 0;
    if (negative) v = -v;
    // For 1.2345 (raw 12345) at 2 places, div is 100 and q is (12345 + 50) / 100 = 123. The loops
    // below split it into frac "23" and whole "1".
    __int128 q = (v + div / 2) / div;  // half away from zero
    if (div == 1) q = v;
    std::string frac;
    for (int k = 0; k < decimals; ++k) { frac.insert(frac.begin(), static_cast<char>('0' + static_cast<int>(q % 10))); q /= 10; }
    std::string whole;
    do { whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(q % 10))); q /= 10; } while (q > 0);
    std::string out;
    // A negative value that rounds to zero, such as raw -40 at 2 places, prints "0.00" without a
    // sign.
    if (negative && (whole != "0" || frac.find_first_not_of('0') != std::string::npos)) out.push_back('-');
    out += whole;
    if (decimals > 0) { out.push_back(decimal_separator); out += frac; }
    return out;
}

bool FitsDecimalColumn(Money value, int precision) {
    if (precision < 4 || precision > 18) return false;
    int64_t limit = 1;
    for (int k = 0; k < precision; ++k) limit *= 10;
    // The raw count already carries the four decimals, so precision 15 gives a raw limit of 10^15,
    // which means a value below 10^11 in magnitude.
    return value.Raw() < limit && value.Raw() > -limit;
}

Money Money::operator*(Money o) const {
    return FromRaw(DivideHalfEven(static_cast<__int128>(raw_) * o.raw_, kScale));
}

Money Money::operator/(Money o) const {
    if (o.raw_ == 0) throw std::domain_error("division by zero");
    return FromRaw(DivideHalfEven(static_cast<__int128>(raw_) * kScale, o.raw_));
}

}  // namespace zelto
