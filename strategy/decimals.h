// Numbers with a fixed count of decimals, as the C library's printf writes
// them with "%.Nf": the exact value of the double rounded to N decimals, a
// tie to the even digit, '.' as the point and '-' for every negative value
// (-0.0 and a value that rounds to zero included). Written here with whole
// numbers only, so that the modules of the browser's build carry none of
// the C library's float formatting.
#pragma once

#include <string>

namespace strategy {

// The most decimals fixedDecimals writes.
inline constexpr int MostDecimals = 4;

// value with `decimals` decimals (0 to MostDecimals); "nan", "inf" and
// their negatives as printf spells them.
std::string fixedDecimals(double value, int decimals);

} // namespace strategy
