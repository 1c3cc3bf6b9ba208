// Money and quantities: exact fixed-point decimals with four places, held as a
// 64-bit count of ten-thousandths. Conversions to and from text and floating
// point happen here and nowhere else.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelto {

class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    // Whole units: Money(5) is 5.0000. Every operation that could leave the
    // 64-bit range raises std::overflow_error instead of wrapping around.
    constexpr explicit Money(int64_t units) : raw_(CheckedMultiply(units, kScale)) {}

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

    constexpr Money operator-() const { return Money() - *this; }
    constexpr Money operator+(Money o) const { return FromRaw(CheckedAdd(raw_, o.raw_)); }
    constexpr Money operator-(Money o) const { return FromRaw(CheckedSubtract(raw_, o.raw_)); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    // Products and quotients are rounded to four places, halves to even, as the
    // store's own programs compute them.
    Money operator*(Money o) const;
    Money operator/(Money o) const;  // throws std::domain_error on a zero divisor

    constexpr auto operator<=>(const Money&) const = default;

private:
    static constexpr int64_t CheckedAdd(int64_t a, int64_t b) {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("money value out of range");
        return r;
    }
    static constexpr int64_t CheckedSubtract(int64_t a, int64_t b) {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) throw std::overflow_error("money value out of range");
        return r;
    }
    static constexpr int64_t CheckedMultiply(int64_t a, int64_t b) {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("money value out of range");
        return r;
    }

    int64_t raw_ = 0;
};

// True when the value fits a database column DECIMAL(precision, 4), the type
// of the ERP's money and quantity columns (DECIMAL(15,4) holds up to
// 99999999999.9999). A value that does not fit would be cut by the server.
bool FitsDecimalColumn(Money value, int precision = 15);

}  // namespace zelto
