// The coach's time per decision as a player meets it: at each wait of a
// seeded game, the whole advice (the turn's analysis at its first wait, the
// choice ranked, the Finnish text and its keys as the host is told them) and the
// cost of the choice made, on the full table and on the compact one read in
// place; the review of a whole game; and reading the compact table at
// start-up, and decoding all of it. The target for a decision is under 1 ms.
#include "coach/coach.h"
#include "game/main_sequence.h"
#include "hosts/headless/headless_host.h"
#include "state/game.h"
#include "state/wait.h"
#include "strategy/values.h"
#include "tools/optimal_player/policy_host.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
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

// One wait of a recorded game: the state the game shows there, and the
// choice that the player made (holds after throw 1 or 2, else a category).
struct Wait {
    // What the coach reads of the game's state.
    decltype(game::GameState::dice) dice;
    decltype(game::GameState::rowUsed) rowUsed;
    decltype(game::GameState::rowScore) rowScore;
    std::int16_t turnNumber = 0;
    int throwNumber = 1;
    int choice = 0;
};

// Keeps the state at each wait of a game.
class WaitRecorder : public player::PolicyHost {
public:
    using PolicyHost::PolicyHost;
    void offerInput(const platform::InputOffer& offer) override {
        PolicyHost::offerInput(offer);
        waits.push_back({watched->dice, watched->rowUsed, watched->rowScore, watched->turnNumber,
                         static_cast<int>(waits.size() % 3) + 1, 0});
    }
    const game::GameState* watched = nullptr;
    std::vector<Wait> waits;
};

// The 45 waits of each of a few greedy games, in their order.
std::vector<Wait> recordedWaits() {
    std::vector<Wait> waits;
    player::GreedyPolicy greedy;
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        WaitRecorder host(greedy);
        host.clockSeconds = player::clockOfGame(seed);
        const auto recorded = std::make_unique<game::Game>(host);
        host.watch(recorded->state);
        host.watched = &recorded->state;
        game::startGame(*recorded);
        for (std::int16_t turn = 1; turn <= game::TurnCount; ++turn) {
            game::playGameTurn(*recorded, turn);
        }
        for (std::size_t w = 0; w < host.waits.size(); ++w) {
            const strategy::TurnRecord& turn = host.turns[w / 3];
            host.waits[w].choice = w % 3 < 2 ? turn.holds[w % 3] : turn.category;
        }
        waits.insert(waits.end(), host.waits.begin(), host.waits.end());
    }
    return waits;
}

// The wait's state, then the choice made in it, as the game's loops do.
// Nothing of the advice is kept, so that millions of them cost no memory.
void playWait(game::GameState& played, coach::Coach& coach, const Wait& wait) {
    played.dice = wait.dice;
    played.held = {};
    played.rowUsed = wait.rowUsed;
    played.rowScore = wait.rowScore;
    played.turnNumber = wait.turnNumber;
    const game::ChoiceAt at{wait.turnNumber, wait.throwNumber};
    std::optional<game::CoachAdvice> advice = coach.adviseWait(played, at);
    benchmark::DoNotOptimize(advice);
    game::Choice choice{at, 0, 0};
    if (wait.throwNumber < 3) {
        for (int p = 1; p <= game::DiceCount; ++p) {
            played.held[p] = static_cast<std::int16_t>(wait.choice >> (p - 1) & 1);
        }
        choice.holds = static_cast<std::uint8_t>(wait.choice);
    } else {
        choice.row = strategy::categoryRow(wait.choice);
        played.rowUsed[choice.row] = 1;
    }
    coach.choiceMade(played, choice);
}

void CoachDecision(benchmark::State& state) {
    const std::vector<Wait> waits = recordedWaits();
    const auto played = std::make_unique<game::GameState>();
    auto coach = std::make_unique<coach::Coach>(table());
    std::size_t i = 0;
    for (auto _ : state) {
        if (i == waits.size()) {
            // A new coach for each round of the games, so its record stays small.
            coach = std::make_unique<coach::Coach>(table());
            i = 0;
        }
        playWait(*played, *coach, waits[i++]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CoachDecision)->Unit(benchmark::kMicrosecond);

// The compact table that the game ships, read in place as the desktop
// reads its mapped file: its few blocks kept decoded are decoded again as
// each game moves on through the blocks.
const std::vector<std::uint8_t>& compactBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(JATSI_STRATEGY_COMPACT, std::ios::binary);
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

const strategy::ValueTable& compactTable() {
    static const strategy::ValueTable loaded = [] {
        std::string error;
        std::optional<strategy::ValueTable> table =
            strategy::ValueTable::inPlace(compactBytes(), nullptr, &error);
        if (!table) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        return std::move(*table);
    }();
    return loaded;
}

void CoachDecisionOnCompactTable(benchmark::State& state) {
    const std::vector<Wait> waits = recordedWaits();
    const auto played = std::make_unique<game::GameState>();
    auto coach = std::make_unique<coach::Coach>(compactTable());
    std::size_t i = 0;
    // The slowest wait, where the blocks a turn reads are decoded: the
    // target is for every wait, not for their mean.
    std::chrono::steady_clock::duration slowest{};
    for (auto _ : state) {
        if (i == waits.size()) {
            coach = std::make_unique<coach::Coach>(compactTable());
            i = 0;
        }
        const auto began = std::chrono::steady_clock::now();
        playWait(*played, *coach, waits[i++]);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - began);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["slowest_us"] = std::chrono::duration<double, std::micro>(slowest).count();
}
BENCHMARK(CoachDecisionOnCompactTable)->Unit(benchmark::kMicrosecond);

void CoachReview(benchmark::State& state) {
    const std::vector<Wait> waits = recordedWaits();
    const auto played = std::make_unique<game::GameState>();
    coach::Coach coach(table());
    for (std::size_t w = 0; w < 45; ++w) {
        playWait(*played, coach, waits[w]);
    }
    for (auto _ : state) {
        std::optional<game::CoachAdvice> review = coach.reviewGame(*played);
        benchmark::DoNotOptimize(review);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CoachReview)->Unit(benchmark::kMicrosecond);

// What the desktop does at start-up: the header and directory checked, the
// start's block decoded.
void LoadCompactTable(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = compactBytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(strategy::ValueTable::inPlace(bytes, nullptr));
    }
}
BENCHMARK(LoadCompactTable)->Unit(benchmark::kMicrosecond);

// Every block decoded and checked, as --stats and --review do up front.
void DecodeEveryCompactBlock(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = compactBytes();
    for (auto _ : state) {
        const std::optional<strategy::ValueTable> table = strategy::ValueTable::inPlace(
            bytes, nullptr, nullptr, strategy::ValueTable::CompactBlockCount);
        benchmark::DoNotOptimize(table->checkEveryBlock());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(DecodeEveryCompactBlock)->Unit(benchmark::kMillisecond);

} // namespace
