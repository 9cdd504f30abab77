// The compact value table: the form the game ships and reads in place.
//
// The values are whole steps of 1/1024 of a point, in 256 blocks: four for
// each set of open number rows, one for each set of open categories among
// the Jatsi and chance, each holding 128 rows (one for each set of the other
// open categories), each row the values at its reachable upper totals (the
// same totals in every row of a block). In a block, rows are coded in order,
// and each value against a prediction from values already coded: the value
// one reachable upper total below in the same row, moved by how far the same
// step moved in the rows without the row's first one or two open categories
// outside the number rows, as far as those rows lie in the same block (they
// differ from this one by about a constant, so their steps foretell this
// one's). A block is small enough that a turn's analysis, which reads up to
// nine, decodes them in well under a millisecond. What the prediction misses is coded in one of 18
// contexts, chosen by the size of the foretold step: its size class and sign with a static rANS
// coder, whose frequencies the file holds once for all blocks, and its lower bits as they are. Each
// block has its own coder's state and raw bits, so that any one can be decoded alone, when a value
// in it is asked for.
//
// After the header: the directory, that is the frequencies (18 contexts of
// 49 little-endian 16-bit words), then the index, four 32-bit words for
// each block: where its bytes begin in the file, the length of its coded
// symbols and of its raw bits, and the FNV-1a hash of both; then the blocks,
// one after another, each its symbols then its raw bits.
#include "rules/categories.h"
#include "strategy/decimals.h"
#include "strategy/failure.h"
#include "strategy/values.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace strategy {

namespace {

constexpr std::uint32_t FnvOffset = 2166136261U;
constexpr std::uint32_t FnvPrime = 16777619U;

std::uint32_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = FnvOffset;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * FnvPrime;
    }
    return hash;
}

void putWord(std::uint8_t* at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

std::uint32_t getWord(const std::uint8_t* at) {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        word |= std::uint32_t{at[i]} << (8 * i);
    }
    return word;
}

bool refuse(std::string* error, const std::string& reason) {
    if (error != nullptr) {
        *error = "the value table " + reason;
    }
    return false;
}

// The most a category scores with any throw.
std::array<int, CategoryCount> bestPoints() {
    std::array<int, CategoryCount> best{};
    for (std::size_t c = 0; c < CategoryCount; ++c) {
        const auto& points = categoryPoints().points[c];
        best[c] = *std::max_element(points.begin(), points.end());
    }
    return best;
}

// The most the rest of a game can score from a state: every open category
// at its best, and the bonus if the best of the open number rows still
// reaches it. No expected rest is larger.
class LargestRest {
public:
    // For the states of one set of open categories, in steps.
    explicit LargestRest(CategoryMask open) {
        static const std::array<int, CategoryCount> best = bestPoints();
        for (int c = 0; c < CategoryCount; ++c) {
            if ((open & categoryBit(c)) != 0) {
                rest_ += best[static_cast<std::size_t>(c)];
                upperRest_ += c < UpperCategoryCount ? best[static_cast<std::size_t>(c)] : 0;
            }
        }
    }

    std::int64_t at(int upper) const {
        const bool bonusToCome =
            upper < scoring::BonusThreshold && upper + upperRest_ >= scoring::BonusThreshold;
        return std::int64_t{rest_ + (bonusToCome ? scoring::BonusValue : 0)} *
               ValueTable::CompactSteps;
    }

private:
    int rest_ = 0;
    int upperRest_ = 0;
};

// A residual r is a symbol of its context's alphabet: 0 for r = 0, then its
// magnitude's number of bits n (1..MaxClass), for r > 0 and again for r < 0;
// the n - 1 bits below the top one go, as they are, to a stream of their
// own. The symbols are coded with a static rANS coder, each context with
// frequencies counted by the writer and stored in the file.
constexpr int MaxClass = 24;
constexpr std::size_t SymbolCount = 1 + 2 * MaxClass;

// One context per size class of the foretold step, and one for the first
// value of each row.
constexpr std::size_t StepContexts = 17;
constexpr std::size_t FirstContext = StepContexts;
constexpr std::size_t ContextCount = StepContexts + 1;

constexpr int ScaleBits = 12;
constexpr std::uint32_t Scale = 1U << ScaleBits;
// The coder's state stays within [StateLow, 2^32), moved 16 bits at a time.
constexpr std::uint32_t StateLow = 1U << 16;

