// The compact value table: the form the game ships and loads at start-up.
//
// The values are whole steps of 1/1024 of a point. They are coded in index
// order, each against a prediction from values already coded: the value one
// reachable upper total below in the same state's row, moved by how far the
// same step moved in the rows without the state's first one or two open
// categories outside the number rows (those rows differ from this one by
// about a constant, so their steps foretell this one's). What the
// prediction misses is coded with an adaptive binary range coder, in a
// model chosen by the size of the foretold step.
#include "rules/categories.h"
#include "strategy/failure.h"
#include "strategy/values.h"

#include <algorithm>
#include <array>
#include <bit>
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
    double of(CategoryMask open, int upper) {
        if (open != open_) {
            open_ = open;
            rest_ = 0;
            upperRest_ = 0;
            for (int c = 0; c < CategoryCount; ++c) {
                if ((open & categoryBit(c)) != 0) {
                    rest_ += best_[static_cast<std::size_t>(c)];
                    upperRest_ += c < UpperCategoryCount ? best_[static_cast<std::size_t>(c)] : 0;
                }
            }
        }
        const bool bonusToCome =
            upper < scoring::BonusThreshold && upper + upperRest_ >= scoring::BonusThreshold;
        return rest_ + (bonusToCome ? scoring::BonusValue : 0);
    }

private:
    const std::array<int, CategoryCount> best_ = bestPoints();
    std::optional<CategoryMask> open_;
    int rest_ = 0;
    int upperRest_ = 0;
};

constexpr int ProbabilityBits = 11;
constexpr std::uint32_t ProbabilityOne = 1U << ProbabilityBits;
constexpr int MoveBits = 5;
constexpr std::uint32_t TopValue = 1U << 24;

// The chance of a 0, in ProbabilityOne parts, learnt as the bits go by.
using Probability = std::uint16_t;
constexpr Probability EvenChance = ProbabilityOne / 2;

// A residual's magnitude m >= 1 is coded as its class (the number of bits of
// m, 1..MaxClass, as a tree of five adaptive bits), the bit below the top
// one adaptive and the rest at even chances.
constexpr int ClassBits = 5;
constexpr int MaxClass = 24;

// One model per size class of the foretold step, and one for the first
// value of each row.
constexpr std::size_t StepContexts = 17;
constexpr std::size_t FirstContext = StepContexts;

struct Model {
    Probability zero = EvenChance;
    Probability negative = EvenChance;
    std::array<Probability, 1U << ClassBits> classTree{};
    std::array<Probability, MaxClass + 1> second{};
    Model() {
        classTree.fill(EvenChance);
        second.fill(EvenChance);
    }
};

std::size_t contextOf(std::int64_t step) {
    const auto size = static_cast<std::size_t>(
        std::bit_width(static_cast<std::uint64_t>(step < 0 ? -step : step)));
    return std::min(size, StepContexts - 1);
}

class Encoder {
public:
    explicit Encoder(std::vector<std::uint8_t>& out) : out_(out) {}

    void bit(Probability& probability, unsigned bit) {
        const std::uint32_t bound = (range_ >> ProbabilityBits) * probability;
        if (bit == 0) {
            range_ = bound;
            probability = static_cast<Probability>(probability +
                                                   ((ProbabilityOne - probability) >> MoveBits));
        } else {
            low_ += bound;
            range_ -= bound;
            probability = static_cast<Probability>(probability - (probability >> MoveBits));
        }
        normalise();
    }

    void evenBit(unsigned bit) {
        range_ >>= 1;
        if (bit != 0) {
            low_ += range_;
        }
        normalise();
    }

    void finish() {
        for (int i = 0; i < 5; ++i) {
            shiftLow();
        }
    }

private:
    void normalise() {
        while (range_ < TopValue) {
            range_ <<= 8;
            shiftLow();
        }
    }

    void shiftLow() {
        if (static_cast<std::uint32_t>(low_) < 0xFF000000U || (low_ >> 32) != 0) {
            const auto carry = static_cast<std::uint8_t>(low_ >> 32);
            std::uint8_t byte = cache_;
            for (; pending_ > 0; --pending_) {
                out_.push_back(static_cast<std::uint8_t>(byte + carry));
                byte = 0xFF;
            }
            cache_ = static_cast<std::uint8_t>(low_ >> 24);
        }
        ++pending_;
        low_ = (low_ & 0x00FFFFFFU) << 8;
    }

    std::vector<std::uint8_t>& out_;
    std::uint64_t low_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFU;
    std::uint8_t cache_ = 0;
    std::size_t pending_ = 1;
};

// Reads past the end as zeros, and says so: a stream that ends early is
// found by the count of bytes taken.
class Decoder {
public:
    explicit Decoder(std::span<const std::uint8_t> in) : in_(in) {
        for (int i = 0; i < 5; ++i) {
            code_ = (code_ << 8) | next();
        }
    }

