/*
 * Plays the scoring step of a turn on a game whose keys come from a script: the menu of open
 * categories, the key that picks one, and the totals that follow. Most tests call one of these
 * steps alone, and one runs them together through scoreTurn. The steps share rowUsed: a row with 1
 * there is left out of the menu, can't be picked and keeps its score when the open rows are reset.
 * The tests of the totals and of the reset need no keys or screen and use a bare GameState.
 */
#include "rules/categories.h"
#include "scoring/choice.h"
#include "screen/cp437.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

namespace {

using game::ScoreRow;
using testing_support::makeTestGame;
using testing_support::readText;
using namespace screen::literals;

// Marks the three total rows as used, so that only the fifteen categories are open. The dice are
// set but not evaluated: a test that needs the values calls evaluateCategories itself or goes
// through scoreTurn.
std::unique_ptr<testing_support::TestGame> atScoring(std::array<std::int16_t, 5> dice) {
    auto test = makeTestGame();
    game::GameState& state = test->game.state;
    testing_support::markTotalsUsed(state);
    state.dice.items = dice;
    return test;
}

TEST(ShowCategoryMenu, ListsOpenCategoriesWithTheirValues) {
    auto test = atScoring({1, 1, 2, 2, 2});
    game::Game& game = test->game;
    scoring::evaluateCategories(game.state);
    game.state.rowUsed[ScoreRow::Pair] = 1; // a filled category leaves no gap
    scoring::showCategoryMenu(game);
    // A key stays with its category: with the pair filled, 7 is missing and two pairs, still on
    // key 8, moves up to text row 7. That leaves fourteen lines, in text rows 1 to 14.
    const std::string_view lines[]{
        "1) Ykköset (2)"_cp437,     "2) Kakkoset (6)"_cp437,    "3) Kolmoset (0)"_cp437,
        "4) Neloset (0)"_cp437,     "5) Viitoset (0)"_cp437,    "6) Kuutoset (0)"_cp437,
        "8) Kaksi paria (6)"_cp437, "9) Kolme samaa (6)"_cp437, "0) Neljä samaa (0)"_cp437,
        "Q) Täyskäsi (8)"_cp437,    "W) Pieni suora (0)"_cp437, "E) Iso suora (0)"_cp437,
        "R) Jatsi (0)"_cp437,       "T) Sattuma (8)"_cp437,
    };
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const int textRow = static_cast<int>(i) + 1;
        EXPECT_EQ(readText(game.display, textRow, 1, static_cast<int>(lines[i].size())), lines[i]);
    }
    // The row after the fourteen lines is blank and the cursor waits at its start.
    EXPECT_EQ(readText(game.display, 15, 1, 19), std::string(19, ' '));
    EXPECT_EQ(game.display.textRow, 15);
    EXPECT_EQ(game.display.textColumn, 1);
}

TEST(ScoreTurn, ChosenCategoryKeepsItsValueAndTheOthersReturnToZero) {
    auto test = atScoring({3, 3, 4, 4, 4});
    game::Game& game = test->game;
    // x, y and F6 belong to no category and are passed over; Q picks the full house, worth 3 + 3 +
    // 4 + 4 + 4 = 18.
    test->host.addScript("x y <F6> Q");
    scoring::scoreTurn(game);
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const bool chosen = row == ScoreRow::FullHouse;
        const bool total =
            row == ScoreRow::UpperTotal || row == ScoreRow::Bonus || row == ScoreRow::GrandTotal;
        // The totals count as used because atScoring marked them, not because of the choice.
        EXPECT_EQ(game.state.rowUsed[row], chosen || total ? 1 : 0);
        // No number row is filled, so the upper total and the bonus stay at 0 and the grand total
        // is the full house alone. The other categories had values while the menu was shown, and
        // those must be gone again.
        const int expected = chosen || row == ScoreRow::GrandTotal ? 18 : 0;
        EXPECT_EQ(game.state.rowScore[row], expected);
    }
    // The menu is blanked again and the sheet shows the choice.
    for (int textRow = 1; textRow <= 20; ++textRow) {
        EXPECT_EQ(readText(game.display, textRow, 1, 25), std::string(25, ' ')) << textRow;
    }
    EXPECT_EQ(readText(game.display, 16, 65, 2, 0, 15), "18");
}

