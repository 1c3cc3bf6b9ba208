// Rounding as the store's programs round: halves away from zero.
#pragma once

#include "util/money.h"

namespace zelto {

// Rounds `value` at `decimals` places (-4 to 14), halves away from zero. The
// doubled discarded fraction is first rounded to four places, so a fraction
// from 0.499975 on counts as a half: 1.005 at 2 places gives 1.01 although
// 1.005 x 100 is 100.4999... in binary. Throws std::domain_error for decimals
// outside -4 to 14.
double RoundHalfUp(double value, int decimals);

// Rounds a money value half away from zero to `decimals` places, never fewer
// than two (1.2345 at 0 places gives 1.23). Exact: no binary fractions involved.
Money RoundCurrency(Money value, int decimals);

}  // namespace zelto