using Frequencies = std::array<std::array<std::uint16_t, SymbolCount>, ContextCount>;
constexpr std::size_t FrequencyBytes = ContextCount * SymbolCount * 2;

std::size_t contextOf(std::int64_t step) {
    const auto size = static_cast<std::size_t>(
        std::bit_width(static_cast<std::uint64_t>(step < 0 ? -step : step)));
    return std::min(size, StepContexts - 1);
}

struct Symbol {
    std::uint8_t context = 0;
    std::uint8_t symbol = 0;
};

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(std::uint64_t bits, int count) {
        buffer_ |= bits << count_;
        count_ += count;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(buffer_));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }

    void finish() {
        if (count_ > 0) {
            out_.push_back(static_cast<std::uint8_t>(buffer_));
        }
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
};

// Reads past the end as zeros, and says so.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}

    std::uint64_t get(int count) {
        if (count_ < count) {
            // Up to 56 bits at a time; what lies past the end reads as 0.
            while (count_ <= 56) {
                const std::uint64_t byte = loaded_ < in_.size() ? in_[loaded_] : 0;
                ++loaded_;
                buffer_ |= byte << count_;
                count_ += 8;
            }
        }
        const std::uint64_t bits = buffer_ & ((std::uint64_t{1} << count) - 1);
        buffer_ >>= count;
        count_ -= count;
        taken_ += static_cast<std::size_t>(count);
        return bits;
    }

    bool ranPast() const { return taken_ > in_.size() * 8; }
    bool leftOver() const { return (taken_ + 7) / 8 < in_.size(); }

private:
    std::span<const std::uint8_t> in_;
    std::size_t loaded_ = 0;
    std::size_t taken_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
};

// Each context's counts scaled to a sum of Scale, every symbol seen keeping
// at least 1; a context never used keeps all 0.
Frequencies scaled(const std::array<std::array<std::uint64_t, SymbolCount>, ContextCount>& counts) {
    Frequencies frequencies{};
    for (std::size_t c = 0; c < ContextCount; ++c) {
        std::uint64_t total = 0;
        for (const std::uint64_t count : counts[c]) {
            total += count;
        }
        if (total == 0) {
            continue;
        }
        std::uint32_t sum = 0;
        std::size_t largest = 0;
        for (std::size_t s = 0; s < SymbolCount; ++s) {
            if (counts[c][s] == 0) {
                continue;
            }
            const auto share = static_cast<std::uint16_t>(
                std::max<std::uint64_t>(1, counts[c][s] * Scale / total));
            frequencies[c][s] = share;
            sum += share;
            if (counts[c][s] > counts[c][largest]) {
                largest = s;
            }
        }
        frequencies[c][largest] = static_cast<std::uint16_t>(frequencies[c][largest] + Scale - sum);
    }
    return frequencies;
}

void putHalf(std::vector<std::uint8_t>& out, std::uint32_t half) {
    out.push_back(static_cast<std::uint8_t>(half));
    out.push_back(static_cast<std::uint8_t>(half >> 8));
}

// The symbols coded, to be read from the first: the final state, then the
// 16-bit words in the order the reader takes them.
std::vector<std::uint8_t> ransCoded(const std::vector<Symbol>& symbols,
                                    const Frequencies& frequencies) {
    Frequencies starts{};
    for (std::size_t c = 0; c < ContextCount; ++c) {
        std::uint32_t start = 0;
        for (std::size_t s = 0; s < SymbolCount; ++s) {
            starts[c][s] = static_cast<std::uint16_t>(start);
            start += frequencies[c][s];
        }
    }
    std::vector<std::uint16_t> words;
    std::uint32_t state = StateLow;
    for (auto at = symbols.rbegin(); at != symbols.rend(); ++at) {
        const std::uint32_t frequency = frequencies[at->context][at->symbol];
        const std::uint32_t start = starts[at->context][at->symbol];
        const std::uint64_t limit = (std::uint64_t{StateLow >> ScaleBits} << 16) * frequency;
        while (state >= limit) {
            words.push_back(static_cast<std::uint16_t>(state));
            state >>= 16;
        }
        state = ((state / frequency) << ScaleBits) + state % frequency + start;
    }
    std::vector<std::uint8_t> out;
    putHalf(out, state & 0xFFFFU);
    putHalf(out, state >> 16);
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        putHalf(out, *word);
    }
    return out;
}

