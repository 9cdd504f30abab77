// The program's main sequence.
#pragma once

#include "game/game.h"

namespace game {

// Start-up, fifteen turns, the end. Never returns: ends through the host.
[[noreturn]] void runGame(Game& game);

} // namespace game
