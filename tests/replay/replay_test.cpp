// Whole games replayed from key scripts on a fixed clock. The pinned results
// move only when the generator or the rules change, and then on purpose.
#include "game/main_sequence.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using game::ScoreRow;
using testing_support::expectScreenMatches;
using testing_support::readText;
using testing_support::regionArt;
using namespace screen::literals;

// A key script without its comment lines.
std::string readKeys(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/replay/" + name);
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            script += line + '\n';
        }
    }
    return script;
}

bool isFace(const platform::Framebuffer& pixels, int position, int value) {
    return regionArt(pixels, screen::dieTopLeft(position), 12, 12) ==
           testing_support::bitmapArt(value);
}

TEST(Replay, WholeGameEndsWithThePinnedSheet) {
    const auto replay = testing_support::runScripted(readKeys("whole_game.keys"));
    ASSERT_EQ(replay.status, 0);
    EXPECT_TRUE(replay.test->host.script.empty());
    const game::GameState& state = replay.test->game.state;
    const std::array<std::int16_t, 18> pinned{0, 0, 0, 0, 5, 0, 5, 0,  12,
                                              0, 0, 0, 0, 0, 0, 0, 16, 33};
    EXPECT_EQ(state.rowScore.items, pinned);
    expectScreenMatches(replay.test->game.display.pixels, "whole_game_final");
}

TEST(Replay, StartUpScreen) {
    const auto replay = testing_support::runScripted("");
    const platform::Framebuffer& screen = replay.shown();
    const game::GameState& state = replay.test->game.state;
    EXPECT_EQ(readText(screen, 2, 28, 7), "Heitto1");
    for (int position = 1; position <= 5; ++position) {
        EXPECT_TRUE(isFace(screen, position, state.dice[position])) << position;
    }
    // No hold mark yet, no menu.
    EXPECT_EQ(regionArt(screen, {200, 32}, 101, 18),
              regionArt(platform::Framebuffer{}, {0, 0}, 101, 18));
    for (int textRow = 1; textRow <= 20; ++textRow) {
        EXPECT_EQ(readText(screen, textRow, 1, 25), std::string(25, ' ')) << textRow;
    }
    expectScreenMatches(screen, "startup");
}

TEST(Replay, SecondHoldChoiceShowsItsMarks) {
    const auto replay = testing_support::runScripted("1 3 <Enter> 2 5");
    const platform::Framebuffer& screen = replay.shown();
    // The marks reach into the two lowest pixel rows of the caption.
    EXPECT_EQ(readText(screen, 2, 28, 7, 0, 14), "Heitto2");
    const std::string arrow = testing_support::bitmapArt(screen::HoldMarkImageIndex);
    for (int position = 1; position <= 5; ++position) {
        const bool held = position == 2 || position == 5;
        EXPECT_EQ(regionArt(screen, screen::holdMarkTopLeft(position), 12, 12) == arrow, held)
            << position;
    }
    expectScreenMatches(screen, "second_hold_choice");
}

TEST(Replay, MenuOfTheSecondTurn) {
    const auto replay = testing_support::runScripted("1 3 <Enter> 2 <Enter> t <Enter> <Enter>");
    const platform::Framebuffer& screen = replay.shown();
    const game::GameState& state = replay.test->game.state;
    EXPECT_EQ(readText(screen, 2, 28, 7), "Heitto3");
    EXPECT_EQ(readText(screen, 1, 1, 12), "1) Ykköset ("_cp437);
    EXPECT_EQ(readText(screen, 14, 1, 10), "R) Jatsi (");
    EXPECT_EQ(readText(screen, 15, 1, 19), std::string(19, ' ')) << "the chance is filled";
    const std::string chance = std::to_string(state.rowScore[ScoreRow::Chance]);
    // The heavy band above the grand total crosses the last two pixel rows.
    EXPECT_EQ(readText(screen, 20, 65, static_cast<int>(chance.size()), 0, 14), chance);
    expectScreenMatches(screen, "second_turn_menu");
}

} // namespace