// What the reader of the symbols needs of the frequencies, built once for
// all blocks.
class RansTables {
public:
    // False for frequencies that do not sum to Scale in a context that has
    // any.
    bool take(std::span<const std::uint8_t> frequencyBytes) {
        for (std::size_t c = 0; c < ContextCount; ++c) {
            std::uint32_t start = 0;
            for (std::size_t s = 0; s < SymbolCount; ++s) {
                const std::size_t at = (c * SymbolCount + s) * 2;
                const auto frequency =
                    static_cast<std::uint32_t>(frequencyBytes[at] | frequencyBytes[at + 1] << 8);
                if (start + frequency > Scale) {
                    return false;
                }
                frequency_[c][s] = static_cast<std::uint16_t>(frequency);
                start_[c][s] = static_cast<std::uint16_t>(start);
                // The buckets whose first slot falls in this symbol's range.
                for (std::uint32_t b = (start + BucketSlots - 1) / BucketSlots;
                     b * BucketSlots < start + frequency; ++b) {
                    bucket_[c][b] = static_cast<std::uint8_t>(s);
                }
                start += frequency;
            }
            if (start != 0 && start != Scale) {
                return false;
            }
            usable_[c] = start == Scale;
        }
        return true;
    }

    // The symbol of a slot of a usable context: the one its bucket begins
    // with, or one of the next few.
    std::uint8_t symbolAt(std::size_t context, std::uint32_t slot) const {
        std::size_t s = bucket_[context][slot / BucketSlots];
        while (s + 1 < SymbolCount && start_[context][s + 1] <= slot) {
            ++s;
        }
        return static_cast<std::uint8_t>(s);
    }

private:
    friend class RansReader;
    // The slots are looked up in buckets of 16: 4.5 kB for all contexts in
    // place of a byte for each of their 72 k slots, and a symbol is found
    // after a step or two from its bucket's first.
    static constexpr std::uint32_t BucketSlots = 16;
    Frequencies frequency_{};
    Frequencies start_{};
    std::array<bool, ContextCount> usable_{};
    std::array<std::array<std::uint8_t, Scale / BucketSlots>, ContextCount> bucket_{};
};

// The reader of one block's symbols: nothing for a symbol of a context the
// writer never used, or once the words ran out.
class RansReader {
public:
    RansReader(const RansTables& tables, std::span<const std::uint8_t> words)
        : tables_(tables), words_(words) {
        state_ = half() | half() << 16;
    }

    std::optional<std::size_t> symbol(std::size_t context) {
        if (!tables_.usable_[context]) {
            return std::nullopt;
        }
        const std::uint32_t slot = state_ & (Scale - 1);
        const std::uint8_t s = tables_.symbolAt(context, slot);
        state_ = tables_.frequency_[context][s] * (state_ >> ScaleBits) + slot -
                 tables_.start_[context][s];
        if (state_ < StateLow) {
            state_ = state_ << 16 | half();
        }
        return s;
    }

    bool ranPast() const { return at_ > words_.size(); }
    // Every word read and the state back where the writer began.
    bool endedWhole() const { return at_ == words_.size() && state_ == StateLow; }

private:
    std::uint32_t half() {
        std::uint32_t value = 0;
        if (at_ + 1 < words_.size()) {
            value = static_cast<std::uint32_t>(words_[at_] | words_[at_ + 1] << 8);
        }
        at_ += 2;
        return value;
    }

    const RansTables& tables_;
    std::span<const std::uint8_t> words_;
    std::size_t at_ = 0;
    std::uint32_t state_ = 0;
};

Symbol symbolOf(std::size_t context, std::int64_t residual, BitWriter& raw) {
    if (residual == 0) {
        return {static_cast<std::uint8_t>(context), 0};
    }
    const auto magnitude = static_cast<std::uint64_t>(residual < 0 ? -residual : residual);
    const auto size = static_cast<int>(std::bit_width(magnitude));
    JATSI_EXPECTS(size <= MaxClass, "a value too far from its prediction to code");
    raw.put(magnitude & ((std::uint64_t{1} << (size - 1)) - 1), size - 1);
    return {static_cast<std::uint8_t>(context),
            static_cast<std::uint8_t>(size + (residual < 0 ? MaxClass : 0))};
}

std::optional<std::int64_t> residualOf(std::size_t symbol, BitReader& raw) {
    if (symbol == 0) {
        return 0;
    }
    const bool negative = symbol > MaxClass;
    const int size = static_cast<int>(negative ? symbol - MaxClass : symbol);
    const auto magnitude =
        static_cast<std::int64_t>(std::uint64_t{1} << (size - 1) | raw.get(size - 1));
    return negative ? -magnitude : magnitude;
}

