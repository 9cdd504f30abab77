/*
 * Brings a game straight to its end without playing it, either in an object the caller already
 * holds or in a new one handed over with its ownership.
 */
#include "tests/fuzz/end_of_game.h"

#include "game/main_sequence.h"
#include "screen/services.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

void prepareEndOfGame(EndOfGame& end, std::int16_t total) {
    game::Game& game = end.game;
    // Must precede the clearing; with no result to return, a failure here ends the process.
    if (!screen::setGraphicsMode(game)) {
        std::fputs("end_of_game: the headless display did not open\n", stderr);
        std::abort();
    }
    screen::clearScreen(game);
    game.state.failurePolicy = game::FailurePolicy::SkipFailedStep;
    game::buildCipherAlphabet(game.state.cipherAlphabet);
    // Rows count from 1, with Count itself included.
    for (int row = 1; row <= game::ScoreRow::Count; ++row) {
        game.state.rowUsed[row] = 1;
    }
    game.state.rowScore[game::ScoreRow::Chance] = total;
    game.state.rowScore[game::ScoreRow::GrandTotal] = total;
}

std::unique_ptr<EndOfGame> makeEndOfGame(std::int16_t total) {
    auto end = std::make_unique<EndOfGame>();
    prepareEndOfGame(*end, total);
    return end;
}

} // namespace fuzzing
