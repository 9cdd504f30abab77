// Makes the compact value table that the game ships from the full one that
// jatsi_strategy_table wrote:
//
//   jatsi_compact_table VALUES.BIN OUTPUT
//
// Reads the written file back through the loader that the game uses, and
// prints its size and the largest difference from the full table.
#include "strategy/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

int refused(const char* program, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", program, reason.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VALUES.BIN OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string output = argv[2];
    std::string error;
    const std::optional<strategy::ValueTable> full = strategy::ValueTable::load(argv[1], &error);
    if (!full) {
        return refused(argv[0], error);
    }
    const std::vector<std::uint8_t> bytes = full->compactBytes();
    // Checked as written before it is renamed into place.
    const std::optional<std::string> partial = strategy::writePartialFile(output, bytes, &error);
    if (!partial) {
        return refused(argv[0], error);
    }
    std::ifstream in(*partial, std::ios::binary);
    const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
    // Every block kept decoded: the check below reads each state once, in
    // index order, which goes from block to block at every state.
    const auto compact =
        strategy::ValueTable::fromBytes(written, &error, strategy::ValueTable::CompactBlockCount);
    if (!compact || !compact->checkEveryBlock(&error)) {
        return refused(argv[0], *partial + ": " + error);
    }
    double largest = 0;
    for (std::size_t i = 0; i < strategy::ValueTable::StateCount; ++i) {
        const auto open = static_cast<strategy::CategoryMask>(i / strategy::UpperStates);
        const auto upper = static_cast<int>(i % strategy::UpperStates);
        const double a = full->values()[i];
        const double b = compact->value(open, upper);
        if (std::isnan(a) != std::isnan(b)) {
            return refused(argv[0], "the compact table disagrees on the reachable states");
        }
        if (!std::isnan(a)) {
            largest = std::max(largest, std::abs(a - b));
        }
    }
    if (bytes.size() > strategy::ValueTable::CompactFileLimit) {
        return refused(argv[0], "the compact table takes " + std::to_string(bytes.size()) +
                                    " bytes, more than it may");
    }
    if (std::rename(partial->c_str(), output.c_str()) != 0) {
        return refused(argv[0], "cannot rename " + *partial + " to " + output);
    }
    std::printf("%zu bytes written to %s; largest difference from the full table %.3g\n",
                bytes.size(), output.c_str(), largest);
    return 0;
}
