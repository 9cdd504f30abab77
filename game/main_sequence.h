// The program's main sequence.
#pragma once

#include "game/game.h"

namespace game {

// Start-up, fifteen turns, the top-ten list, the end. Never returns: ends
// through the host.
[[noreturn]] void runGame(Game& game);

// Fills entries 1..255 with the one-character strings of their codes.
void buildCipherAlphabet(CipherAlphabet& alphabet);

} // namespace game
