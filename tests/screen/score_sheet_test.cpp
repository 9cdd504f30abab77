/*
 * Draws the score sheet into a test game and checks texts through readText, rules through single
 * pixels and one whole drawing against a stored picture. Sheet row r stands on text row r + 3,
 * with labels from column 51 and digits from column 65. Rules cross the text cells, so reads are
 * limited to the pixel lines that no rule touches. Scores and used marks must be set before
 * drawing, because the sheet is drawn from them.
 */
#include "screen/cp437.h"
#include "screen/score_sheet.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

namespace {

using game::ScoreRow;
using testing_support::makeTestGame;
using testing_support::markTotalsUsed;
using testing_support::readText;
using namespace screen::literals;

// The pixel rows of a sheet row's cells that no rule crosses: every row has a
// thin rule along its bottom, and the heavy bands reach two rows further.
std::pair<int, int> unruledLines(int row) {
    if (row == ScoreRow::Bonus || row == ScoreRow::Chance) {
        return {0, 14};
    }
    if (row == ScoreRow::Pair || row == ScoreRow::GrandTotal) {
        return {1, 15};
    }
    return {0, 15};
}

bool white(const game::Game& game, int x, int y) {
    return game.display.pixel(x, y) != 0;
}

TEST(DrawScoreSheet, FirstDrawingShowsLabelsAndOnlyTheTotals) {
    auto test = makeTestGame();
    game::Game& game = test->game;
    markTotalsUsed(game.state);
    screen::drawScoreSheet(game);

    EXPECT_EQ(readText(game.display, 4, 51, 7, 0, 15), "Ykköset"_cp437);
    EXPECT_EQ(readText(game.display, 10, 51, 8, 0, 15), "Yhteensä"_cp437);
    EXPECT_EQ(readText(game.display, 16, 51, 8, 0, 15), "Täyskäsi"_cp437);
    EXPECT_EQ(readText(game.display, 21, 51, 8, 1, 15), "Yhteensä"_cp437);
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        SCOPED_TRACE("sheet row " + std::to_string(row));
        const int textRow = row + 3;
        // Column 64 carries the value divider, so the digits are read from 65.
        const bool shown =
            row == ScoreRow::UpperTotal || row == ScoreRow::Bonus || row == ScoreRow::GrandTotal;
        const auto [first, end] = unruledLines(row);
        // A used row with score 0 shows its zero, while an unused row stays blank.
        EXPECT_EQ(readText(game.display, textRow, 65, 1, first, end), shown ? "0" : " ");
    }
    EXPECT_EQ(game.display.textRow, 22);
    EXPECT_EQ(game.display.textColumn, 1);
    testing_support::expectScreenMatches(game.display.pixels, "score_sheet_first");
}

TEST(DrawScoreSheet, RulesAndHeavyBandsStandWhereTheSheetIsRuled) {
    auto test = makeTestGame();
    game::Game& game = test->game;
    screen::drawScoreSheet(game);
    for (int k = 0; k <= 18; ++k) {
        SCOPED_TRACE("rule " + std::to_string(k));
        // Rule k is the last pixel line of sheet row k: rule 0 at y 47 closes the top and rule 18
        // at y 335 the bottom.
        const int y = 47 + 16 * k;
        EXPECT_TRUE(white(game, 395, y) && white(game, 450, y) && white(game, 540, y));
        EXPECT_FALSE(white(game, 394, y));
        EXPECT_FALSE(white(game, 541, y));
    }
    for (const int x : {395, 505, 540}) {
        SCOPED_TRACE("vertical rule at x " + std::to_string(x));
        for (int y = 47; y <= 335; ++y) {
            ASSERT_TRUE(white(game, x, y)) << "y " << y;
        }
        EXPECT_FALSE(white(game, x, 46));
        EXPECT_FALSE(white(game, x, 336));
    }
    // Bands under "Bonus" and above the grand total; none under the sixes.
    for (const int y : {174, 175, 176, 318, 319, 320}) {
        EXPECT_TRUE(white(game, 396, y) && white(game, 504, y) && white(game, 539, y)) << y;
    }
    // 173 and 177 enclose the first band and 317 and 321 the second, so each is three lines thick.
    // 158 and 160 lie on either side of a thin rule at 159.
    for (const int y : {173, 177, 317, 321, 158, 160}) {
        EXPECT_FALSE(white(game, 396, y)) << y;
    }
}

TEST(DrawScoreSheet, ValuesFollowTheSignPlaceAndEndWithABlank) {
    auto test = makeTestGame();
    game::Game& game = test->game;
    markTotalsUsed(game.state);
    game.state.rowUsed[ScoreRow::FiveOfAKind] = 1;
    game.state.rowScore[ScoreRow::FiveOfAKind] = 50;
    game.state.rowScore[ScoreRow::GrandTotal] = 374;
    screen::drawScoreSheet(game);
    EXPECT_EQ(readText(game.display, 19, 65, 3, 0, 15), "50 ");
    EXPECT_EQ(readText(game.display, 21, 65, 3, 1, 15), "374");
    // The divider at x 505 shows through the sign blank of every value.
    EXPECT_TRUE(white(game, 505, 16 * 18 + 8));
    EXPECT_FALSE(white(game, 504, 16 * 18 + 8));
}

TEST(DrawScoreSheet, DrawingTwiceChangesNoPixel) {
    auto test = makeTestGame();
    game::Game& game = test->game;
    markTotalsUsed(game.state);
    game.state.rowUsed[ScoreRow::Pair] = 1;
    game.state.rowScore[ScoreRow::Pair] = 12;
    screen::drawScoreSheet(game);
    const platform::Framebuffer first = game.display.pixels;
    // A rule drawn by xor would vanish on this second drawing.
    screen::drawScoreSheet(game);
    EXPECT_TRUE(first == game.display.pixels);
}

} // namespace
