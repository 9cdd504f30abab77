// Makes the value table of the best play and writes it where the build
// keeps it:
//
//   jatsi_strategy_table OUTPUT [--threads N]
//
// Prints the value of a new game, the number of states and the time taken.
#include "strategy/values.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
    std::string output;
    unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--threads" && i + 1 < argc) {
            threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (output.empty() && !argument.starts_with("-")) {
            output = argument;
        } else {
            std::fprintf(stderr, "usage: %s OUTPUT [--threads N]\n", argv[0]);
            return 2;
        }
    }
    if (output.empty() || threads == 0) {
        std::fprintf(stderr, "usage: %s OUTPUT [--threads N]\n", argv[0]);
        return 2;
    }
    // The threads that compute the table may fail to start (std::system_error).
    try {
        const auto begin = std::chrono::steady_clock::now();
        const strategy::ValueTable table = strategy::ValueTable::compute(threads);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        std::string error;
        if (!table.save(output, &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
            return 1;
        }
        std::size_t states = 0;
        for (const double value : table.values()) {
            states += std::isnan(value) ? 0 : 1;
        }
        std::printf("value of a new game %.7f; %zu states in %.2f s on %u threads; %zu bytes "
                    "written to %s\n",
                    table.value(strategy::AllCategories, 0), states, took.count(), threads,
                    strategy::ValueTable::FileSize, output.c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}
