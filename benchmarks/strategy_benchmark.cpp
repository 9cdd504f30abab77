// The time of one piece of advice, from the loaded value table: the first
// wait of a turn analyses the turn (every throw and every keep of it), the
// later ones of the same turn read that analysis.
#include "strategy/advice.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

const strategy::ValueTable& table() {
    static const strategy::ValueTable loaded = [] {
        std::string error;
        std::optional<strategy::ValueTable> table =
            strategy::ValueTable::load(JATSI_STRATEGY_VALUES, &error);
        if (!table) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return std::move(*table);
    }();
    return loaded;
}

// Positions of a new game and of states later on, with random dice.
std::vector<strategy::Position> positions(int throwNumber) {
    std::mt19937 random(11);
    std::vector<strategy::Position> out;
    for (unsigned open = strategy::AllCategories; out.size() < 64; open = (open * 7 + 3) & 0x7FFF) {
        if (open == 0 || !strategy::isReachable(static_cast<strategy::CategoryMask>(open), 0)) {
            continue;
        }
        strategy::Dice dice{};
        for (int& die : dice) {
            die = std::uniform_int_distribution<int>(1, 6)(random);
        }
        std::sort(dice.begin(), dice.end());
        out.push_back({static_cast<strategy::CategoryMask>(open), 0, dice, throwNumber, 0});
    }
    return out;
}

void AdviseHoldsAtTheFirstWait(benchmark::State& state) {
    const std::vector<strategy::Position> waits = positions(1);
    (void)table(); // loaded before the clock runs
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(strategy::adviseHolds(table(), waits[i++ % waits.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AdviseHoldsAtTheFirstWait)->Unit(benchmark::kMicrosecond);

void AdviseHoldsWithinTheTurn(benchmark::State& state) {
    const strategy::Position wait = positions(2).front();
    const strategy::TurnAnalysis turn(table(), wait.open, wait.upperSum);
    for (auto _ : state) {
        benchmark::DoNotOptimize(strategy::adviseHolds(turn, wait));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AdviseHoldsWithinTheTurn)->Unit(benchmark::kMicrosecond);

void AdviseCategoryWithinTheTurn(benchmark::State& state) {
    const strategy::Position wait = positions(3).front();
    const strategy::TurnAnalysis turn(table(), wait.open, wait.upperSum);
    for (auto _ : state) {
        benchmark::DoNotOptimize(strategy::adviseCategory(turn, wait));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AdviseCategoryWithinTheTurn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
