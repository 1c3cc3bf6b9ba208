#include "util/rounding.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace zelto {

double RoundHalfUp(double value, int decimals) {
    if (decimals < -4 || decimals > 14) throw std::domain_error("RoundHalfUp: decimals out of range");
    // The factor is held as a four-place money value, as the store's programs hold it.
    int64_t raw_factor = 1;
    for (int i = 0; i < decimals + 4; ++i) raw_factor *= 10;
    double factor = Money::FromRaw(raw_factor).ToDouble();
    double scaled = value * factor;
    double whole = std::trunc(scaled);
    Money doubled_fraction = Money::FromDouble(2 * (scaled - whole));
    double carry = static_cast<double>(doubled_fraction.Units());  // -1, 0 or 1
    return (whole + carry) / factor;
}

Money RoundCurrency(Money value, int decimals) {
    if (decimals < 2) decimals = 2;
    if (decimals >= 4) return value;  // already held at four places
    int64_t step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    int64_t raw = value.Raw();
    int64_t units = raw / step, rest = raw % step;
    if (2 * (rest < 0 ? -rest : rest) >= step) units += raw < 0 ? -1 : 1;
    return Money::FromRaw(units * step);
}

}  // namespace zelto
