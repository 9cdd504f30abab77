// One turn: three throws with the choice of holds after the first two.
#pragma once

#include "game/game.h"
#include "game/state.h"

namespace game {

void playTurn(Game& game);
void sortDice(GameState& state);
void selectHolds(Game& game);
void toggleHold(Game& game, int position);

} // namespace game
