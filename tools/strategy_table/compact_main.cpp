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
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VALUES.BIN OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string output = argv[2];
    try {
        const strategy::ValueTable full = strategy::ValueTable::load(argv[1]);
        const std::vector<std::uint8_t> bytes = full.compactBytes();
        // Checked as written before it is renamed into place.
        const std::string partial = strategy::writePartialFile(output, bytes);
        std::ifstream in(partial, std::ios::binary);
        const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)),
                                                std::istreambuf_iterator<char>());
        std::string error;
        const auto compact = strategy::ValueTable::fromBytes(written, &error);
        if (!compact) {
            throw std::runtime_error(partial + ": " + error);
        }
        double largest = 0;
        for (std::size_t i = 0; i < strategy::ValueTable::StateCount; ++i) {
            const double a = full.values()[i];
            const double b = compact->values()[i];
            if (std::isnan(a) != std::isnan(b)) {
                throw std::runtime_error("the compact table disagrees on the reachable states");
            }
            if (!std::isnan(a)) {
                largest = std::max(largest, std::abs(a - b));
            }
        }
        if (std::rename(partial.c_str(), output.c_str()) != 0) {
            throw std::runtime_error("cannot rename " + partial + " to " + output);
        }
        std::printf("%zu bytes written to %s; largest difference from the full table %.3g\n",
                    bytes.size(), output.c_str(), largest);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}
