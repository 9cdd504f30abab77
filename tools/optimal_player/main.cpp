// Plays whole games through the game's own loop on the headless host,
// always taking the advice, and prints the mean score with its standard
// error and the games played a second:
//
//   jatsi_optimal_player [--games N] [--threads T] [--first K] [--table PATH]
//
// Game k is seeded as a start at clock reading k hundredths of a second,
// for k = K .. K + N - 1. Each game's sheet is checked against the
// strategy's own account of it: the same total, no expected point lost.
#include "tools/optimal_player/policy_host.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Each worker keeps its own copy and folds it into a shared one at the end. The starting values
// leave that merge unchanged for a worker that got no game: the sums add 0, and a lowest of 1000
// loses to any smaller score in std::min.
struct Totals {
    double sum = 0;
    double squares = 0;
    int lowest = 1000;
    int highest = 0;
    std::uint64_t games = 0;
    std::uint64_t disagreements = 0;
    double worstLoss = 0;
};

// Ends the process with status 2 and does not return. The option loop relies on that: after a call
// it would otherwise go on to read a value that is not there.
void usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--games N] [--threads T] [--first K] [--table PATH]\n",
                 program);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t games = 100000;
    std::uint64_t first = 0;
    // hardware_concurrency may return 0 when the count is unknown, and the outer max turns that
    // into one thread. Sixteen cores give 6, two give 2.
    unsigned threads = std::max(1U, std::min(6U, std::thread::hardware_concurrency()));
    std::string tablePath = JATSI_STRATEGY_VALUES;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Each option takes a value, so a lone last argument ends here whatever its name.
        if (i + 1 >= argc) {
            usage(argv[0]);
        }
        const char* value = argv[++i];
        if (option == "--games") {
            games = std::strtoull(value, nullptr, 10);
        } else if (option == "--threads") {
            threads = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else if (option == "--first") {
            first = std::strtoull(value, nullptr, 10);
        } else if (option == "--table") {
            tablePath = value;
        } else {
            usage(argv[0]);
        }
    }
    // A day has 24 * 60 * 60 * 100 = 8640000 hundredths, and clockOfGame wraps at that number, so
    // a higher game number would replay an earlier clock reading. With --first 8639999 one game is
    // accepted and two are refused. Text that is no number parses as 0, so --games abc is refused
    // here too.
    if (games == 0 || threads == 0 || first + games > 8640000U) {
        std::fprintf(stderr, "%s: 1 to 8 640 000 games in all, at least one thread\n", argv[0]);
        return 2;
    }
    std::string error;
    const std::optional<strategy::ValueTable> loaded =
        strategy::ValueTable::load(tablePath, &error);
    if (!loaded) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    // All the workers read this one table through references, so loaded has to outlive the joins
    // below.
    const strategy::ValueTable& table = *loaded;
    // The players' threads may fail to start (std::system_error).
    try {
        const auto begin = std::chrono::steady_clock::now();
        // Hands out the game numbers. The increment is atomic, so no two workers get the same one,
        // and a slow game holds up only its own worker. With first 10 and games 3 the numbers
        // played are 10, 11 and 12; a worker stops at the first number from 13 up.
        std::atomic<std::uint64_t> next{first};
        Totals totals;
        std::mutex totalsLock;
        auto play = [&] {
            // One policy for each worker, since a policy replaces its cached turn analysis as it
            // plays and sharing it would be a data race.
            player::OptimalPolicy policy(table);
            Totals mine;
            for (std::uint64_t game = next++; game < first + games; game = next++) {
                const player::PlayedGame played =
                    player::playGame(policy, player::clockOfGame(game));
                const strategy::GameAccount account = strategy::accountGame(table, played.turns);
                // Two independent totals are compared: the game's own sheet and the score the
                // account works out from the recorded throws, holds and categories.
                if (account.score != played.score || played.turns.size() != 15) {
                    ++mine.disagreements;
                }
                mine.worstLoss = std::max(mine.worstLoss, account.loss);
                mine.sum += played.score;
                mine.squares += static_cast<double>(played.score) * played.score;
                mine.lowest = std::min(mine.lowest, played.score);
                mine.highest = std::max(mine.highest, played.score);
                ++mine.games;
            }
            // Taken once for each worker, after its last game, so the games themselves run without
            // waiting on the lock.
            const std::lock_guard<std::mutex> hold(totalsLock);
            totals.sum += mine.sum;
            totals.squares += mine.squares;
            totals.lowest = std::min(totals.lowest, mine.lowest);
            totals.highest = std::max(totals.highest, mine.highest);
            totals.games += mine.games;
            totals.disagreements += mine.disagreements;
            totals.worstLoss = std::max(totals.worstLoss, mine.worstLoss);
        };
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back(play);
        }
        for (std::thread& thread : pool) {
            // The totals are read below without the lock, which is sound only once every worker
            // has ended. The workers also refer to locals of this block.
            thread.join();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        const auto n = static_cast<double>(totals.games);
        const double mean = totals.sum / n;
        // Sample variance from the running sums, with n - 1 as divisor. Scores 200 and 300 give
        // sum 500, squares 130000 and mean 250, so (130000 - 125000) / 1 = 5000; the standard
        // error is then sqrt(5000 / 2) = 50.
        const double variance = (totals.squares - n * mean * mean) / (n - 1);
        const double standardError = std::sqrt(variance / n);
        const double expected = table.value(strategy::AllCategories, 0);
        std::printf("%llu games (clock readings %llu..%llu hundredths) on %u threads\n",
                    static_cast<unsigned long long>(totals.games),
                    static_cast<unsigned long long>(first),
                    static_cast<unsigned long long>(first + games - 1), threads);
        std::printf("mean score %.3f, standard error %.3f, standard deviation %.2f, "
                    "lowest %d, highest %d\n",
                    mean, standardError, std::sqrt(variance), totals.lowest, totals.highest);
        std::printf("expected %.4f: mean - expected = %+.3f = %+.2f standard errors\n", expected,
                    mean - expected, (mean - expected) / standardError);
        std::printf("%.0f games a second (%.1f s in all)\n", n / took.count(), took.count());
        std::printf("sheets that disagree with the strategy's account: %llu; "
                    "largest expected loss in a game: %.3g\n",
                    static_cast<unsigned long long>(totals.disagreements), totals.worstLoss);
        // Only a disagreement in the sheets changes the exit status. The largest loss and the
        // distance from the expected mean are printed for the reader to judge.
        return totals.disagreements == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
}
