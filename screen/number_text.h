// The text printNumber prints: a sign place (a blank or "-"), the digits,
// one trailing blank.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

std::string numberText(std::int16_t value);
// A whole number as its digits; any other value with at most 15
// significant digits, in exponent form where they do not fit.
std::string numberText(double value);

} // namespace screen