// The rows a row's values are foretold from: those without its first one
// or two open categories outside the number rows, each with the sign it
// counts with (the corners of a square, or a row's one neighbour).
struct References {
    std::array<CategoryMask, 3> rows{};
    std::array<int, 3> signs{};
    std::size_t count = 0;
};

References referencesOf(CategoryMask open) {
    References references;
    const unsigned lower = static_cast<unsigned>(open) >> UpperCategoryCount;
    if (lower == 0) {
        return references;
    }
    const auto first = static_cast<CategoryMask>((lower & -lower) << UpperCategoryCount);
    const unsigned rest = lower & (lower - 1);
    if (rest == 0) {
        references.rows[0] = static_cast<CategoryMask>(open & ~first);
        references.signs[0] = 1;
        references.count = 1;
        return references;
    }
    const auto second = static_cast<CategoryMask>((rest & -rest) << UpperCategoryCount);
    references.rows = {static_cast<CategoryMask>(open & ~first),
                       static_cast<CategoryMask>(open & ~second),
                       static_cast<CategoryMask>(open & ~first & ~second)};
    references.signs = {1, 1, -1};
    references.count = 3;
    return references;
}

// The blocks: for each set of open number rows u, ValueTable::CompactSplits
// blocks, one for each set of the top SplitBits open categories outside the
// number rows (the Jatsi and chance); block u * CompactSplits + s holds the
// rows of u whose other open categories r have those top bits s, in the
// order of r.
constexpr std::size_t BlockCount = ValueTable::CompactBlockCount;
constexpr std::size_t Splits = ValueTable::CompactSplits;
constexpr int RowBits = CategoryCount - UpperCategoryCount;
constexpr int SplitBits = std::countr_zero(Splits);
constexpr std::size_t RowsPerBlock = std::size_t{1} << (RowBits - SplitBits);
static_assert(BlockCount == Splits << UpperCategoryCount);
constexpr std::size_t IndexEntryBytes = 16;
constexpr std::size_t DirectoryBytes = FrequencyBytes + BlockCount * IndexEntryBytes;
constexpr std::size_t BlocksBegin = ValueTable::CompactHeaderSize + DirectoryBytes;

constexpr CategoryMask maskOf(std::size_t block, std::size_t row) {
    const std::size_t lower = (block % Splits) * RowsPerBlock + row;
    return static_cast<CategoryMask>(lower << UpperCategoryCount | block / Splits);
}

constexpr std::size_t blockOf(CategoryMask open) {
    const std::size_t lower = static_cast<std::size_t>(open) >> UpperCategoryCount;
    return (open & ((1U << UpperCategoryCount) - 1)) * Splits + lower / RowsPerBlock;
}

constexpr std::size_t rowOf(CategoryMask open) {
    return (static_cast<std::size_t>(open) >> UpperCategoryCount) % RowsPerBlock;
}

// The rows that foretell a row, as far as they lie in its block: where the
// second (and so the pair) lies outside, the first alone; where the first
// does too, none.
References referencesWithin(CategoryMask open) {
    References references = referencesOf(open);
    const std::size_t block = blockOf(open);
    if (references.count == 3 && blockOf(references.rows[1]) != block) {
        references.count = 1;
    }
    if (references.count >= 1 && blockOf(references.rows[0]) != block) {
        references.count = 0;
    }
    return references;
}

// A block's entry in the index.
struct BlockEntry {
    std::uint32_t offset = 0;
    std::uint32_t coded = 0;
    std::uint32_t raw = 0;
    std::uint32_t hash = 0;
};

// Walks the reachable states of a row in order with what each is foretold
// from; `steps` holds the values in steps so far, by state index.
template <typename Visit>
void walkRow(std::span<const std::int64_t> steps, CategoryMask mask, Visit visit) {
    const References references = referencesWithin(mask);
    int previous = -1;
    for (std::uint64_t left = reachableUppers(mask); left != 0; left &= left - 1) {
        const int upper = std::countr_zero(left);
        std::int64_t prediction = 0;
        std::int64_t step = 0;
        for (std::size_t r = 0; r < references.count; ++r) {
            const std::size_t row = ValueTable::index(references.rows[r], 0);
            const std::int64_t sign = references.signs[r];
            if (previous < 0) {
                prediction += sign * steps[row + static_cast<std::size_t>(upper)];
            } else {
                step += sign * (steps[row + static_cast<std::size_t>(upper)] -
                                steps[row + static_cast<std::size_t>(previous)]);
            }
        }
        std::size_t context = FirstContext;
        if (previous >= 0) {
            prediction = steps[ValueTable::index(mask, previous)] + step;
            context = contextOf(step);
        }
        visit(ValueTable::index(mask, upper), prediction, context);
        previous = upper;
    }
}

