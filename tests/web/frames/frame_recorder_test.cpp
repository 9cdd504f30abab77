// The recorded frames are the ones the player saw at each wait: the pinned
// screens of the replays turn up at the waits where the keys leave them.
#include "screen/cp437.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"
#include "tests/web/frames/frame_recorder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <span>

namespace {

using namespace screen::literals;
using testing_support::readText;

std::string wholeGameKeys() {
    return hosts::headless::readKeyScript(std::string(TEST_DATA_DIR) + "/replay/whole_game.keys")
        .value_or("");
}

std::size_t pressCount(std::string_view keys) {
    hosts::headless::HeadlessHost host;
    host.addScript(keys);
    return host.script.size();
}

constexpr float Clock = 45296.17F;

TEST(FrameRecorder, AWholeGameHasAFrameForEveryPress) {
    const std::string keys = wholeGameKeys();
    const frames::RecordedGame game = frames::recordGame(keys, Clock, std::nullopt);
    ASSERT_EQ(game.exitStatus, 0);
    // The headless host takes one scripted press at each wait.
    ASSERT_EQ(game.framesAtWaits.size(), pressCount(keys));
    testing_support::expectScreenMatches(game.framesAtWaits.front(), "startup");
    testing_support::expectScreenMatches(game.finalFrame, "whole_game_final");
    // The final key is taken at the list's own wait, which the end keeps.
    EXPECT_EQ(game.framesAtWaits.back(), game.finalFrame);
    ASSERT_TRUE(game.listFile);
    EXPECT_EQ(game.listFile->size(), 200U);
}

TEST(FrameRecorder, EachFrameIsTheScreenBeforeItsPress) {
    struct Case {
        std::string_view keys;
        std::size_t wait;
        std::string_view golden;
    };
    // Each script goes one key past the pinned screen, which changes it.
    for (const Case& c : {
             Case{"1 3 <Enter> 2 5 <Enter>", 5, "second_hold_choice"},
             Case{"1 3 <Enter> 2 <Enter> t <Enter> <Enter> 1", 8, "second_turn_menu"},
         }) {
        SCOPED_TRACE(c.keys);
        const frames::RecordedGame game = frames::recordGame(c.keys, Clock, std::nullopt);
        ASSERT_EQ(game.framesAtWaits.size(), c.wait + 2);
        testing_support::expectScreenMatches(game.framesAtWaits[c.wait], c.golden);
        EXPECT_NE(game.framesAtWaits[c.wait + 1], game.framesAtWaits[c.wait]);
    }
}

TEST(FrameRecorder, TheStartingListIsTheOneTheGameFinds) {
    const std::string keys = wholeGameKeys();
    const frames::RecordedGame first = frames::recordGame(keys, Clock, std::nullopt);
    ASSERT_TRUE(first.listFile);
    const std::string second = keys.substr(0, keys.rfind("P<0x94>")) + "Toinen <Enter> x";
    const frames::RecordedGame next = frames::recordGame(second, Clock, first.listFile);
    ASSERT_EQ(next.exitStatus, 0);
    EXPECT_EQ(readText(next.finalFrame, 2, 1, 18), "Pöllö Ärrä     33 "_cp437);
    EXPECT_EQ(readText(next.finalFrame, 3, 1, 18), "Toinen         33 ");
    EXPECT_NE(next.listFile, first.listFile);
}

// What the game says is kept with the number of waits before it: the first
// throw's before the first wait, a hold's within the wait its key ended.
TEST(FrameRecorder, EachDescriptionKeepsTheWaitsBeforeIt) {
    const frames::RecordedGame game = frames::recordGame("1 3 <Enter>", Clock, std::nullopt);
    EXPECT_EQ(game.descriptions,
              (std::vector<std::string>{
                  "Heitto1: 1, 2, 2, 6, 6. Näppäimet yhdestä viiteen pitävät nopan. Enter: Heitä.",
                  "Noppa 1 pidetty: 1.",
                  "Noppa 3 pidetty: 2.",
                  "Heitto2: 1, 2, 2, 2, 3.",
              }));
    EXPECT_EQ(game.descriptionsBeforeWaits, (std::vector<std::size_t>{1, 2, 3, 4}));
}

TEST(FrameRecorder, EscapeEndsWithoutAList) {
    const frames::RecordedGame game =
        frames::recordGame("1 3 <Enter> 2 <Enter> <Esc>", Clock, std::nullopt);
    EXPECT_EQ(game.exitStatus, 0);
    EXPECT_EQ(game.framesAtWaits.size(), 6U);
    EXPECT_FALSE(game.listFile);
}

TEST(FrameRecorder, KeysThatRunOutLeaveNoStatus) {
    const frames::RecordedGame game = frames::recordGame("1 3", Clock, std::nullopt);
    EXPECT_FALSE(game.exitStatus);
    ASSERT_EQ(game.framesAtWaits.size(), 3U);
    EXPECT_EQ(game.framesAtWaits.back(), game.finalFrame);
}

// Storage that refuses every test of the file, as a blocked one does: the
// list never loads, so it stays as the game state starts it (names of code 0,
// scores 0), even when read again under the lock; the entry goes into it,
// and nothing is saved.
TEST(FrameRecorder, AFailingOperationFailsAtEveryCall) {
    const hosts::headless::MemoryFileSystem::Fault refused{
        hosts::headless::FileOperation::Test, EACCES,
        hosts::headless::MemoryFileSystem::Fault::EveryCall};
    const frames::RecordedGame game =
        frames::recordGame(wholeGameKeys(), Clock, std::nullopt, std::span(&refused, 1));
    EXPECT_EQ(game.exitStatus, 0);
    EXPECT_FALSE(game.listFile);
    EXPECT_EQ(readText(game.finalFrame, 2, 1, 18), "Pöllö Ärrä     33 "_cp437);
    for (int row = 3; row <= 11; ++row) {
        EXPECT_EQ(readText(game.finalFrame, row, 1, 18), "               0  ") << row;
    }
}

} // namespace
