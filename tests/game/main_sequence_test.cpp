/*
 * Plays the game from start-up to its end on the headless host, with a key script in place of a
 * player, then checks the game state, the display and the host. A run stops either when the script
 * has no key left at a wait or with an exit status, so each test first checks how its run ended.
 * Keys are consumed in order, which makes a script a fixed path through hold choices, menu, name
 * entry and final wait.
 */
#include "game/main_sequence.h"
#include "screen/cp437.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

namespace {

using game::ScoreRow;
using testing_support::readText;

TEST(RunGame, StartUpBuildsTheTablesAndWaitsAtTheFirstHoldChoice) {
    const auto run = testing_support::runScripted("");
    ASSERT_TRUE(run.exhausted);
    const game::Game& game = run.test->game;
    const game::GameState& state = game.state;
    EXPECT_EQ(state.failurePolicy, game::FailurePolicy::SkipFailedStep);
    EXPECT_EQ(state.cipherAlphabet[0], "");
    EXPECT_EQ(state.cipherAlphabet[32], " ");
    EXPECT_EQ(state.cipherAlphabet[65], "A");
    EXPECT_EQ(state.cipherAlphabet[255], std::string(1, '\xFF'));
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        // The three total rows start out marked used, which keeps them from being taken as
        // categories.
        const bool total =
            row == ScoreRow::UpperTotal || row == ScoreRow::Bonus || row == ScoreRow::GrandTotal;
        EXPECT_EQ(state.rowUsed[row], total ? 1 : 0) << row;
        EXPECT_EQ(state.rowScore[row], 0) << row;
    }
    EXPECT_EQ(state.turnNumber, 1);
    EXPECT_TRUE(std::is_sorted(state.dice.items.begin(), state.dice.items.end()));
    EXPECT_EQ(readText(game.display, 2, 28, 7), "Heitto1");
    // What the player sees is what was presented when the game began to wait.
    ASSERT_TRUE(run.test->host.lastPresented.has_value());
    EXPECT_TRUE(*run.test->host.lastPresented == game.display.pixels);
}

TEST(RunGame, NoDisplayIsAFatalStartUpFailure) {
    // Built by hand, since the display has to be made unavailable before runGame starts. The one
    // scripted key answers the report's request for a key.
    auto test = std::make_unique<testing_support::TestGame>();
    test->host.displayAvailable = false;
    test->host.addScript("<Shift>");
    try {
        game::runGame(test->game);
        FAIL() << "runGame returned";
    } catch (const hosts::headless::HostExit& exit) {
        EXPECT_EQ(exit.status, 255);
    }
    EXPECT_NE(test->host.reportShown.find("Illegal function call"), std::string::npos);
    EXPECT_NE(test->host.reportShown.find("Hit any key to return to system"), std::string::npos);
}

// Two Enters pass the hold choices of turn 1 and 1 fills a row; two more reach the menu of turn 2,
// where Esc ends the run. The last Enter must stay unread, hence one key left in the script.
TEST(RunGame, EscapeInTheMenuEndsAtOnceWithStatusZero) {
    const auto run =
        testing_support::runScripted("<Enter> <Enter> 1 <Enter> <Enter> <Esc> <Enter>");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.test->game.state.turnNumber, 2);
    EXPECT_FALSE(run.test->host.displayOpen);
    EXPECT_EQ(run.test->host.script.size(), 1U);
}

TEST(RunGame, ClosingTheWindowEndsAtOnceWithStatusZero) {
    const auto run = testing_support::runScripted("1 <Close> <Enter>");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.test->host.displayOpen);
}

TEST(RunGame, FifteenTurnsFillEveryRowAndEndAfterTheList) {
    // Each turn takes the first open category; its key is then ignored. The
    // total enters the empty list: a name, then the key that ends the game.
    const auto run = testing_support::runScripted(
        "<Enter> <Enter> 1  <Enter> <Enter> 1 2  <Enter> <Enter> 3  <Enter> <Enter> 4 "
        "<Enter> <Enter> 5  <Enter> <Enter> 6    <Enter> <Enter> 7  <Enter> <Enter> 8 "
        "<Enter> <Enter> 9  <Enter> <Enter> 0    <Enter> <Enter> q  <Enter> <Enter> W "
        "<Enter> <Enter> e  <Enter> <Enter> R    <Enter> <Enter> T  Nimi <Enter> <Shift>");
    ASSERT_EQ(run.status, 0);
    const game::GameState& state = run.test->game.state;
    int lower = 0;
    int upper = 0;
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        EXPECT_EQ(state.rowUsed[row], 1) << row;
        // The total rows fall in neither range, so no sum is counted twice.
        if (row <= ScoreRow::Sixes) {
            upper += state.rowScore[row];
        } else if (row >= ScoreRow::Pair && row <= ScoreRow::Chance) {
            lower += state.rowScore[row];
        }
    }
    EXPECT_EQ(state.rowScore[ScoreRow::UpperTotal], upper);
    // Three of each upper number just reach the bonus: 3 + 6 + 9 + 12 + 15 + 18 = 63.
    EXPECT_EQ(state.rowScore[ScoreRow::Bonus], upper >= 63 ? 50 : 0);
    EXPECT_EQ(state.rowScore[ScoreRow::GrandTotal],
              upper + state.rowScore[ScoreRow::Bonus] + lower);
    // An empty script shows that the game did not end before the final key.
    EXPECT_TRUE(run.test->host.script.empty());
    EXPECT_FALSE(run.test->host.displayOpen);
}

} // namespace