// A block as decoded: each row's first value in steps, and each value as
// steps above its row's first, row by row. A row and the rows it is
// foretold from have the same reachable upper totals, so the k-th of one
// stands by the k-th of the others.
struct DecodedBlock {
    int block = -1;
    std::uint64_t used = 0;
    std::uint64_t uppers = 0;
    std::size_t width = 0;
    std::array<std::int32_t, RowsPerBlock> rowBase{};
    std::vector<std::uint16_t> offsets;

    std::int64_t steps(std::size_t row, int upper) const {
        const std::uint64_t below = uppers & ((std::uint64_t{1} << upper) - 1);
        return rowBase[row] +
               std::int64_t{offsets[row * width + static_cast<std::size_t>(std::popcount(below))]};
    }
};

// Decodes and checks block `block`, whole its bytes, into `into`: false, with why,
// for a block that is not one the coder wrote or that holds an impossible
// value.
bool decodeBlock(std::span<const std::uint8_t> whole, const BlockEntry& entry,
                 const RansTables& tables, std::size_t block, DecodedBlock& into,
                 std::string& why) {
    into.block = -1;
    const std::string which = "block " + std::to_string(block);
    if (fnv1a(whole) != entry.hash) {
        why = "is damaged (the hash of " + which + " does not match)";
        return false;
    }
    RansReader coder(tables, whole.first(entry.coded));
    BitReader raw(whole.subspan(entry.coded));
    into.uppers = reachableUppers(maskOf(block, 0));
    into.width = static_cast<std::size_t>(std::popcount(into.uppers));
    into.offsets.assign(RowsPerBlock * into.width, 0);
    const auto refuseAt = [&](bool coded, std::size_t state) {
        if (coder.ranPast() || raw.ranPast()) {
            why = "is cut short (" + which + " ends before its values do)";
        } else if (!coded) {
            why = "is damaged (a value in " + which + " is coded in no form this game writes)";
        } else {
            why = "holds an impossible value at state " + std::to_string(state);
        }
        return false;
    };
    for (std::size_t row = 0; row < RowsPerBlock; ++row) {
        const CategoryMask mask = maskOf(block, row);
        const References references = referencesWithin(mask);
        const LargestRest largestRest(mask);
        // The rows foretelling this one: their first values, their steps.
        std::array<std::int64_t, 3> firsts{};
        std::array<const std::uint16_t*, 3> rows{};
        for (std::size_t r = 0; r < references.count; ++r) {
            const std::size_t from = rowOf(references.rows[r]);
            firsts[r] = into.rowBase[from];
            rows[r] = &into.offsets[from * into.width];
        }
        std::uint16_t* const offsets = &into.offsets[row * into.width];
        std::int64_t base = 0;
        std::int64_t previous = 0;
        std::size_t k = 0;
        for (std::uint64_t left = into.uppers; left != 0; left &= left - 1, ++k) {
            const int upper = std::countr_zero(left);
            std::int64_t prediction = 0;
            std::int64_t step = 0;
            for (std::size_t r = 0; r < references.count; ++r) {
                const std::int64_t sign = references.signs[r];
                if (k == 0) {
                    prediction += sign * (firsts[r] + rows[r][0]);
                } else {
                    step += sign * (std::int64_t{rows[r][k]} - rows[r][k - 1]);
                }
            }
            std::size_t context = FirstContext;
            if (k > 0) {
                prediction = previous + step;
                context = contextOf(step);
            }
            const std::optional<std::size_t> symbol = coder.symbol(context);
            const std::optional<std::int64_t> residual =
                symbol ? residualOf(*symbol, raw) : std::nullopt;
            if (!residual) {
                return refuseAt(false, ValueTable::index(mask, upper));
            }
            const std::int64_t value = prediction + *residual;
            if (k == 0) {
                base = value;
            }
            // A value is the expected rest of a game: never negative, never
            // more than the rest can score (so nothing at all once every
            // category is filled), and within a row never less than at its
            // first upper total, 0, nor more than the bonus above it (and a
            // step for the rounding): the bonus is all an upper total adds,
            // and where 63 can be reached, it can no longer come from 0.
            const std::int64_t offset = value - base;
            if (value < 0 || value > largestRest.at(upper) || offset < 0 ||
                offset > std::int64_t{scoring::BonusValue} * ValueTable::CompactSteps + 1) {
                return refuseAt(true, ValueTable::index(mask, upper));
            }
            into.rowBase[row] = static_cast<std::int32_t>(base);
            offsets[k] = static_cast<std::uint16_t>(offset);
            previous = value;
        }
    }
    if (coder.ranPast() || raw.ranPast()) {
        return refuseAt(true, 0);
    }
    if (!coder.endedWhole() || raw.leftOver()) {
        why = "is too long (" + which + " holds more than its values take)";
        return false;
    }
    into.block = static_cast<int>(block);
    return true;
}

} // namespace

