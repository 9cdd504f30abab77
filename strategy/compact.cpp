// The compact value table: the form the game ships and loads at start-up.
#include "strategy/values.h"

#include <cmath>
#include <cstring>
#include <limits>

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
    if (getWord(&bytes[8]) != ReachableStateCount || getWord(&bytes[16]) != 0) {
        refuse(error, "holds " + std::to_string(getWord(&bytes[8])) + " values, not " +
                          std::to_string(ReachableStateCount));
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
        // A value is the expected rest of a game: finite, never negative,
        // and nothing at all once every category is filled.
        if (!std::isfinite(value) || value < 0 || (open == 0 && value != 0)) {
            refuse(error, "holds an impossible value at state " + std::to_string(i));
            return std::nullopt;
        }
        table.values_[i] = value;
    }
    return table;
}

} // namespace strategy