    unsigned bit(Probability& probability) {
        const std::uint32_t bound = (range_ >> ProbabilityBits) * probability;
        unsigned bit = 0;
        if (code_ < bound) {
            range_ = bound;
            probability = static_cast<Probability>(probability +
                                                   ((ProbabilityOne - probability) >> MoveBits));
        } else {
            code_ -= bound;
            range_ -= bound;
            probability = static_cast<Probability>(probability - (probability >> MoveBits));
            bit = 1;
        }
        normalise();
        return bit;
    }

    unsigned evenBit() {
        range_ >>= 1;
        unsigned bit = 0;
        if (code_ >= range_) {
            code_ -= range_;
            bit = 1;
        }
        normalise();
        return bit;
    }

    // Whether the stream ended before the values did, or went on after.
    bool ranPast() const { return at_ > in_.size(); }
    bool leftOver() const { return at_ < in_.size(); }

private:
    std::uint32_t next() { return at_ < in_.size() ? in_[at_++] : (++at_, 0U); }

    void normalise() {
        while (range_ < TopValue) {
            range_ <<= 8;
            code_ = (code_ << 8) | next();
        }
    }

    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
    std::uint32_t code_ = 0;
    std::uint32_t range_ = 0xFFFFFFFFU;
};

void encodeResidual(Encoder& coder, Model& model, std::int64_t residual) {
    coder.bit(model.zero, residual == 0 ? 0U : 1U);
    if (residual == 0) {
        return;
    }
    coder.bit(model.negative, residual < 0 ? 1U : 0U);
    const auto magnitude = static_cast<std::uint64_t>(residual < 0 ? -residual : residual);
    const auto size = static_cast<int>(std::bit_width(magnitude));
    JATSI_EXPECTS(size <= MaxClass, "a value too far from its prediction to code");
    std::size_t node = 1;
    for (int i = ClassBits - 1; i >= 0; --i) {
        const auto b = static_cast<unsigned>(size >> i) & 1U;
        coder.bit(model.classTree[node], b);
        node = node * 2 + b;
    }
    if (size >= 2) {
        coder.bit(model.second[static_cast<std::size_t>(size)],
                  static_cast<unsigned>(magnitude >> (size - 2)) & 1U);
    }
    for (int i = size - 3; i >= 0; --i) {
        coder.evenBit(static_cast<unsigned>(magnitude >> i) & 1U);
    }
}

// Nothing for a class no coder writes.
std::optional<std::int64_t> decodeResidual(Decoder& coder, Model& model) {
    if (coder.bit(model.zero) == 0) {
        return 0;
    }
    const bool negative = coder.bit(model.negative) != 0;
    std::size_t node = 1;
    for (int i = 0; i < ClassBits; ++i) {
        node = node * 2 + coder.bit(model.classTree[node]);
    }
    const int size = static_cast<int>(node - (1U << ClassBits));
    if (size < 1 || size > MaxClass) {
        return std::nullopt;
    }
    std::int64_t magnitude = 1;
    if (size >= 2) {
        magnitude = magnitude * 2 + coder.bit(model.second[static_cast<std::size_t>(size)]);
    }
    for (int i = size - 3; i >= 0; --i) {
        magnitude = magnitude * 2 + coder.evenBit();
    }
    return negative ? -magnitude : magnitude;
}

// The rows a row's values are foretold from: those without its first one
// or two open categories outside the number rows, each with the sign it
// counts with (the corners of a square, or a row's one neighbour).
struct References {
    std::array<CategoryMask, 3> rows{};
    std::array<int, 3> signs{};
    int count = 0;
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

// Walks the reachable states in index order with what each is foretold
// from; `steps` holds the values in steps so far, by state index.
template <typename Visit>
void walkStates(std::span<std::int64_t> steps, Visit visit) {
    for (std::size_t open = 0; open <= AllCategories; ++open) {
        const auto mask = static_cast<CategoryMask>(open);
        const References references = referencesOf(mask);
        const std::uint64_t uppers = reachableUppers(mask);
        int previous = -1;
        for (std::uint64_t left = uppers; left != 0; left &= left - 1) {
            const int upper = std::countr_zero(left);
            std::int64_t prediction = 0;
            std::int64_t step = 0;
            for (int r = 0; r < references.count; ++r) {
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
            if (!visit(ValueTable::index(mask, upper), prediction, context)) {
                return;
            }
            previous = upper;
        }
    }
}

} // namespace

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
    std::vector<std::uint8_t> bytes(ValueTable::CompactHeaderSize);
    std::vector<Model> models(StepContexts + 1);
    Encoder coder(bytes);
    std::size_t count = 0;
    walkStates(steps, [&](std::size_t state, std::int64_t prediction, std::size_t context) {
        encodeResidual(coder, models[context], steps[state] - prediction);
        ++count;
        return true;
    });
    coder.finish();
    putWord(&bytes[0], ValueTable::CompactMagic);
    putWord(&bytes[4], ValueTable::CompactVersion);
    putWord(&bytes[8], static_cast<std::uint32_t>(count));
    putWord(&bytes[12], fnv1a(std::span(bytes).subspan(ValueTable::CompactHeaderSize)));
    putWord(&bytes[16], 0);
    return bytes;
}

