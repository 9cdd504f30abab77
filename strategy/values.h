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
#include <functional>
#include <memory>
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

    // The compact form that the game ships and reads in place: the values of
    // the reachable states in whole steps of 1/CompactSteps of a point, in
    // CompactBlockCount blocks, CompactSplits for each set of open number
    // rows, each coded on its own (strategy/compact.cpp tells how): a block
    // is decoded only when a value in it is asked for. The header is five little-endian
    // 32-bit words: the magic "JOPA" (bytes 'J' 'O' 'P' 'A'), the format's
    // version, the number of values, the FNV-1a hash of the directory that
    // follows the header (the coder's frequencies and the blocks' index),
    // then a word of zero; each block's entry in the index holds the hash of
    // its own bytes. A step keeps every value within 1/2048 of the double, so
    // any two choices' values are within 0.001 of their difference in the
    // full table. The whole form is at most CompactFileLimit bytes.
    static constexpr std::size_t ReachableStateCount = 1430528;
    static constexpr std::uint32_t CompactMagic = 0x41504F4AU;
    static constexpr std::uint32_t CompactVersion = 3;
    static constexpr std::size_t CompactHeaderSize = 20;
    static constexpr std::size_t CompactSplits = 4;
    static constexpr std::size_t CompactBlockCount = CompactSplits * 64;
    static constexpr int CompactSteps = 1024;
    static constexpr std::size_t CompactFileLimit = 1000000;
    // The blocks a compact table keeps decoded at once, the least recently
    // used one given up for the next: more than a turn's analysis reads
    // (its own state's block, and at most eight others: those of the states
    // after each open number row, the Jatsi or chance is filled).
    static constexpr std::size_t CompactCacheBlocks = 16;
    std::vector<std::uint8_t> compactBytes() const;
    // The expected final score of a new game under the best play, as the
    // build computes it; a float of it is within the tolerance.
    static constexpr double StartValue = 248.4399894;
    static constexpr double StartValueTolerance = 1e-3;
    // The table read in place from the compact form, which `keep` keeps
    // alive (a mapped file, say) for as long as the table or a copy of it
    // lives; or nothing, with the reason in `error`, for bytes too short for
    // the header, of the wrong magic, version or count, a reserved word that
    // is not 0, more than CompactFileLimit bytes, a directory whose hash
    // does not match, frequencies in no form the coder writes, an index
    // whose blocks do not lie one after another from the directory's end to
    // the last byte (a block outside the bytes, blocks overlapping, bytes
    // that no block holds), or a start that is not StartValue (its block is
    // decoded and checked here). Never throws for bad bytes. Quick: only the
    // header, the directory and the start's small block are read. The table
    // keeps up to cacheBlocks blocks decoded (all CompactBlockCount of them,
    // 2.9 MB, for a reader that reads every state again and again).
    [[nodiscard]] static std::optional<ValueTable>
    inPlace(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> keep,
            std::string* error = nullptr, std::size_t cacheBlocks = CompactCacheBlocks);
    // The same over bytes that are not in memory (a file, say): `read` copies
    // into.size() bytes from `offset` into `into`, false when they cannot be
    // read, and the table keeps it for as long as the table or a copy of it
    // lives. The header and directory are read once here; each block is
    // read when it is decoded, so no more of the bytes than one block is in
    // memory at a time. A block that cannot be read is refused as a damaged
    // one is.
    using ByteReader = std::function<bool(std::size_t offset, std::span<std::uint8_t> into)>;
    [[nodiscard]] static std::optional<ValueTable>
    readThrough(std::size_t size, ByteReader read, std::string* error = nullptr,
                std::size_t cacheBlocks = CompactCacheBlocks);
    // The same over a copy of the bytes, which the table keeps.
    [[nodiscard]] static std::optional<ValueTable>
    fromBytes(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
              std::size_t cacheBlocks = CompactCacheBlocks);
    // The compact file at path, read into memory and taken as fromBytes
    // takes bytes: nothing, and why, for a file that cannot be read or is no
    // such table. Reads at most one byte more than the table, so that no
    // file (a device that never ends, say) keeps it reading. Not in the
    // browser's build.
    [[nodiscard]] static std::optional<ValueTable> loadCompact(const std::string& path,
                                                               std::string* error = nullptr);

    // A compact table's blocks are checked as they are decoded: a block
    // whose hash does not match, whose values are coded in no form the
    // coder writes or end before or after its bytes do, or that holds a
    // value that cannot be one (negative, more than the rest of the game can
    // score from its state, so not 0 where the game is over, or lower than
    // at upper total 0 with the same open categories, or more than the bonus
    // above it) is refused: its values are NaN from then on, and refusal()
    // says why in one line. (Checking every block up front would take the
    // whole decoding, which is what reading in place spares.)
    //
    // Whether every block that a turn from a state with these open
    // categories reads (its own, and those of the states after each open
    // category) is decoded and sound; false once any block of the table was
    // refused.
    [[nodiscard]] bool holdsTurn(CategoryMask open) const;
    // Every block decoded and checked in turn, as a read of it would: false,
    // and the refusal, for the first refused. For readers of whole records
    // and for the tools; the game checks a block only when it reads it.
    [[nodiscard]] bool checkEveryBlock(std::string* error = nullptr) const;
    // Empty while no block was refused; else the reason, "the value table
    // ...", in one line.
    std::string refusal() const;

    // Every state's value by index, for a table computed or loaded from the
    // full file; empty for one from the compact form (ask value()).
    std::span<const double> values() const { return values_; }

private:
    std::vector<double> values_;
    // The compact form's bytes and the blocks decoded from them. Its cache
    // changes as values are asked for: a compact table, and its copies,
    // which share it, are asked from one thread at a time.
    class Compact;
    std::shared_ptr<Compact> compact_;
    double compactValue(CategoryMask open, int upper) const;
    // A compact table from its header and directory (head, the first bytes
    // of a form size bytes long, as many of them as the directory needs),
    // into compact, whose bytes or reader give its blocks.
    static std::optional<ValueTable> opened(std::span<const std::uint8_t> head, std::size_t size,
                                            std::shared_ptr<Compact> compact, std::string* error);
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
