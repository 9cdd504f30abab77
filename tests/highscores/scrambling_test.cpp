/*
 * Checks the two halves of the scrambling apart from any file: a score must come back exactly at
 * its own list position, and a name must survive encryptName followed by decryptName. Hand-made
 * keys with known codes pin the cipher's arithmetic case by case. The round trips then run with
 * the build's own nameKey, so they hold for whatever key was set and name no expected bytes.
 */
#include "game/main_sequence.h"
#include "highscores/scrambling.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using highscores::decryptName;
using highscores::encryptName;
using highscores::nameKey;
using namespace std::string_literals;

game::CipherAlphabet builtAlphabet() {
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    return alphabet;
}

// Takes numbers rather than a literal, because a C string would end at the first code 0 and
// several cases need that code inside the text.
std::string codes(std::initializer_list<int> list) {
    std::string text;
    for (const int code : list) {
        text += static_cast<char>(code);
    }
    return text;
}

TEST(ScrambleScore, EveryGameScoreAtEveryPositionComesBackExactly) {
    for (std::int16_t position = 1; position <= game::HighScoreCount; ++position) {
        for (int score = 0; score <= 374; ++score) {
            const double scrambled = highscores::scrambleScore(score, position);
            // Compared without a tolerance: the inverse may leave no rounding residue on a whole
            // score.
            ASSERT_EQ(highscores::unscrambleScore(scrambled, position), score)
                << "score " << score << " at position " << position;
            // The file must not show the plain score.
            ASSERT_NE(scrambled, score) << "score " << score << " at position " << position;
        }
    }
}

TEST(ScrambleScore, AValueReadBackAtAnotherPositionIsAnotherScore) {
    const double scrambled = highscores::scrambleScore(215, 3);
    EXPECT_EQ(highscores::unscrambleScore(scrambled, 3), 215);
    EXPECT_NE(highscores::unscrambleScore(scrambled, 4), 215);
}

struct CipherCase {
    const char* what;
    std::string text;
    std::string key;
    std::string expected;
};

TEST(EncryptName, AddsTheKeyAndWrapsBy255) {
    const game::CipherAlphabet alphabet = builtAlphabet();
    // Sums up to 255 stand and larger ones lose 255: 200 + 56 = 256 gives 1, and 255 + 255 = 510
    // gives 255. Where code 0 follows 'A', the index 65 stays in use, so 65 + 1, 65 + 2 and 65 + 3
    // give B, C and D.
    const CipherCase cases[] = {
        {"plain sum", "AB", codes({1, 2}), "BD"},
        {"sum of exactly 255", codes({200}), codes({55}), codes({255})},
        {"sum of 256 wraps to code 1", codes({200}), codes({56}), codes({1})},
        {"sum of 510 wraps to code 255", codes({255}), codes({255}), codes({255})},
        {"the key repeats past its end", "aaaa", codes({1, 2, 3}), "bcdb"},
        {"empty text", "", "key", ""},
        {"a character without an index keeps the one before", codes({'A', 0, 0}), codes({1, 2, 3}),
         codes({'B', 'C', 'D'})},
        {"code 0 first counts as index 0", codes({0}), codes({7}), codes({7})},
    };
    for (const CipherCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encryptName(alphabet, c.text, c.key), c.expected);
    }
}

TEST(DecryptName, SubtractsTheKeyAndWrapsBy255) {
    const game::CipherAlphabet alphabet = builtAlphabet();
    // A difference of 0 or less gains 255: 1 - 56 = -55 becomes 200, and 107 - 107 = 0 becomes
    // 255. A leading code 0 under key code 255 gives 0 - 255 + 255 = 0, which is entry 0, so that
    // result is one character shorter than its text.
    const CipherCase cases[] = {
        {"plain difference", "BD", codes({1, 2}), "AB"},
        {"a character equal to its key character gives code 255", "kK", "kK", codes({255, 255})},
        {"code 1 wraps below", codes({1}), codes({56}), codes({200})},
        {"code 0 first counts as index 0", codes({0, 'z'}), codes({10, 1}), codes({245, 'y'})},
        {"code 0 later repeats the character before", codes({'c', 0}), codes({1, 2}),
         codes({'b', 'a'})},
        {"a difference wrapping to entry 0 appends nothing", codes({0, 'b'}), codes({255, 1}), "a"},
        {"empty text", "", "key", ""},
    };
    for (const CipherCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decryptName(alphabet, c.text, c.key), c.expected);
    }
}

TEST(NameCipher, EveryCharacterAtEveryKeyPositionRoundTripsWithTheBuildKey) {
    const game::CipherAlphabet alphabet = builtAlphabet();
    ASSERT_EQ(nameKey.size(), 12U);
    for (int code = 1; code <= 255; ++code) {
        // Twelve copies of one code meet each place of the twelve-character key once.
        const std::string text(12, static_cast<char>(code));
        const std::string enciphered = encryptName(alphabet, text, nameKey);
        ASSERT_EQ(enciphered.size(), 12U);
        EXPECT_EQ(enciphered.find('\0'), std::string::npos) << code;
        EXPECT_EQ(decryptName(alphabet, enciphered, nameKey), text) << code;
    }
    for (const std::string& name :
         {"Ei tulosta  "s, std::string(12, ' '), "P\x94ll\x94 \x8Er\x84"s}) {
        SCOPED_TRACE(name);
        const std::string enciphered = encryptName(alphabet, name, nameKey);
        EXPECT_NE(enciphered, name);
        EXPECT_EQ(decryptName(alphabet, enciphered, nameKey), name);
    }
}

TEST(NameCipher, TheKeyRestartsOnEveryCall) {
    const game::CipherAlphabet alphabet = builtAlphabet();
    const std::string whole = encryptName(alphabet, "abcdef", nameKey);
    EXPECT_EQ(encryptName(alphabet, "abc", nameKey), whole.substr(0, 3));
    // The same call again: a key position kept between calls would start this one further along
    // the key.
    EXPECT_EQ(encryptName(alphabet, "abc", nameKey), whole.substr(0, 3));
    // Equal names encipher equally wherever they stand.
    EXPECT_EQ(encryptName(alphabet, "Ei tulosta  ", nameKey),
              encryptName(alphabet, "Ei tulosta  ", nameKey));
}

} // namespace