std::vector<std::uint8_t> ValueTable::compactBytes() const {
    JATSI_EXPECTS(!values_.empty(), "a compact table is coded from the full one");
    return compactBytesOf(values_);
}

std::optional<ValueTable> ValueTable::fromBytes(std::span<const std::uint8_t> bytes,
                                                std::string* error) {
    if (bytes.size() < CompactHeaderSize) {
        refuse(error, "is too short for its header (" + std::to_string(bytes.size()) + " bytes)");
        return std::nullopt;
    }
    if (getWord(&bytes[0]) != CompactMagic) {
        refuse(error, "is not one of this game (wrong magic)");
        return std::nullopt;
    }
    if (getWord(&bytes[4]) != CompactVersion) {
        refuse(error, "is of version " + std::to_string(getWord(&bytes[4])) + ", not " +
                          std::to_string(CompactVersion));
        return std::nullopt;
    }
    if (getWord(&bytes[8]) != ReachableStateCount) {
        refuse(error, "holds " + std::to_string(getWord(&bytes[8])) + " values, not " +
                          std::to_string(ReachableStateCount));
        return std::nullopt;
    }
    if (getWord(&bytes[16]) != 0) {
        refuse(error, "is of an unknown form (its reserved header word is " +
                          std::to_string(getWord(&bytes[16])) + ", not 0)");
        return std::nullopt;
    }
    if (bytes.size() > CompactFileLimit) {
        refuse(error, "is too long (" + std::to_string(bytes.size()) + " bytes, more than " +
                          std::to_string(CompactFileLimit) + ")");
        return std::nullopt;
    }
    const std::span<const std::uint8_t> payload = bytes.subspan(CompactHeaderSize);
    if (fnv1a(payload) != getWord(&bytes[12])) {
        refuse(error, "is damaged (its hash does not match)");
        return std::nullopt;
    }
    // Decoded into whole steps by state index, then kept as each row's first
    // value and 16-bit offsets from it.
    std::vector<std::int64_t> steps(StateCount, 0);
    std::vector<Model> models(StepContexts + 1);
    Decoder coder(payload);
    bool coded = true;
    walkStates(steps, [&](std::size_t state, std::int64_t prediction, std::size_t context) {
        const std::optional<std::int64_t> residual = decodeResidual(coder, models[context]);
        // A value beyond any table's, however it came, is refused below;
        // this only keeps the sums within range.
        if (!residual || std::abs(prediction) > (std::int64_t{1} << 40)) {
            coded = false;
            return false;
        }
        steps[state] = prediction + *residual;
        return true;
    });
    if (coder.ranPast() || coder.leftOver()) {
        refuse(error, std::string(coder.ranPast() ? "is cut short" : "is too long") + " (" +
                          std::to_string(bytes.size()) + " bytes, not what its values take)");
        return std::nullopt;
    }
    if (!coded) {
        refuse(error, "is damaged (a value is coded in no form this game writes)");
        return std::nullopt;
    }
    LargestRest largestRest;
    ValueTable table;
    table.rowFirst_.resize(std::size_t{AllCategories} + 1);
    table.rowBase_.resize(std::size_t{AllCategories} + 1);
    table.offsets_.reserve(ReachableStateCount);
    for (std::size_t open = 0; open <= AllCategories; ++open) {
        const auto mask = static_cast<CategoryMask>(open);
        const std::uint64_t uppers = reachableUppers(mask);
        const std::int64_t base = steps[index(mask, std::countr_zero(uppers))];
        table.rowFirst_[open] = static_cast<std::uint32_t>(table.offsets_.size());
        table.rowBase_[open] =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(base, 0, 1 << 30));
        for (std::uint64_t left = uppers; left != 0; left &= left - 1) {
            const int upper = std::countr_zero(left);
            const std::int64_t value = steps[index(mask, upper)];
            // A value is the expected rest of a game: never negative, never
            // more than the rest can score (so nothing at all once every
            // category is filled), and within a row never less than at its
            // first upper total, 0, nor more than the bonus above it (and a
            // step for the rounding): the bonus is all an upper total adds,
            // and where 63 can be reached, it can no longer come from 0.
            const std::int64_t offset = value - base;
            if (value < 0 ||
                static_cast<double>(value) > largestRest.of(mask, upper) * CompactSteps ||
                offset < 0 || offset > std::int64_t{scoring::BonusValue} * CompactSteps + 1) {
                refuse(error,
                       "holds an impossible value at state " + std::to_string(index(mask, upper)));
                return std::nullopt;
            }
            table.offsets_.push_back(static_cast<std::uint16_t>(offset));
        }
    }
    // Every state can hold a possible value and the whole still be another
    // game's: the start must be this game's.
    if (std::abs(table.value(AllCategories, 0) - StartValue) > StartValueTolerance) {
        std::array<char, 64> worth{};
        std::snprintf(worth.data(), worth.size(), "%.4f, not %.4f", table.value(AllCategories, 0),
                      StartValue);
        refuse(error, "is of another game (its start is worth " + std::string(worth.data()) + ")");
        return std::nullopt;
    }
    return table;
}

} // namespace strategy
