// Whole games replayed from key scripts on a fixed clock. The pinned results
// move only when the generator or the rules change, and then on purpose.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using game::ScoreRow;
using testing_support::expectScreenMatches;
using testing_support::readText;
using testing_support::regionArt;
using namespace screen::literals;

// A key script of the replay data, without its comment lines.
std::string readKeys(const std::string& name) {
    // When no script can be read, the keys are empty, and that shows only in what the test checks
    // afterwards.
    return hosts::headless::readKeyScript(std::string(TEST_DATA_DIR) + "/replay/" + name)
        .value_or("");
}

// Compares the drawn 12 by 12 pixels with the die's own bitmap, whose index is the face value;
// positions run from 1 to 5.
bool isFace(const platform::Framebuffer& pixels, int position, int value) {
    return regionArt(pixels, screen::dieTopLeft(position), 12, 12) ==
           testing_support::bitmapArt(value);
}

// The reference points into the run's in-memory file system, so the run must outlive it. If the
// game never saved its list, at() throws.
const std::vector<std::uint8_t>& listFile(const testing_support::ScriptedRun& run) {
    return run.test->host.fileSystem.files.at(std::string(highscores::HighScoreFileName)).bytes;
}

TEST(Replay, WholeGameEndsWithThePinnedSheetAndTheList) {
    const auto replay = testing_support::runScripted(readKeys("whole_game.keys"));
    ASSERT_EQ(replay.status, 0);
    // Keys left over would mean the game took another path than the script was written for.
    EXPECT_TRUE(replay.test->host.script.empty());
    const game::GameState& state = replay.test->game.state;
    // Counted from 1, rows 7 and 8 are not menu rows: the 5 of row 5 appears again as the sum in
    // row 7. The total is therefore 5 + 12 + 16 = 33, the score listed below.
    const std::array<std::int16_t, 18> pinned{0, 0, 0, 0, 5, 0, 5, 0,  12,
                                              0, 0, 0, 0, 0, 0, 0, 16, 33};
    EXPECT_EQ(state.rowScore.items, pinned);
    const platform::Framebuffer& screen = replay.shown();
    // Screen text is CP437, one byte a cell. The literal converts the ä, which would take two
    // bytes in UTF-8 and break the match over 25 cells.
    EXPECT_EQ(readText(screen, 1, 1, 25), "Tämän hetkinen top-10 on:"_cp437);
    EXPECT_EQ(readText(screen, 2, 1, 18), "Pöllö Ärrä     33 "_cp437);
    EXPECT_EQ(readText(screen, 3, 1, 17), "Ei tulosta     0 ");
    expectScreenMatches(screen, "whole_game_final");

    // The file: exactly 200 bytes, which a load and a save reproduce exactly.
    const std::vector<std::uint8_t> written = listFile(replay);
    ASSERT_EQ(written.size(), 200U);
    auto again = testing_support::makeTestGame();
    // A fresh game given only the files: whatever list it loads must come from the saved bytes.
    again->host.fileSystem = replay.test->host.fileSystem;
    ASSERT_EQ(highscores::loadHighScores(again->game), highscores::LoadOutcome::FromFile);
    EXPECT_EQ(again->game.state.highScoreTable, state.highScoreTable);
    highscores::saveHighScores(again->game);
    EXPECT_EQ(again->host.fileSystem.files.at(std::string(highscores::HighScoreFileName)).bytes,
              written);
}

TEST(Replay, TheNextGameInTheSameDirectoryListsTheFirst) {
    const std::string keys = readKeys("whole_game.keys");
    const auto first = testing_support::runScripted(keys);
    ASSERT_EQ(first.status, 0);
    // The same dice again: an equal total, so the new name goes below the old.
    std::string second = keys.substr(0, keys.rfind("P<0x94>"));
    // The cut falls at the P of the first name (0x94 is ö in CP437), so the keys that played the
    // game stay and only the name and what follows it change.
    second += "Toinen <Enter> x";
    // The clock must give the first run's dice, or the totals would not tie. The first run's files
    // are passed on so that its list is there to be loaded.
    const auto next = testing_support::runScripted(second, 45296.17F, first.test->host.fileSystem);
    ASSERT_EQ(next.status, 0);
    const platform::Framebuffer& screen = next.shown();
    EXPECT_EQ(readText(screen, 2, 1, 18), "Pöllö Ärrä     33 "_cp437);
    EXPECT_EQ(readText(screen, 3, 1, 18), "Toinen         33 ");
    EXPECT_EQ(readText(screen, 4, 1, 17), "Ei tulosta     0 ");
    // A second name doesn't make the file grow.
    EXPECT_EQ(listFile(next).size(), 200U);
}

TEST(Replay, StartUpScreen) {
    // With no keys at all the run stops at its first wait for input, which leaves the first throw
    // on the screen.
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
    // The first Enter throws again; the second choice has no Enter after it, so the run stops
    // while its marks are still showing.
    const auto replay = testing_support::runScripted("1 3 <Enter> 2 5");
    const platform::Framebuffer& screen = replay.shown();
    // The marks reach into the two lowest pixel rows of the caption.
    EXPECT_EQ(readText(screen, 2, 28, 7, 0, 14), "Heitto2");
    const std::string arrow = testing_support::bitmapArt(screen::HoldMarkImageIndex);
    for (int position = 1; position <= 5; ++position) {
        const bool held = position == 2 || position == 5;
        // Checked both ways: 2 and 5 must have the arrow, and 1 and 3, held in the first choice,
        // must have lost theirs.
        EXPECT_EQ(regionArt(screen, screen::holdMarkTopLeft(position), 12, 12) == arrow, held)
            << position;
    }
    expectScreenMatches(screen, "second_hold_choice");
}

TEST(Replay, MenuOfTheSecondTurn) {
    // The first two Enters end the first turn's hold choices and t enters the chance at once. The
    // last two hold nothing in the second turn, which brings up its third throw and the menu.
    const auto replay = testing_support::runScripted("1 3 <Enter> 2 <Enter> t <Enter> <Enter>");
    const platform::Framebuffer& screen = replay.shown();
    const game::GameState& state = replay.test->game.state;
    EXPECT_EQ(readText(screen, 2, 28, 7), "Heitto3");
    EXPECT_EQ(readText(screen, 1, 1, 12), "1) Ykköset ("_cp437);
    EXPECT_EQ(readText(screen, 14, 1, 10), "R) Jatsi (");
    EXPECT_EQ(readText(screen, 15, 1, 19), std::string(19, ' ')) << "the chance is filled";
    // The chance is the one row filled so far, so the grand total must equal it. It is taken from
    // the state, not pinned here.
    const std::string chance = std::to_string(state.rowScore[ScoreRow::Chance]);
    // The heavy band above the grand total crosses the last two pixel rows.
    EXPECT_EQ(readText(screen, 20, 65, static_cast<int>(chance.size()), 0, 14), chance);
    expectScreenMatches(screen, "second_turn_menu");
}

} // namespace
