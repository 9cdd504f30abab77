// The expected final score of the game under the best play. A state at the
// start of a turn is the set of open categories and the upper total so far
// capped at 63 (beyond it the bonus is settled); its value is the expected
// sum of everything still to come, the bonus included, when every hold and
// every category from here on is the best one.
#pragma once

#include "strategy/dice_sets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace strategy {

// The fifteen categories in menu order: 0..5 the number rows (ones to
// sixes), then pair, two pairs, three and four of a kind, full house, small
// and large straight, Jatsi and chance.
constexpr int CategoryCount = 15;
constexpr int UpperCategoryCount = 6;
constexpr int ChanceCategory = 14;
constexpr int JatsiCategory = 13;

// Bit c set: category c is open.
using CategoryMask = std::uint16_t;
constexpr CategoryMask AllCategories = (1U << CategoryCount) - 1;
constexpr CategoryMask categoryBit(int category) {
    return static_cast<CategoryMask>(1U << category);
}

// The score sheet row of a category (game::ScoreRow numbering).
int categoryRow(int category);

// The upper totals a state tells apart: 0..62, and 63 for "bonus reached".
constexpr int UpperStates = 64;
constexpr int BonusReached = UpperStates - 1;

// What each throw scores in each category, as the game's own evaluation
// gives it, and the bonus rule with it.
struct CategoryPoints {
    std::array<std::array<std::uint8_t, ThrowCount>, CategoryCount> points{};
};
const CategoryPoints& categoryPoints();

// Entering throw t (or these points) in a category at this upper total: the
// points, the bonus that entering them brings, and the capped upper total
// that follows.
struct Entry {
    int points = 0;
    int bonus = 0;
    int upperAfter = 0;
};
Entry enter(int category, int throwIndex, int upper);
Entry enterPoints(int category, int points, int upper);

// Whether play can reach a state: the upper total must be one that the
// filled number rows can sum to.
bool isReachable(CategoryMask open, int upper);
// Bit u set: upper total u is reachable with these categories open.
std::uint64_t reachableUppers(CategoryMask open);

class ValueTable {
public:
    static constexpr std::size_t StateCount = std::size_t{1} << CategoryCount << 6;

    static constexpr std::size_t index(CategoryMask open, int upper) {
        return static_cast<std::size_t>(open) * UpperStates + static_cast<std::size_t>(upper);
    }

    // The value of the state; upper is capped at 63 here. NaN for a state
    // that was not computed (unreachable, or outside the categories asked).
    double value(CategoryMask open, int upper) const;

    // Computes every reachable state whose open categories all lie within
    // `within`, layer by layer of the number of open categories, each layer's
    // states shared among `threads` threads. The others are NaN.
    static ValueTable compute(unsigned threads, CategoryMask within = AllCategories);

    // The file: StateCount little-endian IEEE-754 doubles, state
    // (open, upper) at index(open, upper), NaN where unreachable; no header.
    // load gives nothing, with the reason in `error`, for a file that cannot
    // be read, is not FileSize bytes, or whose NaNs are not exactly the
    // unreachable states; save gives false, and why, when the file cannot
    // be written (and leaves any file at path as it was).
    static constexpr std::size_t FileSize = StateCount * sizeof(double);
    [[nodiscard]] static std::optional<ValueTable> load(const std::string& path,
                                                        std::string* error = nullptr);
    [[nodiscard]] bool save(const std::string& path, std::string* error = nullptr) const;

