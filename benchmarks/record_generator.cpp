// A record of many games for the benchmarks of --stats and --review: each a
// game played through the game's own loop on the headless host by a player
// choosing at random (every third one by the greedy player, for scores of a
// real spread), each line as the game keeps it.
//
//   jatsi_record_generator FILE [GAMES]   (default 10000 games)
#include "game/main_sequence.h"
#include "hosts/headless/headless_host.h"
#include "record/game_record.h"
#include "record/recorder.h"
#include "tests/record/playing_host.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// One game of the policy's, as the record keeps it.
std::optional<record::GameRecord> played(player::Policy& policy, std::uint64_t seed) {
    record_test::PlayingHost host{policy};
    const auto game = std::make_unique<game::Game>(host);
    std::optional<record::GameRecord> kept;
    record::GameRecorder recorder([&](record::GameRecord& done) { kept = done; });
    host.clockSeconds = player::clockOfGame(seed);
    host.watch(game->state);
    host.addScript("Matti<Enter>x");
    game->recorder = &recorder;
    try {
        game::runGame(*game);
    } catch (const hosts::headless::HostExit&) {
    }
    return kept;
}

// A distinct end for game number n: one game a minute from 2025-01-01.
std::string endOf(long n) {
    const long minutes = n;
    const long days = minutes / (24 * 60);
    char text[40];
    std::snprintf(text, sizeof text, "2025-%02ld-%02ldT%02ld:%02ld:00+02:00", 1 + (days / 28) % 12,
                  1 + days % 28, (minutes / 60) % 24, minutes % 60);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: jatsi_record_generator FILE [GAMES]\n");
        return 2;
    }
    const long games = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 10000;
    std::FILE* out = std::fopen(argv[1], "wx");
    if (out == nullptr || games <= 0) {
        std::fprintf(stderr, "jatsi_record_generator: cannot make %s (a new file)\n", argv[1]);
        return 1;
    }
    for (long n = 0; n < games; ++n) {
        const auto seed = static_cast<std::uint64_t>(n) + 1;
        player::RandomPolicy random(seed);
        player::GreedyPolicy greedy;
        player::Policy& policy = n % 3 == 2 ? static_cast<player::Policy&>(greedy) : random;
        std::optional<record::GameRecord> game = played(policy, seed);
        if (!game) {
            std::fprintf(stderr, "jatsi_record_generator: game %ld was not kept\n", n + 1);
            return 1;
        }
        game->gameVersion = "0.1.0";
        game->ended = endOf(n);
        std::fprintf(out, "%s\n", record::recordLine(*game).c_str());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
