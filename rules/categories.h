// The rules of scoring: what the five sorted dice would score in every
// category still open, and the upper section's bonus.
#pragma once

#include "state/state.h"

namespace scoring {

// An upper section of BonusThreshold points or more earns BonusValue.
constexpr int BonusThreshold = 63;
constexpr int BonusValue = 50;

// Writes the value of every open category row for the ascending dice. Open
// rows must hold 0 on entry: the number rows add to it.
void evaluateCategories(game::GameState& state);

} // namespace scoring
