#include "game/main_sequence.h"

#include "game/turn.h"
#include "highscores/top_ten.h"
#include "screen/dice_images.h"
#include "screen/failure.h"
#include "screen/score_sheet.h"
#include "screen/services.h"
#include "state/random.h"
#include "state/wait.h"

namespace game {

void buildCipherAlphabet(CipherAlphabet& alphabet) {
    // Entry 0 stays the empty string: no entry holds the character of code 0.
    for (int code = 1; code <= 255; ++code) {
        alphabet[static_cast<std::size_t>(code)] = std::string(1, static_cast<char>(code));
    }
}

void startGame(Game& game) {
    GameState& state = game.state;
    // Until the policy switches below, a failing service ends the program.
    screen::setGraphicsMode(game);
    screen::clearScreen(game);
    seedRandom(game);
    state.failurePolicy = FailurePolicy::SkipFailedStep;
    buildCipherAlphabet(state.cipherAlphabet);
    // The totals and the bonus start as used so the sheet shows their 0 from
    // the first drawing; the same flag keeps them out of the menu.
    state.rowUsed[ScoreRow::UpperTotal] = 1;
    state.rowUsed[ScoreRow::Bonus] = 1;
    state.rowUsed[ScoreRow::GrandTotal] = 1;
    // The seven image buffers are part of GameState and exist already.
    screen::loadImages(game);
    screen::drawScoreSheet(game);
}

void playGameTurn(Game& game, std::int16_t turnNumber) {
    game.state.turnNumber = turnNumber;
    playTurn(game);
    screen::drawScoreSheet(game);
}

void finishGame(Game& game) {
    gameOver(game);
    highscores::runHighScores(game);
    screen::endProgram(game);
}

void runGame(Game& game) {
    startGame(game);
    for (std::int16_t turn = 1; turn <= TurnCount; ++turn) {
        playGameTurn(game, turn);
    }
    finishGame(game);
}

} // namespace game
