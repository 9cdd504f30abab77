// The end of a turn: the category menu, the player's choice and the totals.
#pragma once

#include "game/game.h"
#include "game/state.h"

namespace scoring {

constexpr int BonusThreshold = 63;
constexpr int BonusValue = 50;

// Evaluates, shows the menu, waits for the key of an open category (Escape
// ends the program), enters it, resets the other open rows, updates the
// totals, redraws the sheet and blanks the menu.
void scoreTurn(game::Game& game);

void showCategoryMenu(game::Game& game);
void readCategoryChoice(game::Game& game);
void resetOpenRows(game::GameState& state);
void updateTotals(game::GameState& state);
void clearCategoryMenu(game::Game& game);

} // namespace scoring
