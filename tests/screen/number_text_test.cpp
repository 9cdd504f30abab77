#include "screen/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

using screen::numberText;

TEST(NumberText, Integers) {
    struct Case {
        std::int16_t value;
        const char* expected;
    };
    const Case cases[] = {
        {0, " 0 "},     {7, " 7 "},         {-7, "-7 "},         {250, " 250 "},
        {374, " 374 "}, {32767, " 32767 "}, {-32768, "-32768 "}, // the one value whose magnitude
                                                                 // has no int16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(numberText(c.value), c.expected);
    }
}

TEST(NumberText, Doubles) {
    struct Case {
        const char* name;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"whole number", 250.0, " 250 "},
        {"three ulps above a whole number", 250.0 + 3 * std::ldexp(1.0, -45), " 250 "},
        {"one ulp below a whole number", std::nextafter(250.0, 0.0), " 250 "},
        {"negative", -2.5, "-2.5 "},
        {"one half has nothing before the point", 0.5, " .5 "},
        {"sum with a binary tail", 0.1 + 0.2, " .3 "},
        {"a third keeps fifteen digits", 1.0 / 3.0, " .333333333333333 "},
        {"two thirds rounds the fifteenth digit up", 2.0 / 3.0, " .666666666666667 "},
        {"fifteen whole digits stay plain", 123456789012345.0, " 123456789012345 "},
        {"fifteen digits with zeros filled to the point", 1e14, " 100000000000000 "},
        {"sixteen whole digits take the exponent", 1234567890123456.0, " 1.23456789012346D+15 "},
        {"one and fifteen zeros", 1e15, " 1D+15 "},
        {"rounding carries into a new digit", 999999999999999.5, " 1D+15 "},
        // Exactly half way at the sixteenth digit: half up, not half to even.
        {"a tie rounds up", 1000000000000005.0, " 1.00000000000001D+15 "},
        // The shortest decimal of this double ends in 5 at the sixteenth
        // digit, but its exact value lies below the tie.
        {"rounding looks at the exact binary value", 0.1234567890123455, " .123456789012345 "},
        {"last digit fifteen places after the point", 1e-15, " .000000000000001 "},
        {"sixteen places after the point take the exponent", 1e-16, " 1D-16 "},
        {"negative exponent with more digits", -1.5e-16, "-1.5D-16 "},
        {"three-digit exponent", 1e300, " 1D+300 "},
        {"largest double", DBL_MAX, " 1.79769313486232D+308 "},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min(),
         " 4.94065645841247D-324 "},
        {"zero", 0.0, " 0 "},
        {"negative zero has the blank sign place", -0.0, " 0 "},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), " NaN "},
        {"negative not a number", -std::numeric_limits<double>::quiet_NaN(), " NaN "},
        {"infinity", std::numeric_limits<double>::infinity(), " Inf "},
        {"negative infinity", -std::numeric_limits<double>::infinity(), "-Inf "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numberText(c.value), c.expected);
    }
}

} // namespace
