#include "screen/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>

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
        // Several cases expect the same text, so the trace needs a name of its own to tell them
        // apart.
        const char* name;
        double value;
        const char* expected;
    };
    // Around 250 neighbouring doubles are 2^-45 apart, so three steps are about 8.5E-14 and vanish
    // in fifteen digits. 999999999999999.5 rounds up to a one with fifteen zeros, which is a digit
    // longer, so the choice between plain and exponent form has to follow the rounding.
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
        // Texts are compared, not values, which lets NaN stand in the table although it equals
        // nothing, itself included.
        EXPECT_EQ(numberText(c.value), c.expected);
    }
}

// The significant digits of a text numberText wrote, trailing zeros
// dropped, and the decimal exponent of the first.
std::pair<std::string, int> shownDigits(const std::string& text) {
    const std::string body = text.substr(1, text.size() - 2);
    const std::size_t mark = body.find('D');
    std::string digits;
    int exponent = 0;
    if (mark != std::string::npos) {
        for (const char c : body.substr(0, mark)) {
            if (c != '.') {
                digits += c;
            }
        }
        exponent = std::stoi(body.substr(mark + 1));
    } else {
        const std::size_t point = std::min(body.find('.'), body.size());
        const std::string whole = body.substr(0, point);
        std::string fraction = point < body.size() ? body.substr(point + 1) : "";
        if (!whole.empty()) {
            digits = whole + fraction;
            exponent = static_cast<int>(whole.size()) - 1;
        } else {
            const std::size_t first = fraction.find_first_not_of('0');
            digits = fraction.substr(first);
            exponent = -1 - static_cast<int>(first);
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, exponent};
}

// Random doubles of every magnitude: the digits shown are the C library's,
// rounded to fifteen (its "%.14e"), but at an exact tie, where printf
// rounds to even and the screen half up (the table above pins those).
TEST(NumberText, ShowsTheCLibrarysDigitsAtRandom) {
    std::mt19937_64 random(28);
    std::array<char, 900> exact{};
    std::array<char, 64> rounded{};
    int compared = 0;
    for (int i = 0; i < 20'000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value) || value == 0) {
            continue;
        }
        std::snprintf(exact.data(), exact.size(), "%.800e", std::fabs(value));
        const std::string all(exact.data());
        // "d." then the digits: the sixteenth significant digit is at 16.
        if (all[16] == '5' && all.find_first_not_of('0', 17) == all.find('e')) {
            continue;
        }
        std::snprintf(rounded.data(), rounded.size(), "%.14e", std::fabs(value));
        const std::string printed(rounded.data());
        std::string digits = printed.substr(0, 1) + printed.substr(2, 14);
        digits.erase(digits.find_last_not_of('0') + 1);
        const int exponent = std::stoi(printed.substr(printed.find('e') + 1));
        const std::string text = numberText(value);
        EXPECT_EQ(text.front(), value < 0 ? '-' : ' ');
        ASSERT_EQ(shownDigits(text), std::make_pair(digits, exponent)) << printed << " " << text;
        ++compared;
    }
    EXPECT_GT(compared, 19'000);
}

} // namespace
