#include "strategy/advice.h"
#include "value_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using strategy::categoryBit;
using strategy::Position;
using strategy::TurnAnalysis;
using strategy::ValueTable;

constexpr int Jatsi = strategy::JatsiCategory;
constexpr int Chance = strategy::ChanceCategory;
constexpr double JatsiProbability = 347897.0 / 7558272.0; // values_test.cpp derives it

// Every keep is found again from its counts, and each with one more die
// holds that die: the holds the advice names are the keeps it ranked.
TEST(DiceSets, EveryKeepIsFoundFromItsCounts) {
    const strategy::DiceSets& sets = strategy::diceSets();
    for (int k = 0; k < strategy::KeepCount; ++k) {
        const auto& counts = sets.counts[static_cast<std::size_t>(k)];
        EXPECT_EQ(sets.keepOf(counts), k);
        if (sets.size[static_cast<std::size_t>(k)] < 5) {
            for (std::size_t face = 0; face < strategy::FaceCount; ++face) {
                auto more = counts;
                ++more[face];
                EXPECT_EQ(sets.counts[sets.withFace[static_cast<std::size_t>(k)][face]], more);
            }
        }
    }
    EXPECT_EQ(sets.keepOf({}), strategy::DiceSets::EmptyKeep);
    EXPECT_EQ(sets.keepOf({5, 0, 0, 0, 0, 0}), 0); // five ones, the first throw
}

TEST(AdviseHolds, ChanceAloneKeepsTheHighDice) {
    // Before the third throw a die is kept at 4 or more (a throw is worth
    // 3.5); before the second at 5 or more (a die then is worth 4.25).
    const ValueTable table = ValueTable::compute(1, categoryBit(Chance));
    const TurnAnalysis turn(table, categoryBit(Chance), 20);
    const Position second{categoryBit(Chance), 20, {1, 2, 4, 5, 6}, 2, 100};
    const strategy::HoldAdvice late = strategy::adviseHolds(turn, second);
    EXPECT_EQ(late.best.holds, 0b11100);
    EXPECT_NEAR(late.best.value, 100 + 15 + 2 * 3.5, 1e-9);
    // Next: the 4 thrown again as well.
    ASSERT_TRUE(late.nextBest);
    EXPECT_EQ(late.nextBest->holds, 0b11000);
    EXPECT_NEAR(late.nextBest->value, 100 + 11 + 3 * 3.5, 1e-9);

    const Position first{categoryBit(Chance), 20, {1, 2, 4, 5, 6}, 1, 100};
    const strategy::HoldAdvice early = strategy::adviseHolds(turn, first);
    EXPECT_EQ(early.best.holds, 0b11000);
    EXPECT_NEAR(early.best.value, 100 + 11 + 3 * 4.25, 1e-9);
    EXPECT_NEAR(strategy::holdCost(turn, first, 0), 11 + 3 * 4.25 - 5 * 4.25, 1e-9);
}

TEST(AdviseHolds, JatsiAloneKeepsTheThreeOfAKind) {
    // From three equal dice with two throws left: 1/36 at once, 10/36 four
    // and then 1/6, 25/36 three and then 1/36: 121/1296.
    const ValueTable table = ValueTable::compute(1, categoryBit(Jatsi));
    const Position position{categoryBit(Jatsi), 0, {2, 2, 2, 5, 6}, 1, 0};
    const strategy::HoldAdvice advice = strategy::adviseHolds(table, position);
    EXPECT_EQ(advice.best.holds, 0b00111);
    EXPECT_NEAR(advice.best.value, 50.0 * 121 / 1296, 1e-9);
    ASSERT_TRUE(advice.nextBest);
    EXPECT_LT(advice.nextBest->value, advice.best.value);
}

