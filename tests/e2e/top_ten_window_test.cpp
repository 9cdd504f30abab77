// Whole games in a real window: fifteen turns through real key events, a name
// with ä and ö typed on a Finnish keyboard layout, and the top-ten list on the
// screen and in the file, which the next game in the same directory reads.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "screen/cp437.h"
#include "screen/score_sheet.h"
#include "state/state.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace screen::literals;
using e2e::Picture;
using testing_support::padded;
using testing_support::readText;

using e2e::Entry;
using e2e::TypedName;

const TypedName FirstPlayer{
    {"P", "odiaeresis", "l", "l", "odiaeresis", "space", "Adiaeresis", "r", "r", "adiaeresis"},
    padded("Pöllö Ärrä"_cp437)};
const TypedName SecondPlayer{{"V", "adiaeresis", "i", "n", "odiaeresis"}, padded("Väinö"_cp437)};

class TopTenWindow : public e2e::GameWindowTest {
protected:
    void prepareServer() override {
        ASSERT_TRUE(e2e::setKeyboardLayout(xvfb.display(), "fi"))
            << "setxkbmap failed (is the x11-xkb-utils package installed?)";
        // On the Finnish layout ä and ö have keys of their own; xdotool
        // presses those instead of remapping a spare key for them.
        for (const char* keysym : {"odiaeresis", "adiaeresis", "Adiaeresis"}) {
            ASSERT_TRUE(xlib->keycodeOf(keysym)) << "the layout has no key for " << keysym;
        }
    }

    // The list on the screen and in the file: these entries first, then the
    // defaults with 0.
    void expectList(const std::vector<Entry>& entries) {
        ASSERT_NO_FATAL_FAILURE(expectListShown(entries));
        // The list is saved before the final wait for a key.
        ASSERT_NO_FATAL_FAILURE(expectListSaved(entries));
    }

    void pressAKeyToEnd() {
        ASSERT_NO_FATAL_FAILURE(press({"space"}));
        expectEndedWith(0);
    }
};

TEST_F(TopTenWindow, WholeGamesEnterTheListAndTheNextGameReadsItBack) {
    int firstScore = 0;
    {
        SCOPED_TRACE("first game, no file");
        ASSERT_NO_FATAL_FAILURE(startGame());
        const std::optional<int> score = playToTheNamePrompt();
        ASSERT_TRUE(score);
        ASSERT_GT(*score, 0);
        firstScore = *score;
        ASSERT_NO_FATAL_FAILURE(enterName(FirstPlayer));
        ASSERT_NO_FATAL_FAILURE(expectList({{FirstPlayer.stored, firstScore}}));
        ASSERT_NO_FATAL_FAILURE(pressAKeyToEnd());
    }
    {
        SCOPED_TRACE("second game, same directory");
        ASSERT_NO_FATAL_FAILURE(startGame());
        const std::optional<int> score = playToTheNamePrompt();
        ASSERT_TRUE(score);
        ASSERT_NO_FATAL_FAILURE(enterName(SecondPlayer));
        const Entry first{FirstPlayer.stored, firstScore};
        const Entry second{SecondPlayer.stored, *score};
        // On equal scores the older entry keeps the higher place.
        ASSERT_NO_FATAL_FAILURE(expectList(*score > firstScore
                                               ? std::vector<Entry>{second, first}
                                               : std::vector<Entry>{first, second}));
        ASSERT_NO_FATAL_FAILURE(pressAKeyToEnd());
    }
}

} // namespace
