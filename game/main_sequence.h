// The program's main sequence.
#pragma once

#include "state/game.h"

#include <cstdint>

namespace game {

// Start-up, fifteen turns, the top-ten list, the end. Never returns: ends
// through the host.
[[noreturn]] void runGame(Game& game);

// The three stretches of runGame, in its order, so that a game can also be
// run turn by turn. Start-up: the display, the generator, the tables, the
// images and the first sheet.
void startGame(Game& game);
// Turn turnNumber (1..15) and the sheet drawn once more after it.
void playGameTurn(Game& game, std::int16_t turnNumber);
// The top-ten phase and the orderly end.
[[noreturn]] void finishGame(Game& game);

// Fills entries 1..255 with the one-character strings of their codes.
void buildCipherAlphabet(CipherAlphabet& alphabet);

} // namespace game
