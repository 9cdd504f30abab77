#include "highscores/scrambling.h"

#include "highscores/record_settings.h"

#include <cstddef>

namespace highscores {

namespace {

using settings::ScoreA;
using settings::ScoreB;
using settings::ScoreC;
using settings::ScoreD;
using settings::ScoreE;
using settings::ScoreF;

// The inverse transform's own constants.
constexpr double ScoreASquared = ScoreA * ScoreA;
constexpr double ScoreFTimesA = ScoreF * ScoreA;
constexpr double ScoreBOverA = ScoreB / ScoreA;

constexpr int AlphabetSize = 255;

// A double that remembers whether every operation that produced it was exact,
// so the compiler can prove the coefficients lose nothing at any step. The
// rounding error of a sum comes from Knuth's two-sum, that of a product from
// Dekker's product with Veltkamp's split; both are exact in binary64.
struct Checked {
    double value = 0;
    bool exact = true;
};

constexpr double productError(double x, double y) {
    constexpr double Splitter = 134217729.0; // 2^27 + 1
    const double xScaled = Splitter * x;
    const double xHigh = xScaled - (xScaled - x);
    const double xLow = x - xHigh;
    const double yScaled = Splitter * y;
    const double yHigh = yScaled - (yScaled - y);
    const double yLow = y - yHigh;
    const double product = x * y;
    return ((xHigh * yHigh - product) + xHigh * yLow + xLow * yHigh) + xLow * yLow;
}

constexpr Checked operator+(Checked x, Checked y) {
    const double sum = x.value + y.value;
    const double yPart = sum - x.value;
    const double error = (x.value - (sum - yPart)) + (y.value - yPart);
    return {sum, x.exact && y.exact && error == 0};
}
constexpr Checked operator-(Checked x, Checked y) {
    return x + Checked{-y.value, y.exact};
}
constexpr Checked operator*(Checked x, Checked y) {
    return {x.value * y.value, x.exact && y.exact && productError(x.value, y.value) == 0};
}
constexpr Checked operator/(Checked x, Checked y) {
    const double quotient = x.value / y.value;
    // Exact when the quotient times the divisor gives the dividend back exactly.
    const bool exact = productError(quotient, y.value) == 0 && quotient * y.value == x.value;
    return {quotient, x.exact && y.exact && exact};
}

// Both transforms, written once for plain doubles (the game) and for Checked
// numbers (the proof below).
template <typename Number>
constexpr Number scramble(Number score, Number position) {
    const Number a{ScoreA};
    return ((((score * a + Number{ScoreB} - Number{ScoreC}) * position - Number{ScoreD}) *
                 Number{ScoreE} +
             Number{ScoreD}) /
                a -
            Number{ScoreF}) /
           a;
}

template <typename Number>
constexpr Number unscramble(Number value, Number position) {
    return (((value * Number{ScoreASquared} + Number{ScoreFTimesA} - Number{ScoreD}) /
                 Number{ScoreE} +
             Number{ScoreD}) /
                position +
            Number{ScoreC}) /
               Number{ScoreA} -
           Number{ScoreBOverA};
}

constexpr bool derivedConstantsAreExact() {
    return (Checked{ScoreA} * Checked{ScoreA}).exact && (Checked{ScoreF} * Checked{ScoreA}).exact &&
           (Checked{ScoreB} / Checked{ScoreA}).exact;
}

// Every score the game can produce, at every place in the list, must pass
// both transforms without a rounding at any step and come back exactly, or
// the shown scores would drift with every save.
constexpr bool everyScoreRoundTripsExactly() {
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        for (int score = 0; score <= 374; ++score) {
            const Checked at{static_cast<double>(position)};
            const Checked scrambled = scramble(Checked{static_cast<double>(score)}, at);
            const Checked back = unscramble(scrambled, at);
            if (!scrambled.exact || !back.exact || back.value != score) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool keyHasNoCodeZero() {
    for (const char character : settings::NameKey) {
        if (character == '\0') {
            return false;
        }
    }
    return true;
}

static_assert(ScoreA != 0 && ScoreE != 0, "JATSI_SCORE_A and JATSI_SCORE_E must not be 0");
static_assert(derivedConstantsAreExact(),
              "a*a, f*a and b/a must be exact in double precision for these coefficients");
static_assert(everyScoreRoundTripsExactly(),
              "the score coefficients must take every score 0..374 at positions 1..10 through "
              "both transforms without rounding");
static_assert(settings::NameKey.size() == game::HighScoreNameLength && keyHasNoCodeZero(),
              "the name key must be 12 characters without code 0");

// Each character's alphabet index, found by comparing it with entries 1 to
// 255; 0 for a character no entry holds.
std::array<int, 256> indicesOf(const CipherAlphabet& alphabet) {
    std::array<int, 256> indices{};
    for (int index = 1; index <= AlphabetSize; ++index) {
        const std::string& entry = alphabet[static_cast<std::size_t>(index)];
        if (entry.size() == 1) {
            indices[static_cast<unsigned char>(entry[0])] = index;
        }
    }
    return indices;
}

// The frame both directions share: the text's and the key's indices, p and
// q, for each character in turn, the key position restarting at 1. A
// character without an index leaves p at the previous character's index.
template <typename ChooseEntry>
std::string transformName(const CipherAlphabet& alphabet, std::string_view text,
                          std::string_view key, ChooseEntry chooseEntry) {
    const std::array<int, 256> indices = indicesOf(alphabet);
    std::string output;
    output.reserve(text.size());
    std::size_t keyPosition = 0;
    int p = 0;
    int q = 0;
    for (const char character : text) {
        if (const int index = indices[static_cast<unsigned char>(character)]; index != 0) {
            p = index;
        }
        if (!key.empty()) {
            if (const int index = indices[static_cast<unsigned char>(key[keyPosition])];
                index != 0) {
                q = index;
            }
            keyPosition = keyPosition + 1 < key.size() ? keyPosition + 1 : 0;
        }
        output += alphabet[static_cast<std::size_t>(chooseEntry(p, q))];
    }
    return output;
}

} // namespace

const std::string_view nameKey = settings::NameKey;

std::string encryptName(const CipherAlphabet& alphabet, std::string_view text,
                        std::string_view key) {
    return transformName(alphabet, text, key, [](int p, int q) {
        return p + q <= AlphabetSize ? p + q : p + q - AlphabetSize;
    });
}

std::string decryptName(const CipherAlphabet& alphabet, std::string_view text,
                        std::string_view key) {
    return transformName(alphabet, text, key,
                         [](int p, int q) { return p - q >= 1 ? p - q : p - q + AlphabetSize; });
}

double scrambleScore(double score, std::int16_t position) {
    return scramble<double>(score, position);
}

double unscrambleScore(double value, std::int16_t position) {
    return unscramble<double>(value, position);
}

} // namespace highscores
