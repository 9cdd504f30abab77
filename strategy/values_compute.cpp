// Making the value table, layer by layer, on several threads: done by the
// build's table tool and by tests, never while a player waits.
#include "strategy/values.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace strategy {

namespace {

constexpr double NotComputed = std::numeric_limits<double>::quiet_NaN();

} // namespace

ValueTable ValueTable::compute(unsigned threads, CategoryMask within) {
    ValueTable table;
    table.values_.assign(StateCount, NotComputed);
    threads = std::max(1U, threads);
    // Build the shared constant tables before any thread reads them.
    (void)diceSets();
    (void)categoryPoints();
    (void)isReachable(0, 0);

    for (int upper = 0; upper < UpperStates; ++upper) {
        if (isReachable(0, upper)) {
            table.values_[index(0, upper)] = 0;
        }
    }
    for (int layer = 1; layer <= std::popcount(within); ++layer) {
        std::vector<std::size_t> states;
        for (unsigned open = 1; open <= AllCategories; ++open) {
            if ((open & ~static_cast<unsigned>(within)) != 0 || std::popcount(open) != layer) {
                continue;
            }
            for (int upper = 0; upper < UpperStates; ++upper) {
                if (isReachable(static_cast<CategoryMask>(open), upper)) {
                    states.push_back(index(static_cast<CategoryMask>(open), upper));
                }
            }
        }
        // Each state of a layer reads only the layer below, so they split freely.
        auto work = [&table, &states, threads](unsigned first) {
            const auto turn = std::make_unique<TurnValues>();
            for (std::size_t i = first; i < states.size(); i += threads) {
                const auto open = static_cast<CategoryMask>(states[i] / UpperStates);
                const auto upper = static_cast<int>(states[i] % UpperStates);
                analyseTurn(table, open, upper, *turn);
                table.values_[states[i]] = turn->start;
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) {
            pool.emplace_back(work, t);
        }
        work(0);
        for (std::thread& thread : pool) {
            thread.join();
        }
    }
    return table;
}

} // namespace strategy
