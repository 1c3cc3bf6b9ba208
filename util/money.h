// Money and quantities: exact fixed-point decimals with four places, held as a
// 64-bit count of ten-thousandths. Conversions to and from text and floating
// point happen here and nowhere else.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    // Whole units: Money(5) is 5.0000.
    constexpr explicit Money(int64_t units) : raw_(units * kScale) {}

    static constexpr Money FromRaw(int64_t ten_thousandths) {
        Money m;
        m.raw_ = ten_thousandths;
        return m;
    }
    // Rounds to the nearest ten-thousandth, halves away from zero.
    static Money FromDouble(double value);
    // Exact parse of a decimal text such as "-12.3456", "1e3", " 7 " or "0.00005"
    // (digits past the fourth place round half away from zero). nullopt when the
    // text is not a number or does not fit.
    static std::optional<Money> Parse(std::string_view text);

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / kScale; }
    // Integer part, truncated toward zero.
    constexpr int64_t Units() const { return raw_ / kScale; }
    constexpr bool IsZero() const { return raw_ == 0; }

    // Shortest plain decimal text: "12.5", "-0.0001", "3". Decimal point ".".
    std::string ToString() const;
    // Fixed number of decimals (0..4), rounded half away from zero, with the given separator.
    std::string ToFixed(int decimals, char decimal_separator = '.') const;

    constexpr Money operator-() const { return FromRaw(-raw_); }
    constexpr Money operator+(Money o) const { return FromRaw(raw_ + o.raw_); }
    constexpr Money operator-(Money o) const { return FromRaw(raw_ - o.raw_); }
    Money& operator+=(Money o) { raw_ += o.raw_; return *this; }
    Money& operator-=(Money o) { raw_ -= o.raw_; return *this; }
    // Products and quotients are rounded to four places, halves to even, as the
    // store's own programs compute them.
    Money operator*(Money o) const;
    Money operator/(Money o) const;  // throws std::domain_error on a zero divisor

    constexpr auto operator<=>(const Money&) const = default;

private:
    int64_t raw_ = 0;
};

}  // namespace zelto
