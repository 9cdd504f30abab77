#include "screen/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace screen {

namespace {

constexpr int SignificantDigits = 15;
// Room for the exact decimal expansion of any double: the longest has 767
// significant digits, so the scientific form below never rounds. The C
// library's printf gives every digit exactly (glibc's and musl's alike), as
// std::to_chars would; to_chars brings tables that would double the size of
// the browser's module.
constexpr int ExactPrecision = 800;

std::string withSignPlace(bool negative, std::string digits) {
    return (negative ? "-" : " ") + digits + " ";
}

// The magnitude rounded half up to 15 significant digits, trailing zeros
// dropped: the kept digits and the decimal exponent of the first one.
struct Rounded {
    std::string digits;
    int exponent = 0;
};

Rounded roundToSignificantDigits(double magnitude) {
    std::array<char, ExactPrecision + 32> buffer{};
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%.*e", ExactPrecision, magnitude);
    const std::string_view exact(
        buffer.data(),
        static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(buffer.size()) - 1)));
    // exact is "d.ddd...de±x" and holds every digit of the binary value; the
    // point is whatever the locale makes it, so only the digits are taken.
    const std::size_t exponentMark = exact.find('e');
    std::string digits;
    for (const char c : exact.substr(0, exponentMark)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    int exponent = std::stoi(std::string(exact.substr(exponentMark + 1)));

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
    return {digits, exponent};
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
