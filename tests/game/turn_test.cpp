/*
 * Tests one turn of the dice game, from sorting and holding dice up to a whole turn with its
 * score. The whole-turn tests start from a game with a fixed seed and work out the coming dice on
 * a copy of its state. They then queue key presses in the scripted host and let playTurn consume
 * them. Since playing the turn advances the generator in the real state, the expected throws have
 * to be worked out first.
 */
#include "game/turn.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "state/random.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

namespace {

using testing_support::readText;
using testing_support::regionArt;
using testing_support::withImagesLoaded;

std::unique_ptr<testing_support::TestGame> readyForTurn() {
    auto test = withImagesLoaded();
    game::GameState& state = test->game.state;
    testing_support::markTotalsUsed(state);
    game::seedRandomFrom(state, 1234.56F);
    return test;
}

// The dice the generator gives for the next count throws, from a copy of the state.
std::vector<std::int16_t> nextThrows(const game::GameState& state, int count) {
    game::GameState copy = state;
    std::vector<std::int16_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(game::throwDie(copy));
    }
    return values;
}

std::array<std::int16_t, 5> sorted(std::vector<std::int16_t> values) {
    std::sort(values.begin(), values.end());
    // Takes at most five values, as std::copy checks no bound on the result; with fewer, the
    // places at the end stay 0.
    std::array<std::int16_t, 5> result{};
    std::copy(values.begin(), values.end(), result.begin());
    return result;
}

TEST(SortDice, AscendingWithoutTouchingHolds) {
    game::GameState state;
    state.dice.items = {6, 6, 1, 5, 6};
    // Holds belong to positions, not to dice: sorting 6 6 1 5 6 into 1 5 6 6 6 must leave 0 0 0 1
    // 1 as it is.
    state.held.items = {0, 0, 0, 1, 1};
    game::sortDice(state);
    EXPECT_EQ(state.dice.items, (std::array<std::int16_t, 5>{1, 5, 6, 6, 6}));
    EXPECT_EQ(state.held.items, (std::array<std::int16_t, 5>{0, 0, 0, 1, 1}));
    state.dice.items = {5, 4, 3, 2, 1};
    game::sortDice(state);
    EXPECT_EQ(state.dice.items, (std::array<std::int16_t, 5>{1, 2, 3, 4, 5}));
}

TEST(ToggleHold, MarkShownExactlyWhileTheDieIsHeld) {
    auto test = withImagesLoaded();
    game::Game& game = test->game;
    // Taken before the first toggle, so a release is compared with the pixels that were really
    // there.
    const std::string clear = regionArt(game.display, {240, 30}, 12, 12);
    game::toggleHold(game, 3);
    EXPECT_EQ(game.state.held[3], 1);
    const std::string arrow = testing_support::bitmapArt(screen::HoldMarkImageIndex);
    EXPECT_EQ(regionArt(game.display, {240, 30}, 12, 12), arrow);
    game::toggleHold(game, 3);
    EXPECT_EQ(game.state.held[3], 0);
    EXPECT_EQ(regionArt(game.display, {240, 30}, 12, 12), clear);
    game::toggleHold(game, 3);
    EXPECT_EQ(game.state.held[3], 1);
    EXPECT_EQ(regionArt(game.display, {240, 30}, 12, 12), arrow);
}

TEST(SelectHolds, OnlyTheFiveHoldKeysToggleAndEnterEnds) {
    auto test = withImagesLoaded();
    game::Game& game = test->game;
    // The nine presses before 2 must change nothing. Die 2 is toggled once and die 4 three times,
    // an odd count, so both end held.
    test->host.addScript("6 0 a Q <Esc> <F1> <Left> <Shift> <Tab> 2 4 4 4 <Enter> 1");
    game::selectHolds(game);
    EXPECT_EQ(game.state.held.items, (std::array<std::int16_t, 5>{0, 1, 0, 1, 0}));
    EXPECT_EQ(test->host.script.size(), 1U) << "the key after Enter is not read";
}

TEST(PlayTurn, HeldDiceKeepTheirValuesAndOnlyTheOthersDrawNumbers) {
    auto test = readyForTurn();
    game::Game& game = test->game;
    game::GameState& state = game.state;
    const std::vector<std::int16_t> first = nextThrows(state, 5);
    const std::array<std::int16_t, 5> firstSorted = sorted(first);
    // Hold the two highest dice, then all five; then choose the chance.
    test->host.addScript("4 5 <Enter> 1 2 3 4 5 <Enter> t");
    // Moves a copy past the first five numbers, so that the second throw is predicted from the
    // sixth to the eighth.
    game::GameState afterFirst = state;
    for (int i = 0; i < 5; ++i) {
        game::throwDie(afterFirst);
    }
    const std::vector<std::int16_t> second = nextThrows(afterFirst, 3);
    game::playTurn(game);

    // The first throw is sorted before the holds are chosen, so keys 4 and 5 keep its two highest
    // dice. Pressing all of 1 to 5 next holds all five only if the earlier holds were cleared,
    // because a key pressed on a held die releases it.
    const std::array<std::int16_t, 5> expected =
        sorted({second[0], second[1], second[2], firstSorted[3], firstSorted[4]});
    EXPECT_EQ(state.dice.items, expected) << "all five held: the third throw changes nothing";
    // Exactly eight numbers were drawn: five, three, none.
    game::GameState replay = afterFirst;
    for (int i = 0; i < 3; ++i) {
        game::throwDie(replay);
    }
    EXPECT_EQ(state.randomState, replay.randomState);
    EXPECT_EQ(state.held.items, (std::array<std::int16_t, 5>{}));
    int sum = 0;
    for (const auto value : expected) {
        sum += value;
    }
    EXPECT_EQ(state.rowScore[game::ScoreRow::Chance], sum);
}

TEST(PlayTurn, EnterAtOnceThrowsAllFiveAgain) {
    auto test = readyForTurn();
    game::Game& game = test->game;
    const std::vector<std::int16_t> all = nextThrows(game.state, 15);
    test->host.addScript("<Enter> <Enter> t");
    game::playTurn(game);
    // With nothing held, three throws use fifteen numbers, and the dice left are the last five,
    // indexes 10 to 14.
    EXPECT_EQ(game.state.dice.items, sorted({all.begin() + 10, all.end()}));
}

TEST(PlayTurn, EndsWithMarksClearedCaptionAndMenuErased) {
    auto test = readyForTurn();
    game::Game& game = test->game;
    test->host.addScript("1 2 3 <Enter> 5 <Enter> r");
    game::playTurn(game);
    std::string blank;
    // The region starts at x 200 and is 101 wide, so it takes in the place at 240, 30 where the
    // mark of die 3 was drawn.
    for (int y = 0; y < 20; ++y) {
        blank += std::string(101, '.') + '\n';
    }
    EXPECT_EQ(regionArt(game.display, {200, 30}, 101, 20), blank);
    EXPECT_EQ(readText(game.display, 2, 28, 7), "Heitto3");
    // Checks just the used flag, so the test does not depend on which dice the seed gives.
    EXPECT_EQ(game.state.rowUsed[game::ScoreRow::FiveOfAKind], 1);
}

} // namespace