// The bytes (or their reader), their directory read, and the blocks decoded
// most recently.
class ValueTable::Compact {
public:
    std::shared_ptr<const void> keep;
    std::span<const std::uint8_t> bytes;
    ByteReader reader;
    RansTables tables;
    std::array<BlockEntry, BlockCount> index{};

    explicit Compact(std::size_t cacheBlocks) : cache_(std::max<std::size_t>(1, cacheBlocks)) {}

    // The block decoded, from the cache or into it in place of the least
    // recently used; null for a refused one.
    const DecodedBlock* block(std::size_t block) {
        if (slotOf_[block] >= 0) {
            DecodedBlock& cached = cache_[static_cast<std::size_t>(slotOf_[block])];
            cached.used = ++clock_;
            return &cached;
        }
        if (refused_[block]) {
            return nullptr;
        }
        std::size_t slot = 0;
        for (std::size_t s = 1; s < cache_.size(); ++s) {
            if (cache_[s].used < cache_[slot].used) {
                slot = s;
            }
        }
        DecodedBlock& into = cache_[slot];
        if (into.block >= 0) {
            slotOf_[static_cast<std::size_t>(into.block)] = -1;
        }
        into.used = 0;
        std::string why;
        const BlockEntry& entry = index[block];
        const std::size_t length = std::size_t{entry.coded} + entry.raw;
        bool decoded = false;
        if (reader) {
            // Only this block's bytes, for as long as it is decoded.
            std::vector<std::uint8_t> fetched(length);
            if (reader(entry.offset, fetched)) {
                decoded = decodeBlock(fetched, entry, tables, block, into, why);
            } else {
                why = "cannot be read (block " + std::to_string(block) + " could not be read)";
            }
        } else {
            decoded =
                decodeBlock(bytes.subspan(entry.offset, length), entry, tables, block, into, why);
        }
        if (!decoded) {
            refused_[block] = true;
            if (refusal.empty()) {
                refusal = "the value table " + why;
            }
            return nullptr;
        }
        into.used = ++clock_;
        slotOf_[block] = static_cast<std::int16_t>(slot);
        return &into;
    }

    // The first block refused, why; empty while none is.
    std::string refusal;

private:
    std::vector<DecodedBlock> cache_;
    // A block's slot in the cache, -1 where it has none; wide enough for a
    // cache of every block.
    std::array<std::int16_t, BlockCount> slotOf_ = [] {
        std::array<std::int16_t, BlockCount> none{};
        none.fill(-1);
        return none;
    }();
    std::uint64_t clock_ = 0;
    std::bitset<BlockCount> refused_;
};

