// Whole games on the headless host: start-up, fifteen turns without holds,
// the top-ten phase with a name typed into an empty list kept in memory, and
// the final key. Each game starts from a fresh context and a new clock, so
// the dice differ from game to game as they do between real runs.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "hosts/headless/headless_host.h"
#include "state/game.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Two throws, then one open category a turn in menu order; the sum of five
// dice in the last one puts the total above the empty list's zeros, so the
// name is asked for.
std::string wholeGameKeys() {
    std::string keys;
    for (const char category : std::string_view("1234567890qwert")) {
        keys += "<Enter> <Enter> ";
        keys += category;
        keys += ' ';
    }
    return keys + "Bench <Enter> x";
}

void WholeGame(benchmark::State& benchmarkState) {
    const std::string keys = wholeGameKeys();
    float clock = 36000.0F;
    for (auto _ : benchmarkState) {
        hosts::headless::HeadlessHost host;
        host.clockSeconds = clock;
        clock += 0.01F;
        host.addScript(keys);
        const auto game = std::make_unique<game::Game>(host);
        int status = -1;
        try {
            game::runGame(*game);
        } catch (const hosts::headless::HostExit& exit) {
            status = exit.status;
        } catch (const hosts::headless::ScriptExhausted&) {
        }
        const auto file = host.fileSystem.files.find(highscores::HighScoreFileName);
        // A run that did not reach the saved list measured something else.
        if (status != 0 || !host.script.empty() || file == host.fileSystem.files.end() ||
            file->second.bytes.size() != highscores::HighScoreFileSize) {
            benchmarkState.SkipWithError("the scripted game did not end with a saved list");
            break;
        }
        benchmark::DoNotOptimize(game->state);
    }
    benchmarkState.SetItemsProcessed(benchmarkState.iterations());
    benchmarkState.SetLabel("whole games");
}
BENCHMARK(WholeGame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
