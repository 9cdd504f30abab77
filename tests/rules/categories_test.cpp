/*
 * Checks which score each category gets for five given dice. The first test runs a table of hands
 * through a fresh GameState and compares fifteen rows of each result; the second marks some rows
 * as used beforehand and checks that the evaluation leaves their scores alone. Both work on the
 * bare state, with no display and no host.
 */
#include "rules/categories.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

namespace {

using game::ScoreRow;

// Rows 1-6, then 9-17, in the order of the evaluation.
constexpr std::array<int, 15> CategoryRows{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// The values follow CategoryRows and not the row numbers: values[6] belongs to row 9, since rows 7
// and 8 are left out.
struct Case {
    std::array<std::int16_t, 5> dice;
    std::array<int, 15> values;
};

game::GameState evaluated(const std::array<std::int16_t, 5>& dice) {
    game::GameState state;
    state.dice.items = dice;
    scoring::evaluateCategories(state);
    return state;
}

TEST(EvaluateCategories, ValueOfEveryCategoryForTypicalHands) {
    // Five equal dice count as a pair and as three and four of a kind, but not as two pairs or a
    // full house: 2 2 2 2 2 gives 4, 6 and 8, and 0 for the other two. Of two pairs the higher one
    // scores as the pair, so 1 3 3 5 5 gives 10 there and 16 for both.
    const Case cases[] = {
        {{2, 2, 2, 2, 2}, {0, 10, 0, 0, 0, 0, 4, 0, 6, 8, 0, 0, 0, 50, 10}},
        {{1, 1, 2, 2, 2}, {2, 6, 0, 0, 0, 0, 4, 6, 6, 0, 8, 0, 0, 0, 8}},
        {{3, 3, 4, 4, 4}, {0, 0, 6, 12, 0, 0, 8, 14, 12, 0, 18, 0, 0, 0, 18}},
        {{1, 1, 1, 6, 6}, {3, 0, 0, 0, 0, 12, 12, 14, 3, 0, 15, 0, 0, 0, 15}},
        {{1, 3, 3, 5, 5}, {1, 0, 6, 0, 10, 0, 10, 16, 0, 0, 0, 0, 0, 0, 17}},
        {{1, 1, 1, 1, 6}, {4, 0, 0, 0, 0, 6, 2, 0, 3, 4, 0, 0, 0, 0, 10}},
        {{1, 6, 6, 6, 6}, {1, 0, 0, 0, 0, 24, 12, 0, 18, 24, 0, 0, 0, 0, 25}},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 15, 0, 0, 15}},
        {{2, 3, 4, 5, 6}, {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 20, 0, 20}},
        {{1, 2, 3, 4, 6}, {1, 2, 3, 4, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 16}},
        {{1, 3, 4, 5, 6}, {1, 0, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 19}},
        {{6, 6, 6, 6, 6}, {0, 0, 0, 0, 0, 30, 12, 0, 18, 24, 0, 0, 0, 50, 30}},
        {{1, 1, 3, 4, 4}, {2, 0, 3, 8, 0, 0, 8, 10, 0, 0, 0, 0, 0, 0, 13}},
        {{2, 3, 3, 5, 6}, {0, 2, 6, 0, 5, 6, 6, 0, 0, 0, 0, 0, 0, 0, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.dice));
        const game::GameState state = evaluated(c.dice);
        for (std::size_t i = 0; i < CategoryRows.size(); ++i) {
            EXPECT_EQ(state.rowScore[CategoryRows[i]], c.values[i]) << "row " << CategoryRows[i];
        }
    }
}

TEST(EvaluateCategories, FilledRowsAndTotalsAreLeftAlone) {
    game::GameState state;
    state.dice.items = {6, 6, 6, 6, 6};
    state.rowUsed[ScoreRow::FiveOfAKind] = 1; // filled earlier with 0
    state.rowUsed[ScoreRow::Sixes] = 1;
    // Five sixes would give 30 here, so 12 shows whether the row was overwritten.
    state.rowScore[ScoreRow::Sixes] = 12;
    testing_support::markTotalsUsed(state);
    scoring::evaluateCategories(state);
    EXPECT_EQ(state.rowScore[ScoreRow::FiveOfAKind], 0) << "no award for a second five of a kind";
    EXPECT_EQ(state.rowScore[ScoreRow::Sixes], 12);
    EXPECT_EQ(state.rowScore[ScoreRow::UpperTotal], 0);
    EXPECT_EQ(state.rowScore[ScoreRow::Bonus], 0);
    EXPECT_EQ(state.rowScore[ScoreRow::GrandTotal], 0);
    // Chance is still open and takes 5 * 6 = 30, which shows that the evaluation did run.
    EXPECT_EQ(state.rowScore[ScoreRow::Chance], 30);
}

} // namespace