    // The compact form that the game ships and loads: the values of the
    // reachable states in whole steps of 1/CompactSteps of a point, in index
    // order, each coded against its neighbours already coded (strategy/
    // compact.cpp tells how), behind a header of five little-endian 32-bit
    // words: the magic "JOPA" (bytes 'J' 'O' 'P' 'A'), the format's version,
    // the number of values, and the FNV-1a hash of the coded bytes, then a
    // word of zero. A step keeps every value within 1/2048 of the double, so
    // any two choices' values are within 0.001 of their difference in the
    // full table. The whole form is at most CompactFileLimit bytes.
    static constexpr std::size_t ReachableStateCount = 1430528;
    static constexpr std::uint32_t CompactMagic = 0x41504F4AU;
    static constexpr std::uint32_t CompactVersion = 2;
    static constexpr std::size_t CompactHeaderSize = 20;
    static constexpr int CompactSteps = 1024;
    static constexpr std::size_t CompactFileLimit = 1000000;
    std::vector<std::uint8_t> compactBytes() const;
    // The expected final score of a new game under the best play, as the
    // build computes it; a float of it is within the tolerance.
    static constexpr double StartValue = 248.4399894;
    static constexpr double StartValueTolerance = 1e-3;
    // The table from the compact form, or nothing, with the reason in
    // `error`, for bytes too short for the header, of the wrong magic,
    // version or count, a reserved word that is not 0, more than
    // CompactFileLimit bytes, a hash that does not match, values coded
    // in no form the coder writes or that end before or after the bytes do,
    // a value that cannot be one (negative, more than the rest of the game
    // can score from its state, so not 0 where the game is over, or lower
    // than at upper total 0 with the same open categories, or more than the
    // bonus above it), or a start that is not StartValue. Never
    // throws for bad bytes. The table keeps each row's first value and the
    // others as 16-bit steps above it: 2.9 MB, where the doubles take 16 MiB.
    [[nodiscard]] static std::optional<ValueTable> fromBytes(std::span<const std::uint8_t> bytes,
                                                             std::string* error = nullptr);
    // Whether bytes have the compact form's header, length and hash, as
    // fromBytes checks them first: a cut, damaged or foreign file shows here
    // in about a millisecond; only its values take the whole decoding.
    [[nodiscard]] static bool compactHeaderSound(std::span<const std::uint8_t> bytes,
                                                 std::string* error = nullptr);
    // The compact file at path, read as fromBytes reads bytes: nothing, and
    // why, for a file that cannot be read or is no such table. Reads at most
    // one byte more than the table, so that no file (a device that never
    // ends, say) keeps it reading. Not in the browser's build.
    [[nodiscard]] static std::optional<ValueTable> loadCompact(const std::string& path,
                                                               std::string* error = nullptr);

    // Every state's value by index, for a table computed or loaded from the
    // full file; empty for one from the compact form (ask value()).
    std::span<const double> values() const { return values_; }

private:
    std::vector<double> values_;
    // The compact form's: by open categories, the index in offsets_ of the
    // row's first reachable state and that state's value in steps; by
    // reachable state in index order, its steps above the row's first.
    std::vector<std::uint32_t> rowFirst_;
    std::vector<std::int32_t> rowBase_;
    std::vector<std::uint16_t> offsets_;
};

// The compact form of a whole table of values by state index (NaN, or
// anything, where unreachable): what compactBytes() writes, for values of
// any table. Every reachable state must hold a finite value within a step
// of its neighbours' range.
std::vector<std::uint8_t> compactBytesOf(std::span<const double> values);

// Writes bytes to path + ".part" and returns that name: renamed to path, it
// puts the whole file there at once, so that no reader sees half a table.
// Nothing, and why in `error`, when the writing fails. Not in the browser's
// build.
[[nodiscard]] std::optional<std::string> writePartialFile(const std::string& path,
                                                          std::span<const std::uint8_t> bytes,
                                                          std::string* error = nullptr);

// The values within one turn from a state, under the best play from each
// point on: what each throw is worth as it falls, and what each keep is
// worth before the dice not kept are thrown. Index 0 is after the first
// throw, 1 after the second, 2 after the third; keeps 0 are the holds after
// the first throw, keeps 1 those after the second.
struct TurnValues {
    std::array<std::array<double, ThrowCount>, 3> afterThrow{};
    std::array<std::array<double, KeepCount>, 2> keep{};
    // Before the first throw: the state's own value.
    double start = 0;
};

// Fills `turn` for the state from the values of the states after it, which
// `table` must hold.
void analyseTurn(const ValueTable& table, CategoryMask open, int upper, TurnValues& turn);

} // namespace strategy