double ValueTable::compactValue(CategoryMask open, int upper) const {
    const std::uint64_t uppers = reachableUppers(open);
    if (compact_ == nullptr || upper < 0 || (uppers >> upper & 1U) == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const DecodedBlock* const block = compact_->block(blockOf(open));
    if (block == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(block->steps(rowOf(open), upper)) * (1.0 / CompactSteps);
}

bool ValueTable::holdsTurn(CategoryMask open) const {
    if (compact_ == nullptr) {
        return !values_.empty();
    }
    // The state's own value, and those after each open category filled.
    bool sound = compact_->block(blockOf(open)) != nullptr;
    for (int c = 0; c < CategoryCount; ++c) {
        if ((open & categoryBit(c)) != 0) {
            const auto rest = static_cast<CategoryMask>(open & ~categoryBit(c));
            sound = compact_->block(blockOf(rest)) != nullptr && sound;
        }
    }
    return sound && compact_->refusal.empty();
}

bool ValueTable::checkEveryBlock(std::string* error) const {
    if (compact_ == nullptr) {
        return true;
    }
    for (std::size_t b = 0; b < BlockCount; ++b) {
        if (compact_->block(b) == nullptr) {
            if (error != nullptr) {
                *error = compact_->refusal;
            }
            return false;
        }
    }
    return true;
}

std::string ValueTable::refusal() const {
    return compact_ ? compact_->refusal : std::string();
}

std::vector<std::uint8_t> compactBytesOf(std::span<const double> values) {
    JATSI_EXPECTS(values.size() == ValueTable::StateCount, "not a whole table of values");
    std::vector<std::int64_t> steps(ValueTable::StateCount, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (isReachable(static_cast<CategoryMask>(i / UpperStates),
                        static_cast<int>(i % UpperStates))) {
            JATSI_EXPECTS(std::isfinite(values[i]), "a reachable state without a value");
            steps[i] = std::llround(values[i] * ValueTable::CompactSteps);
        }
    }
    std::array<std::vector<Symbol>, BlockCount> symbols;
    std::array<std::vector<std::uint8_t>, BlockCount> rawBits;
    std::array<std::array<std::uint64_t, SymbolCount>, ContextCount> counts{};
    std::size_t count = 0;
    for (std::size_t b = 0; b < BlockCount; ++b) {
        BitWriter raw(rawBits[b]);
        for (std::size_t row = 0; row < RowsPerBlock; ++row) {
            walkRow(steps, maskOf(b, row),
                    [&](std::size_t state, std::int64_t prediction, std::size_t context) {
                        symbols[b].push_back(symbolOf(context, steps[state] - prediction, raw));
                        ++counts[symbols[b].back().context][symbols[b].back().symbol];
                    });
        }
        raw.finish();
        count += symbols[b].size();
    }
    const Frequencies frequencies = scaled(counts);
    std::vector<std::uint8_t> bytes(ValueTable::CompactHeaderSize);
    for (const auto& context : frequencies) {
        for (const std::uint16_t frequency : context) {
            putHalf(bytes, frequency);
        }
    }
    const std::size_t indexAt = bytes.size();
    bytes.resize(BlocksBegin);
    for (std::size_t b = 0; b < BlockCount; ++b) {
        const std::vector<std::uint8_t> coded = ransCoded(symbols[b], frequencies);
        const std::size_t offset = bytes.size();
        bytes.insert(bytes.end(), coded.begin(), coded.end());
        bytes.insert(bytes.end(), rawBits[b].begin(), rawBits[b].end());
        std::uint8_t* const entry = &bytes[indexAt + b * IndexEntryBytes];
        putWord(entry, static_cast<std::uint32_t>(offset));
        putWord(entry + 4, static_cast<std::uint32_t>(coded.size()));
        putWord(entry + 8, static_cast<std::uint32_t>(rawBits[b].size()));
        putWord(entry + 12, fnv1a(std::span(bytes).subspan(offset)));
    }
    putWord(&bytes[0], ValueTable::CompactMagic);
    putWord(&bytes[4], ValueTable::CompactVersion);
    putWord(&bytes[8], static_cast<std::uint32_t>(count));
    putWord(&bytes[12],
            fnv1a(std::span(bytes).subspan(ValueTable::CompactHeaderSize, DirectoryBytes)));
    putWord(&bytes[16], 0);
    return bytes;
}

std::vector<std::uint8_t> ValueTable::compactBytes() const {
    JATSI_EXPECTS(!values_.empty(), "a compact table is coded from the full one");
    return compactBytesOf(values_);
}

std::optional<ValueTable> ValueTable::inPlace(std::span<const std::uint8_t> bytes,
                                              std::shared_ptr<const void> keep, std::string* error,
                                              std::size_t cacheBlocks) {
    auto compact = std::make_shared<Compact>(cacheBlocks);
    compact->keep = std::move(keep);
    compact->bytes = bytes;
    return opened(bytes.first(std::min(bytes.size(), BlocksBegin)), bytes.size(),
                  std::move(compact), error);
}

std::optional<ValueTable> ValueTable::readThrough(std::size_t size, ByteReader read,
                                                  std::string* error, std::size_t cacheBlocks) {
    auto compact = std::make_shared<Compact>(cacheBlocks);
    compact->reader = std::move(read);
    // The header and directory, or what there is of them: what is too short
    // for them, or too long, is said so by opened.
    std::vector<std::uint8_t> head(size <= CompactFileLimit ? std::min(size, BlocksBegin)
                                                            : CompactHeaderSize);
    if (!compact->reader(0, head)) {
        refuse(error, "cannot be read (its header and directory could not be read)");
        return std::nullopt;
    }
    return opened(head, size, std::move(compact), error);
}

std::optional<ValueTable> ValueTable::opened(std::span<const std::uint8_t> bytes, std::size_t size,
                                             std::shared_ptr<Compact> compact, std::string* error) {
    const auto refused = [&](const std::string& reason) {
        refuse(error, reason);
        return std::nullopt;
    };
    if (size < CompactHeaderSize) {
        return refused("is too short for its header (" + std::to_string(size) + " bytes)");
    }
    if (getWord(&bytes[0]) != CompactMagic) {
        return refused("is not one of this game (wrong magic)");
    }
    if (getWord(&bytes[4]) != CompactVersion) {
        return refused("is of version " + std::to_string(getWord(&bytes[4])) + ", not " +
                       std::to_string(CompactVersion));
    }
    if (getWord(&bytes[8]) != ReachableStateCount) {
        return refused("holds " + std::to_string(getWord(&bytes[8])) + " values, not " +
                       std::to_string(ReachableStateCount));
    }
    if (getWord(&bytes[16]) != 0) {
        return refused("is of an unknown form (its reserved header word is " +
                       std::to_string(getWord(&bytes[16])) + ", not 0)");
    }
    if (size > CompactFileLimit) {
        return refused("is too long (" + std::to_string(size) + " bytes, more than " +
                       std::to_string(CompactFileLimit) + ")");
    }
    if (size < BlocksBegin) {
        return refused("is cut short (" + std::to_string(size) +
                       " bytes, fewer than its directory takes)");
    }
    if (fnv1a(bytes.subspan(CompactHeaderSize, DirectoryBytes)) != getWord(&bytes[12])) {
        return refused("is damaged (its hash does not match)");
    }
    if (!compact->tables.take(bytes.subspan(CompactHeaderSize, FrequencyBytes))) {
        return refused("is damaged (its frequencies are in no form this game writes)");
    }
    // The blocks lie one after another, from the directory's end to the
    // last byte: none outside the bytes, none over another, no byte unheld.
    std::uint64_t next = BlocksBegin;
    for (std::size_t b = 0; b < BlockCount; ++b) {
        const std::uint8_t* const at =
            &bytes[CompactHeaderSize + FrequencyBytes + b * IndexEntryBytes];
        BlockEntry& entry = compact->index[b];
        entry = {getWord(at), getWord(at + 4), getWord(at + 8), getWord(at + 12)};
        const std::string which = "block " + std::to_string(b);
        const std::uint64_t end = std::uint64_t{entry.offset} + entry.coded + entry.raw;
        if (end > size) {
            return refused("is damaged or cut short (" + which + " reaches past its " +
                           std::to_string(size) + " bytes)");
        }
        if (entry.offset < next) {
            return refused("is damaged (" + which + " overlaps what comes before it)");
        }
        if (entry.offset > next) {
            return refused("is damaged (bytes before " + which + " belong to no block)");
        }
        next = end;
    }
    if (next != size) {
        return refused("is too long (" + std::to_string(size) +
                       " bytes, more than its blocks take)");
    }
    ValueTable table;
    table.compact_ = std::move(compact);
    // Every state can hold a possible value and the whole still be another
    // game's: the start must be this game's.
    const double start = table.value(AllCategories, 0);
    if (std::isnan(start)) {
        return refused(table.compact_->refusal.substr(std::string("the value table ").size()));
    }
    if (std::abs(start - StartValue) > StartValueTolerance) {
        std::string worth("is of another game (its start is worth ");
        worth.append(fixedDecimals(start, 4)).append(", not ");
        worth.append(fixedDecimals(StartValue, 4)).append(")");
        return refused(worth);
    }
    return table;
}

std::optional<ValueTable> ValueTable::fromBytes(std::span<const std::uint8_t> bytes,
                                                std::string* error, std::size_t cacheBlocks) {
    auto owned = std::make_shared<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    const std::span<const std::uint8_t> copy(*owned);
    return inPlace(copy, std::move(owned), error, cacheBlocks);
}

} // namespace strategy
