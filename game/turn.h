// One turn: three throws with the choice of holds after the first two.
#pragma once

#include "state/game.h"
#include "state/state.h"

namespace game {

void playTurn(Game& game);
void sortDice(GameState& state);
// The choice of holds after throw 1 or 2 (which the coach needs to know).
void selectHolds(Game& game, int throwNumber = 1);
void toggleHold(Game& game, int position);

} // namespace game