TEST(RankHolds, EachKeepOnceBestFirst) {
    struct Case {
        const char* name;
        strategy::Dice dice;
        std::size_t keeps;
    };
    for (const Case& c :
         {Case{"all different", {1, 2, 3, 4, 5}, 32}, Case{"five of a kind", {6, 6, 6, 6, 6}, 6},
          Case{"full house", {3, 3, 5, 5, 5}, 12}, Case{"two pairs", {1, 1, 4, 4, 6}, 18}}) {
        SCOPED_TRACE(c.name);
        const Position position{strategy::AllCategories, 0, c.dice, 1, 0};
        const TurnAnalysis turn(strategy_test::builtTable(), position.open, position.upperSum);
        const std::vector<strategy::HoldChoice> ranked = strategy::rankHolds(turn, position);
        EXPECT_EQ(ranked.size(), c.keeps);
        std::set<int> keeps;
        for (const strategy::HoldChoice& choice : ranked) {
            keeps.insert(strategy::keepIndexOf(c.dice, choice.holds));
        }
        EXPECT_EQ(keeps.size(), ranked.size());
        EXPECT_TRUE(std::is_sorted(ranked.begin(), ranked.end(),
                                   [](const auto& a, const auto& b) { return a.value > b.value; }));
        EXPECT_DOUBLE_EQ(strategy::holdCost(turn, position, ranked.front().holds), 0);
    }
}

TEST(RankHolds, EqualDiceAreHeldFromTheLeft) {
    const Position position{strategy::AllCategories, 0, {6, 6, 6, 6, 6}, 2, 0};
    const TurnAnalysis turn(strategy_test::builtTable(), position.open, position.upperSum);
    std::set<int> holds;
    for (const strategy::HoldChoice& choice : strategy::rankHolds(turn, position)) {
        holds.insert(choice.holds);
    }
    EXPECT_EQ(holds, (std::set<int>{0b0, 0b1, 0b11, 0b111, 0b1111, 0b11111}));
    EXPECT_EQ(strategy::rankHolds(turn, position).front().holds, 0b11111);
}

TEST(AdviseCategory, FiveSixesWithJatsiAndChanceOpen) {
    // Jatsi now leaves chance alone (70/3); chance now leaves Jatsi alone.
    const auto open = static_cast<strategy::CategoryMask>(categoryBit(Jatsi) | categoryBit(Chance));
    const ValueTable table = ValueTable::compute(2, open);
    const TurnAnalysis turn(table, open, 0);
    const Position position{open, 0, {6, 6, 6, 6, 6}, 3, 200};
    const strategy::CategoryAdvice advice = strategy::adviseCategory(turn, position);
    EXPECT_EQ(advice.best.category, Jatsi);
    EXPECT_EQ(advice.best.points, 50);
    EXPECT_NEAR(advice.best.value, 200 + 50 + 70.0 / 3, 1e-9);
    ASSERT_TRUE(advice.nextBest);
    EXPECT_EQ(advice.nextBest->category, Chance);
    EXPECT_NEAR(advice.nextBest->value, 200 + 30 + 50 * JatsiProbability, 1e-9);
    EXPECT_NEAR(strategy::categoryCost(turn, position, Chance),
                50 + 70.0 / 3 - 30 - 50 * JatsiProbability, 1e-9);
}

TEST(AdviseCategory, TheBonusCountsInTheTurnItIsReached) {
    // Fives alone at 50: three fives reach 65 and bring the bonus.
    const auto open = categoryBit(4);
    const ValueTable table = ValueTable::compute(1, open);
    const Position position{open, 50, {1, 5, 5, 5, 6}, 3, 120};
    const strategy::CategoryAdvice advice = strategy::adviseCategory(table, position);
    EXPECT_EQ(advice.best.points, 15);
    EXPECT_EQ(advice.best.bonus, 50);
    EXPECT_NEAR(advice.best.value, 120 + 15 + 50, 1e-12);
    EXPECT_FALSE(advice.nextBest);
}

