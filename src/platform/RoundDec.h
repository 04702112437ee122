#pragma once
// Rounding as the screens and the application server show and store amounts.

namespace rg {

// Rounds half away from zero on the decimal digits the user sees (the shortest text
// that reads back as `value`), so 2.675 gives 2.68 at two digits although the double
// lies just below it. NaN and infinities come back as they are.
double RoundDec(double value, int digits);

}  // namespace rg
