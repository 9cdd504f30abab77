// What the five sorted dice would score in every category still open.
#pragma once

#include "game/state.h"

namespace scoring {

// Writes the value of every open category row for the ascending dice. Open
// rows must hold 0 on entry: the number rows add to it.
void evaluateCategories(game::GameState& state);

} // namespace scoring
