// The top-ten phase on its own, on the headless host and without GoogleTest:
// a game as start-up leaves it, with a finished sheet of a given total, for
// the fuzz target of the top-ten file and the tool that writes its seeds.
#pragma once

#include "hosts/headless/headless_host.h"
#include "state/game.h"

#include <cstdint>
#include <memory>

namespace fuzzing {

struct EndOfGame {
    hosts::headless::HeadlessHost host;
    game::Game game{host};
};

// The display open and cleared, the failure policy at skip-failed-step, the
// cipher alphabet built and every row of the sheet used, with total as the
// grand total (and as the chance row, so the sheet adds up).
void prepareEndOfGame(EndOfGame& end, std::int16_t total);
// The same on a new game of its own.
std::unique_ptr<EndOfGame> makeEndOfGame(std::int16_t total);

} // namespace fuzzing
