// The full value table's file: what the build's table tool writes and
// what the tools and tests load.
#include "strategy/values.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace strategy {

namespace {

// The file holds the raw bits of each double, so the build stops where a double is not an
// eight-byte IEEE 754 value.
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8);

// Shifts pick the bytes, lowest first, so the file is the same whatever the machine's byte order:
// 1.0, bits 0x3FF0000000000000, ends in F0 3F.
void toLittleEndian(double value, unsigned char* bytes) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

double fromLittleEndian(const unsigned char* bytes) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        // Widened before the shift: a byte promoted to a 32-bit int could not be shifted by up to
        // 56.
        bits |= std::uint64_t{bytes[i]} << (8 * i);
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The reason for refusing, where the caller wants one.
void tell(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
}

} // namespace

// Returns the name of the partial file and leaves the rename to the caller, so a failed write
// never touches path itself.
std::optional<std::string>
writePartialFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    std::string partial = path + ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check covers them too; flushing
    // brings out errors still waiting in the buffer.
    if (!out.flush()) {
        tell(error, "cannot write " + partial);
        return std::nullopt;
    }
    return partial;
}

bool ValueTable::save(const std::string& path, std::string* error) const {
    std::vector<unsigned char> bytes(FileSize);
    for (std::size_t i = 0; i < StateCount; ++i) {
        toLittleEndian(values_[i], &bytes[i * 8]);
    }
    const std::optional<std::string> partial = writePartialFile(path, bytes, error);
    if (!partial) {
        return false;
    }
    // Renamed only once all bytes are written, so a failed write leaves an earlier table at path
    // as it was.
    if (std::rename(partial->c_str(), path.c_str()) != 0) {
        tell(error, "cannot rename " + *partial + " to " + path);
        return false;
    }
    return true;
}

std::optional<ValueTable> ValueTable::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        tell(error, "cannot open the value table " + path);
        return std::nullopt;
    }
    // One byte more than a valid file, so that a longer one gives a count other than FileSize and
    // is refused.
    std::vector<unsigned char> bytes(FileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::size_t>(in.gcount()) != FileSize) {
        tell(error, "the value table " + path + " is not " + std::to_string(FileSize) + " bytes");
        return std::nullopt;
    }
    ValueTable table;
    table.values_.resize(StateCount);
    for (std::size_t i = 0; i < StateCount; ++i) {
        const double value = fromLittleEndian(&bytes[i * 8]);
        const auto open = static_cast<CategoryMask>(i / UpperStates);
        const auto upper = static_cast<int>(i % UpperStates);
        // Every reachable state holds a value, every other one NaN.
        if (std::isnan(value) == isReachable(open, upper)) {
            // Equal flags mean a mismatch: NaN in a reachable state, or a number in an unreachable
            // one. A table computed for some categories only, with reachable states left NaN, is
            // refused too.
            tell(error,
                 "the value table " + path + " does not hold the states that play can reach");
            return std::nullopt;
        }
        table.values_[i] = value;
    }
    return table;
}

std::optional<ValueTable> ValueTable::loadCompact(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        tell(error, "cannot open the value table " + path);
        return std::nullopt;
    }
    // The extra byte lets fromBytes see that a file is over the limit, rather than get it silently
    // cut to fit.
    std::vector<std::uint8_t> bytes(CompactFileLimit + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the buffer sets the end and fail flags, which is normal here; only bad()
    // means the reading itself broke.
    if (in.bad()) {
        tell(error, "cannot read the value table " + path);
        return std::nullopt;
    }
    std::string reason;
    std::optional<ValueTable> table = fromBytes(bytes, &reason);
    if (!table) {
        tell(error, path + ": " + reason);
    }
    return table;
}

} // namespace strategy