TEST(ReadCategoryChoice, KeysChooseOnlyOpenCategoriesInEitherCase) {
    struct Case {
        const char* name;
        std::string_view script;
        int chosenRow;
    };
    const Case cases[] = {
        {"lower-case letter", "q", ScoreRow::FullHouse},
        {"upper-case letter", "T", ScoreRow::Chance},
        {"zero is four of a kind", "0", ScoreRow::FourOfAKind},
        {"key of a filled row is ignored", "7 9", ScoreRow::ThreeOfAKind},
        {"two-character keys never match", "<F7> <Up> <Delete> 1", ScoreRow::Ones},
        {"other keys are ignored", "a z <Enter> <Tab> <Space> <Shift> 8", ScoreRow::TwoPairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto test = atScoring({1, 2, 3, 4, 5});
        game::Game& game = test->game;
        game.state.rowUsed[ScoreRow::Pair] = 1;
        test->host.addScript(c.script);
        scoring::readCategoryChoice(game);
        EXPECT_EQ(game.state.rowUsed[c.chosenRow], 1);
        // An empty script shows that the ignored keys were read too and that nothing was chosen
        // before the last one.
        EXPECT_TRUE(test->host.script.empty());
        // Adding up all rows also catches a key that filled a wrong row on the way to the expected
        // one.
        int used = 0;
        for (int row = 1; row <= ScoreRow::Count; ++row) {
            used += game.state.rowUsed[row];
        }
        EXPECT_EQ(used, 5) << "three totals, the pair and the choice";
    }
}

TEST(ReadCategoryChoice, EscapeEndsTheProgramWithStatusZero) {
    auto test = atScoring({1, 2, 3, 4, 5});
    // The 1 would pick the ones if reading went on after Escape, so that row must still be open at
    // the end.
    test->host.addScript("<Esc> 1");
    // The headless host reports the end of the program as an exception, so the test can go on and
    // look at the state left behind.
    try {
        scoring::readCategoryChoice(test->game);
        FAIL() << "Escape did not end the program";
    } catch (const hosts::headless::HostExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_FALSE(test->host.displayOpen);
    EXPECT_EQ(test->game.state.rowUsed[ScoreRow::Ones], 0);
}

TEST(UpdateTotals, BonusAtSixtyThreeNotAtSixtyTwo) {
    struct Case {
        std::array<std::int16_t, 6> numbers;
        int bonus;
    };
    // Three of each number make 3 + 6 + 9 + 12 + 15 + 18 = 63, which just earns the bonus; one
    // point less in the ones makes 62 and earns nothing. The last case has 105, and the bonus is
    // still 50.
    const Case cases[] = {
        {{3, 6, 9, 12, 15, 18}, 50},
        {{2, 6, 9, 12, 15, 18}, 0},
        {{5, 10, 15, 20, 25, 30}, 50},
    };
    for (const Case& c : cases) {
        game::GameState state;
        for (int row = 1; row <= 6; ++row) {
            state.rowUsed[row] = 1;
            state.rowScore[row] = c.numbers[static_cast<std::size_t>(row - 1)];
        }
        // Chance must reach the grand total only. If it counted for the bonus, the second case
        // would have 62 + 20 = 82 and pass the limit.
        state.rowUsed[ScoreRow::Chance] = 1;
        state.rowScore[ScoreRow::Chance] = 20;
        scoring::updateTotals(state);
        int upper = 0;
        for (const auto value : c.numbers) {
            upper += value;
        }
        EXPECT_EQ(state.rowScore[ScoreRow::UpperTotal], upper);
        EXPECT_EQ(state.rowScore[ScoreRow::Bonus], c.bonus);
        EXPECT_EQ(state.rowScore[ScoreRow::GrandTotal], upper + c.bonus + 20);
    }
}

TEST(UpdateTotals, BonusCountsAtOnceAndStaysWhileNumberRowsAreOpen) {
    game::GameState state;
    state.rowUsed[ScoreRow::Sixes] = 1;
    state.rowScore[ScoreRow::Sixes] = 30;
    state.rowUsed[5] = 1;
    // 30 + 25 + 8 = 63 from rows 4 to 6 alone, with rows 1 to 3 still open.
    state.rowScore[5] = 25;
    state.rowUsed[4] = 1;
    state.rowScore[4] = 8;
    scoring::updateTotals(state);
    EXPECT_EQ(state.rowScore[ScoreRow::Bonus], 50);
    EXPECT_EQ(state.rowScore[ScoreRow::GrandTotal], 63 + 50);
    // The old bonus and totals must not be added in again, so a second update gives the same 113.
    scoring::updateTotals(state);
    EXPECT_EQ(state.rowScore[ScoreRow::Bonus], 50);
    EXPECT_EQ(state.rowScore[ScoreRow::GrandTotal], 63 + 50);
}

TEST(ResetOpenRows, ClearsOnlyOpenRows) {
    game::GameState state;
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        // Each row gets its own number as its score, so a kept value can be told from one that
        // came from another row.
        state.rowScore[row] = static_cast<std::int16_t>(row);
    }
    state.rowUsed[ScoreRow::Pair] = 1;
    state.rowUsed[ScoreRow::UpperTotal] = 1;
    scoring::resetOpenRows(state);
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        const bool used = row == ScoreRow::Pair || row == ScoreRow::UpperTotal;
        EXPECT_EQ(state.rowScore[row], used ? row : 0) << row;
    }
}

} // namespace
