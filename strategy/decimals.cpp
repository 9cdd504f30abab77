#include "strategy/decimals.h"

#include "strategy/failure.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace strategy {

namespace {

constexpr std::uint32_t LimbBase = 1'000'000'000;

// The digits of a whole number times two to the power `twos`: the number in
// limbs of nine digits, least first, doubled as often as it takes.
std::string digitsTimesTwos(std::uint64_t number, int twos) {
    std::vector<std::uint32_t> limbs;
    while (number > 0) {
        limbs.push_back(static_cast<std::uint32_t>(number % LimbBase));
        number /= LimbBase;
    }
    while (twos > 0) {
        const int step = twos < 29 ? twos : 29;
        twos -= step;
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs) {
            const std::uint64_t product = (std::uint64_t{limb} << step) + carry;
            limb = static_cast<std::uint32_t>(product % LimbBase);
            carry = product / LimbBase;
        }
        while (carry > 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry % LimbBase));
            carry /= LimbBase;
        }
    }
    if (limbs.empty()) {
        return "0";
    }
    std::string digits = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string limb = std::to_string(limbs[i]);
        digits.append(9 - limb.size(), '0').append(limb);
    }
    return digits;
}

} // namespace

std::string fixedDecimals(double value, int decimals) {
    JATSI_EXPECTS(decimals >= 0 && decimals <= MostDecimals, "decimals from 0 to 4");
    const bool negative = std::signbit(value);
    std::string text(negative ? "-" : "");
    if (std::isnan(value)) {
        return text.append("nan");
    }
    if (std::isinf(value)) {
        return text.append("inf");
    }
    // |value| = mantissa * 2^exponent exactly, the mantissa whole and below
    // 2^53; times 10^decimals = (mantissa * 5^decimals) * 2^(exponent +
    // decimals), whose first factor stays below 2^63.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    std::uint64_t scaled = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    for (int i = 0; i < decimals; ++i) {
        scaled *= 5;
    }
    exponent += decimals;
    std::string digits;
    if (exponent >= 0) {
        digits = digitsTimesTwos(scaled, exponent);
    } else {
        // Rounded to the nearest whole number, a tie to the even one; past
        // 63 halvings the number is below a half.
        const int shift = -exponent;
        std::uint64_t whole = 0;
        if (shift < 64) {
            whole = scaled >> shift;
            const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (whole & 1U) != 0)) {
                ++whole;
            }
        }
        digits = std::to_string(whole);
    }
    const auto places = static_cast<std::size_t>(decimals);
    if (digits.size() <= places) {
        digits.insert(0, places + 1 - digits.size(), '0');
    }
    text.append(digits, 0, digits.size() - places);
    if (places > 0) {
        text.append(".").append(digits, digits.size() - places, places);
    }
    return text;
}

} // namespace strategy
