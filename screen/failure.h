// The two ways a game leaves the program: the failure policy, which decides
// what a failing service does, and endProgram, the orderly end.
#pragma once

#include "state/game.h"

#include <string_view>

namespace screen {

constexpr int FatalExitStatus = 255;
// Control+C in the name entry: the status of an interrupted program, as when
// the same key interrupts it in a terminal.
constexpr int BreakExitStatus = 130;

// Called by a service that failed, with where it happened. Under the fatal
// policy it reports "Illegal function call", waits for a key and exits with
// 255; under skip-failed-step it returns at once and the caller abandons the
// rest of its step.
void reportFailure(game::Game& game, std::string_view where);

// Restores the display and exits, with status 0 unless told otherwise,
// showing nothing.
[[noreturn]] void endProgram(game::Game& game, int status = 0);

} // namespace screen
