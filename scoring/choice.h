// The end of a turn: the category menu, the player's choice and the totals.
#pragma once

#include "rules/categories.h"
#include "state/game.h"
#include "state/state.h"

#include <string_view>

namespace scoring {

// Evaluates, shows the menu, waits for the key of an open category (Escape
// ends the program), enters it, resets the other open rows, updates the
// totals, redraws the sheet and blanks the menu.
void scoreTurn(game::Game& game);

// A category's name as its menu line shows it (code page 437), and the key
// that chooses it there, for a score row that the menu lists (1..6, 9..17).
std::string_view menuName(int row);
char menuKey(int row);

void showCategoryMenu(game::Game& game);
void readCategoryChoice(game::Game& game);
void resetOpenRows(game::GameState& state);
void updateTotals(game::GameState& state);
void clearCategoryMenu(game::Game& game);

} // namespace scoring
