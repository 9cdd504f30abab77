#include "screen/number_text.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace screen {

namespace {

constexpr int SignificantDigits = 15;

std::string withSignPlace(bool negative, std::string digits) {
    return (negative ? "-" : " ") + digits + " ";
}

// The magnitude rounded half up to 15 significant digits, trailing zeros
// dropped: the kept digits and the decimal exponent of the first one.
struct Rounded {
    std::string digits;
    int exponent = 0;
};

// A whole number in limbs of nine decimal digits, least first: enough
// arithmetic for the exact decimal expansion of a double (the longest has
// 767 significant digits). The C library's printf would give the same
// digits, but brings its whole formatting into the browser's module, and
// std::to_chars tables that would double its size.
constexpr std::uint32_t LimbBase = 1'000'000'000;

void multiply(std::vector<std::uint32_t>& limbs, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product % LimbBase);
        carry = product / LimbBase;
    }
    for (; carry > 0; carry /= LimbBase) {
        limbs.push_back(static_cast<std::uint32_t>(carry % LimbBase));
    }
}

// number * base^power, base 2 or 5, as decimal digits.
std::string digitsOf(std::uint64_t number, std::uint32_t base, int power) {
    std::vector<std::uint32_t> limbs;
    for (; number > 0; number /= LimbBase) {
        limbs.push_back(static_cast<std::uint32_t>(number % LimbBase));
    }
    // The largest power of either base that keeps a limb's product in 64
    // bits: 2^29 and 5^12.
    const int step = base == 2 ? 29 : 12;
    std::uint32_t stepFactor = 1;
    for (int i = 0; i < step; ++i) {
        stepFactor *= base;
    }
    for (; power >= step; power -= step) {
        multiply(limbs, stepFactor);
    }
    std::uint32_t rest = 1;
    for (; power > 0; --power) {
        rest *= base;
    }
    multiply(limbs, rest);
    std::string digits = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string limb = std::to_string(limbs[i]);
        digits.append(9 - limb.size(), '0').append(limb);
    }
    return digits;
}

// Every significant digit of a positive finite magnitude, exactly, and the
// decimal exponent of the first: the magnitude is mantissa * 2^twos, the
// mantissa whole, so for twos < 0 it is mantissa * 5^-twos / 10^-twos.
Rounded exactDigits(double magnitude) {
    int twos = 0;
    const double fraction = std::frexp(magnitude, &twos);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    twos -= 53;
    Rounded exact;
    if (twos >= 0) {
        exact.digits = digitsOf(mantissa, 2, twos);
        exact.exponent = static_cast<int>(exact.digits.size()) - 1;
    } else {
        exact.digits = digitsOf(mantissa, 5, -twos);
        exact.exponent = static_cast<int>(exact.digits.size()) - 1 + twos;
    }
    return exact;
}

Rounded roundToSignificantDigits(double magnitude) {
    Rounded exact = exactDigits(magnitude);
    std::string& digits = exact.digits;
    int& exponent = exact.exponent;
    // The digit after the kept ones decides, a zero where there is none.
    constexpr auto Kept = static_cast<std::size_t>(SignificantDigits);
    if (digits.size() <= Kept) {
        digits.resize(Kept + 1, '0');
    }

    // Half up on the exact value: the first dropped digit alone decides.
    const bool roundUp = digits[SignificantDigits] >= '5';
    digits.resize(SignificantDigits);
    if (roundUp) {
        int position = SignificantDigits - 1;
        while (position >= 0 && digits[static_cast<std::size_t>(position)] == '9') {
            digits[static_cast<std::size_t>(position)] = '0';
            --position;
        }
        if (position < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(position)];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    return exact;
}

std::string plainForm(const Rounded& value) {
    const int keptDigits = static_cast<int>(value.digits.size());
    if (value.exponent < 0) {
        // Below 1 there is nothing before the point, not even a 0.
        std::string text(1, '.');
        text.append(static_cast<std::size_t>(-value.exponent - 1), '0');
        return text.append(value.digits);
    }
    const int wholeDigits = value.exponent + 1;
    if (keptDigits <= wholeDigits) {
        return value.digits + std::string(static_cast<std::size_t>(wholeDigits - keptDigits), '0');
    }
    const auto split = static_cast<std::size_t>(wholeDigits);
    return value.digits.substr(0, split) + "." + value.digits.substr(split);
}

std::string exponentForm(const Rounded& value) {
    std::string text = value.digits.substr(0, 1);
    if (value.digits.size() > 1) {
        text.append(1, '.').append(value.digits, 1);
    }
    const int exponent = value.exponent < 0 ? -value.exponent : value.exponent;
    text += value.exponent < 0 ? "D-" : "D+";
    if (exponent < 10) {
        text += '0';
    }
    return text + std::to_string(exponent);
}

} // namespace

std::string numberText(std::int16_t value) {
    // Widened first, so that -32768 has a magnitude to print.
    const int wide = value;
    return withSignPlace(wide < 0, std::to_string(wide < 0 ? -wide : wide));
}

std::string numberText(double value) {
    // The game prints only finite scores, but a value read from a damaged
    // high-score file may be anything: NaN and the infinities get a short
    // text of their own in the same sign-digits-blank shape.
    if (std::isnan(value)) {
        return withSignPlace(false, "NaN");
    }
    if (std::isinf(value)) {
        return withSignPlace(value < 0, "Inf");
    }
    if (value == 0) {
        // Negative zero too: zero always has the blank sign place.
        return withSignPlace(false, "0");
    }

    const Rounded rounded = roundToSignificantDigits(std::fabs(value));
    const int keptDigits = static_cast<int>(rounded.digits.size());
    const int placesAfterPoint = keptDigits - 1 - rounded.exponent;
    const bool plain =
        rounded.exponent < SignificantDigits && placesAfterPoint <= SignificantDigits;
    return withSignPlace(value < 0, plain ? plainForm(rounded) : exponentForm(rounded));
}

} // namespace screen
