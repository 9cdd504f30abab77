/*
 * Paints the score sheet from the game state in one pass: labels and values first, then the grid
 * and two heavy bands over them. Text is placed by character cell and rules by pixel, so both sets
 * of constants have to move together.
 */
#include "screen/score_sheet.h"

#include "screen/cp437.h"
#include "screen/services.h"

namespace screen {

using namespace literals;

const std::array<std::string_view, game::ScoreRow::Count> ScoreSheetLabels{
    "Ykköset"_cp437,  "Kakkoset"_cp437,    "Kolmoset"_cp437,    "Neloset"_cp437,
    "Viitoset"_cp437, "Kuutoset"_cp437,    "Yhteensä"_cp437,    "Bonus"_cp437,
    "Pari"_cp437,     "Kaksi paria"_cp437, "Kolme samaa"_cp437, "Neljä samaa"_cp437,
    "Täyskäsi"_cp437, "Pieni suora"_cp437, "Iso suora"_cp437,   "Jatsi"_cp437,
    "Sattuma"_cp437,  "Yhteensä"_cp437,
};

namespace {

// The ruled frame, in pixels.
constexpr int RuleLeft = 395;
constexpr int RuleRight = 540;
constexpr int RuleTop = 47;
constexpr int RuleBottom = 335;
// Equals the height of a text row. Sheet row 1, on text row 4, covers y 48 to 63, and its rules
// are at 47 and 63; the nineteenth rule falls at 47 + 16 * 18 = 335, which is RuleBottom.
constexpr int RuleSpacing = 16;
constexpr int RuleCount = 19;
constexpr int ValueDividerX = 505;
// Heavy bands under the bonus and above the grand total.
constexpr int BonusBandTop = 174;
constexpr int BonusBandBottom = 176;
// Each band is three pixels thick and centred on a rule: 175 = 47 + 16 * 8 below row 8, and 319 =
// 47 + 16 * 17 above row 18.
constexpr int GrandTotalBandTop = 318;
constexpr int GrandTotalBandBottom = 320;

} // namespace

void drawScoreSheet(game::Game& game) {
    const game::GameState& state = game.state;
    for (int row = 1; row <= game::ScoreRow::Count; ++row) {
        const int textRow = row + SheetFirstTextRow - 1;
        locate(game, textRow, SheetLabelColumn);
        printString(game, ScoreSheetLabels[static_cast<std::size_t>(row - 1)], Ending::Newline);
        if (state.rowUsed[row] == 1) {
            // The label's newline has already moved the cursor down, so it is set back to this
            // row.
            locate(game, textRow, SheetValueColumn);
            printNumber(game, state.rowScore[row], Ending::Newline);
        }
    }
    // Rules come after the text: they run through the value cells' sign blanks.
    for (int rule = 0; rule < RuleCount; ++rule) {
        const int y = RuleTop + RuleSpacing * rule;
        drawLine(game, {RuleLeft, y}, {RuleRight, y});
    }
    for (const int x : {RuleLeft, ValueDividerX, RuleRight}) {
        drawLine(game, {x, RuleTop}, {x, RuleBottom});
    }
    drawBox(game, {RuleLeft, BonusBandTop}, {RuleRight, BonusBandBottom}, White, BoxStyle::Filled);
    drawBox(game, {RuleLeft, GrandTotalBandTop}, {RuleRight, GrandTotalBandBottom}, White,
            BoxStyle::Filled);
}

} // namespace screen
