// The ruled score sheet on the right of the screen.
#pragma once

#include "state/game.h"
#include "state/state.h"

#include <array>
#include <string_view>

namespace screen {

// The labels of the eighteen rows, code page 437, top to bottom.
extern const std::array<std::string_view, game::ScoreRow::Count> ScoreSheetLabels;

constexpr int SheetLabelColumn = 51;
constexpr int SheetValueColumn = 64;
constexpr int SheetFirstTextRow = 4; // row i of the sheet stands on text row i + 3

// Draws labels, the values of used rows and the rules over whatever is on the
// screen; leaves the cursor at row 22, column 1.
void drawScoreSheet(game::Game& game);

} // namespace screen