// A position no game has is the caller's bug: the call stops the program,
// saying what was broken.
TEST(AdviceDeathTest, PositionsNoGameHasBreakTheContract) {
    const ValueTable& table = strategy_test::builtTable();
    const TurnAnalysis turn(table, strategy::AllCategories, 0);
    const Position holds{strategy::AllCategories, 0, {1, 2, 3, 4, 5}, 1, 0};
    EXPECT_EQ(strategy::rankHolds(turn, holds).size(), 32U);

    Position unsorted = holds;
    unsorted.dice = {5, 4, 3, 2, 1};
    // The whole line: what was broken and where.
    EXPECT_DEATH((void)strategy::rankHolds(turn, unsorted),
                 "jatsi: broken contract: dice are five sorted values 1\\.\\.6 "
                 "\\([^)]*\\.cpp:[1-9][0-9]*\\)\n");
    Position seven = holds;
    seven.dice = {1, 2, 3, 4, 7};
    EXPECT_DEATH((void)strategy::rankHolds(turn, seven), "dice are five sorted values 1..6");
    Position third = holds;
    third.throwNumber = 3;
    EXPECT_DEATH((void)strategy::rankHolds(turn, third), "holds are chosen after throw 1 or 2");
    EXPECT_DEATH((void)strategy::rankCategories(turn, holds),
                 "the category is chosen after throw 3");
    Position otherState = holds;
    otherState.open = 1;
    EXPECT_DEATH((void)strategy::rankHolds(turn, otherState),
                 "the position is not of the analysed state");

    // A new game with points on the sheet; a state with nothing open.
    EXPECT_DEATH(TurnAnalysis(table, strategy::AllCategories, 5),
                 "no turn is played from this state");
    EXPECT_DEATH(TurnAnalysis(table, 0, 0), "no turn is played from this state");
    // A table that holds only chance's states cannot analyse a new game.
    const ValueTable chance = ValueTable::compute(1, categoryBit(Chance));
    EXPECT_DEATH(TurnAnalysis(chance, strategy::AllCategories, 0),
                 "the value table does not hold this state");

    const auto filled = static_cast<strategy::CategoryMask>(strategy::AllCategories & ~1U);
    const TurnAnalysis later(table, filled, 3);
    const Position menu{filled, 3, {1, 1, 1, 2, 3}, 3, 3};
    EXPECT_DEATH((void)strategy::categoryValue(later, menu, 0), "the category is not open");
    // Twos: the two on the sheet, and the rest of the game beyond it.
    EXPECT_GT(strategy::categoryValue(later, menu, 1), 3 + 2);
}

TEST(AdviceDeathTest, DiceAndHoldsOutsideTheirRangeBreakTheContract) {
    // The throws are numbered from five ones to five sixes, the keeps on
    // down to the empty one; the first and last of each range are taken.
    EXPECT_EQ(strategy::throwIndexOf({1, 1, 1, 1, 1}), 0);
    EXPECT_EQ(strategy::throwIndexOf({6, 6, 6, 6, 6}), strategy::ThrowCount - 1);
    const strategy::Dice dice{1, 2, 3, 4, 6};
    EXPECT_EQ(strategy::keepIndexOf(dice, 0b11111), strategy::throwIndexOf(dice));
    EXPECT_EQ(strategy::keepIndexOf(dice, 0), strategy::DiceSets::EmptyKeep);

    for (const strategy::Dice& none :
         {strategy::Dice{0, 1, 2, 3, 4}, strategy::Dice{0, 0, 0, 0, 0},
          strategy::Dice{1, 2, 3, 4, 7}, strategy::Dice{2, 1, 3, 4, 5}}) {
        SCOPED_TRACE(testing::Message() << none[0] << none[1] << none[2] << none[3] << none[4]);
        EXPECT_DEATH((void)strategy::throwIndexOf(none), "dice are five sorted values 1..6");
        EXPECT_DEATH((void)strategy::keepIndexOf(none, 0b00001),
                     "dice are five sorted values 1..6");
    }
    for (const unsigned holds : {32U, 33U, 255U}) {
        SCOPED_TRACE(holds);
        EXPECT_DEATH((void)strategy::keepIndexOf(dice, static_cast<strategy::HoldMask>(holds)),
                     "holds name positions 1..5");
    }
}

} // namespace
