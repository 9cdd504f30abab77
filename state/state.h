// The game's tables: everything the steps of a game share, as plain data.
// One GameState lives for the whole run and starts zeroed.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

namespace game {

// An array indexed from 1, the way the game counts dice, rows and images.
template <typename T, std::size_t N>
struct OneBased {
    std::array<T, N> items{};

    constexpr T& operator[](int index) {
        assert(index >= 1 && static_cast<std::size_t>(index) <= N);
        return items[static_cast<std::size_t>(index - 1)];
    }
    constexpr const T& operator[](int index) const {
        assert(index >= 1 && static_cast<std::size_t>(index) <= N);
        return items[static_cast<std::size_t>(index - 1)];
    }
    static constexpr std::size_t size() { return N; }
    friend bool operator==(const OneBased&, const OneBased&) = default;
};

constexpr int DiceCount = 5;
constexpr int DieFaces = 6;
constexpr int TurnCount = 15;

// The eighteen rows of the score sheet, top to bottom.
struct ScoreRow {
    static constexpr int Ones = 1;
    static constexpr int Sixes = 6;
    static constexpr int UpperTotal = 7;
    static constexpr int Bonus = 8;
    static constexpr int Pair = 9;
    static constexpr int TwoPairs = 10;
    static constexpr int ThreeOfAKind = 11;
    static constexpr int FourOfAKind = 12;
    static constexpr int FullHouse = 13;
    static constexpr int SmallStraight = 14;
    static constexpr int LargeStraight = 15;
    static constexpr int FiveOfAKind = 16;
    static constexpr int Chance = 17;
    static constexpr int GrandTotal = 18;
    static constexpr int Count = 18;
};

// A captured screen rectangle: word 0 its width, word 1 its height, then the
// colour indices of its pixels row by row, four 4-bit indices to a word with
// the leftmost pixel in the lowest bits.
struct ImageBuffer {
    static constexpr std::size_t Words = 145;
    std::array<std::int16_t, Words> words{};
};

enum class FailurePolicy { Fatal, SkipFailedStep };

// Entry i (1..255) is the one-character string of code i; entry 0 stays empty.
using CipherAlphabet = std::array<std::string, 256>;

constexpr int HighScoreCount = 10;
constexpr std::size_t HighScoreNameLength = 12;

// A fixed-width name: exactly twelve code page 437 bytes, blank-padded, with
// any trailing blanks part of the name.
using NameField = std::array<char, HighScoreNameLength>;

struct HighScoreEntry {
    NameField name{};
    double score = 0;

    friend bool operator==(const HighScoreEntry&, const HighScoreEntry&) = default;
};

// Position 1 is the best. Used only by the phase that ends a whole game.
using HighScoreTable = OneBased<HighScoreEntry, HighScoreCount>;

struct GameState {
    OneBased<std::int16_t, DiceCount> dice;
    OneBased<std::int16_t, DiceCount> held;
    OneBased<std::int16_t, ScoreRow::Count> rowUsed;
    OneBased<std::int16_t, ScoreRow::Count> rowScore;
    CipherAlphabet cipherAlphabet;
    OneBased<ImageBuffer, DieFaces> dieImages;
    ImageBuffer holdMarkImage;
    std::int16_t turnNumber = 0;
    HighScoreTable highScoreTable;
    std::uint64_t randomState = 0;
    FailurePolicy failurePolicy = FailurePolicy::Fatal;
};

} // namespace game
