// The compact value table: the form the game ships and loads at start-up.
#include "rules/categories.h"
#include "strategy/values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace strategy {

namespace {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);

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
    float of(CategoryMask open, int upper) {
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
        return static_cast<float>(rest_ + (bonusToCome ? scoring::BonusValue : 0));
    }

private:
    const std::array<int, CategoryCount> best_ = bestPoints();
    std::optional<CategoryMask> open_;
    int rest_ = 0;
    int upperRest_ = 0;
};

} // namespace

std::vector<std::uint8_t> ValueTable::compactBytes() const {
    std::vector<std::uint8_t> bytes(CompactHeaderSize);
    bytes.reserve(CompactFileSize);
    std::size_t count = 0;
    for (std::size_t i = 0; i < StateCount; ++i) {
        if (!isReachable(static_cast<CategoryMask>(i / UpperStates),
                         static_cast<int>(i % UpperStates))) {
            continue;
        }
        const auto value = static_cast<float>(values_[i]);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bytes.resize(bytes.size() + 4);
        putWord(&bytes[bytes.size() - 4], bits);
        ++count;
    }
    putWord(&bytes[0], CompactMagic);
    putWord(&bytes[4], CompactVersion);
    putWord(&bytes[8], static_cast<std::uint32_t>(count));
    putWord(&bytes[12], fnv1a(std::span(bytes).subspan(CompactHeaderSize)));
    putWord(&bytes[16], 0);
    return bytes;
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
    if (bytes.size() != CompactFileSize) {
        refuse(error, std::string(bytes.size() < CompactFileSize ? "is cut short" : "is too long") +
                          " (" + std::to_string(bytes.size()) + " bytes, not " +
                          std::to_string(CompactFileSize) + ")");
        return std::nullopt;
    }
    const std::span<const std::uint8_t> payload = bytes.subspan(CompactHeaderSize);
    if (fnv1a(payload) != getWord(&bytes[12])) {
        refuse(error, "is damaged (its hash does not match)");
        return std::nullopt;
    }
    LargestRest largestRest;
    ValueTable table;
    table.values_.assign(StateCount, std::numeric_limits<double>::quiet_NaN());
    std::size_t next = 0;
    for (std::size_t i = 0; i < StateCount; ++i) {
        const auto open = static_cast<CategoryMask>(i / UpperStates);
        const auto upper = static_cast<int>(i % UpperStates);
        if (!isReachable(open, upper)) {
            continue;
        }
        const std::uint32_t bits = getWord(&payload[next * 4]);
        ++next;
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // A value is the expected rest of a game: a number, never negative,
        // never more than the rest can score (so nothing at all once every
        // category is filled).
        if (!(value >= 0 && value <= largestRest.of(open, upper))) {
            refuse(error, "holds an impossible value at state " + std::to_string(i));
            return std::nullopt;
        }
        table.values_[i] = value;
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
