// The real game in a real window: started under a private X server, driven by
// real key events through xdotool, and read back from the window's pixels.
#include "display/display.h"
#include "rules/categories.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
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
#include <memory>
#include <signal.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace screen::literals;
using e2e::caption;
using e2e::facesShown;
using e2e::FullMenu;
using e2e::holdMarkShown;
using e2e::Picture;
using testing_support::readText;

using e2e::ExitTimeout;

// Takes what facesShown returns, where 0 stands for a place without a recognized face. Both checks
// are needed: 0, 2, 3, 3, 5 is sorted and yet has a die missing.
void expectFiveSortedFaces(const std::array<int, game::DiceCount>& faces) {
    for (const int face : faces) {
        EXPECT_GE(face, 1) << "a die place shows no face";
    }
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
}

class GameWindow : public e2e::GameWindowTest {
protected:
    // Waits for a settled picture, so a test may compare the result pixel by pixel.
    std::optional<Picture> waitForHoldChoice() {
        return waitForPicture("the first hold choice",
                              [](const Picture& picture) { return caption(picture) == "Heitto1"; });
    }

    bool highScoreFileExists() const { return std::filesystem::exists(highScoreFile()); }
};

// Goes through one turn in order: start-up screen, hold and release of die 1, the last two throws,
// the menu, Escape. Later steps are compared with pictures and faces kept from earlier ones, so
// the order matters.
TEST_F(GameWindow, PlaysTheFirstTurnAndEndsOnEscape) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> start = waitForHoldChoice();
    ASSERT_TRUE(start);
    // 1280 x 1024 fits the picture twice over, exactly.
    EXPECT_EQ(start->scale, 2);
    // At scale 2 the picture fills the screen, so there is no border to shift it from the corner.
    EXPECT_EQ(start->left, 0);
    EXPECT_EQ(start->top, 0);

    // The dice come from the clock; everything else is the pinned start-up screen.
    const std::optional<platform::Framebuffer> golden = testing_support::readGolden("startup");
    ASSERT_TRUE(golden) << "golden startup missing";
    // The differences are counted and only the first place is kept, so a changed screen gives one
    // message and not one for each pixel.
    int differing = 0;
    std::string first;
    for (int y = 0; y < screen::ScreenHeight; ++y) {
        for (int x = 0; x < screen::ScreenWidth; ++x) {
            const auto i = static_cast<std::size_t>(screen::Display::index(x, y));
            // The dice places are left out here and checked through facesShown below.
            if (!e2e::onADie(x, y) && start->pixels[i] != (*golden)[i]) {
                if (differing++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ from golden startup, first at " << first;
    const std::array<int, game::DiceCount> faces = facesShown(*start);
    // The dice are in ascending order after a throw, whatever the faces are.
    expectFiveSortedFaces(faces);
    for (int position = 1; position <= game::DiceCount; ++position) {
        EXPECT_FALSE(holdMarkShown(*start, position)) << position;
    }

    ASSERT_NO_FATAL_FAILURE(press({"1"}));
    const std::optional<Picture> held =
        waitForPicture("the hold mark above die 1",
                       [](const Picture& picture) { return holdMarkShown(picture, 1); });
    ASSERT_TRUE(held);
    // The key must mark its own die and no other.
    for (int position = 2; position <= game::DiceCount; ++position) {
        EXPECT_FALSE(holdMarkShown(*held, position)) << position;
    }
    // Holding a die must not change what was thrown.
    EXPECT_EQ(facesShown(*held), faces);

    // The same key a second time takes the hold off again.
    ASSERT_NO_FATAL_FAILURE(press({"1"}));
    const std::optional<Picture> released = waitForPicture(
        "die 1 released", [](const Picture& picture) { return !holdMarkShown(picture, 1); });
    ASSERT_TRUE(released);
    // EXPECT_TRUE around the comparison keeps gtest from printing two whole framebuffers on a
    // failure.
    EXPECT_TRUE(released->pixels == start->pixels) << "the second press restores the screen";

    // Die 1 was released above, so both throws are made without holds.
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    const std::optional<Picture> menu =
        waitForPicture("the third throw and the category menu", [](const Picture& picture) {
            return caption(picture) == "Heitto3" && readText(picture.pixels, 1, 1, 3) == "1) ";
        });
    ASSERT_TRUE(menu);
    const std::array<int, game::DiceCount> thrown = facesShown(*menu);
    expectFiveSortedFaces(thrown);
    // The menu offers every category with what these dice score in it.
    game::GameState state;
    // The game's dice count from 1, the array of faces from 0, hence position - 1.
    for (int position = 1; position <= game::DiceCount; ++position) {
        state.dice[position] =
            static_cast<std::int16_t>(thrown[static_cast<std::size_t>(position - 1)]);
    }
    // The expected scores come from the game's own scoring rules applied to the dice read off the
    // screen, since the throw cannot be known beforehand.
    testing_support::markTotalsUsed(state);
    scoring::evaluateCategories(state);
    const platform::Framebuffer& shown = menu->pixels;
    for (std::size_t line = 0; line < FullMenu.size(); ++line) {
        const std::string expected = std::string(FullMenu[line].label) +
                                     std::to_string(state.rowScore[FullMenu[line].row]) + ")";
        EXPECT_EQ(readText(shown, static_cast<int>(line) + 1, 1, static_cast<int>(expected.size())),
                  expected);
    }
    // The fifteen categories end in row 15; the row below them has to be blank.
    EXPECT_EQ(readText(shown, 16, 1, 25), std::string(25, ' '));

    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    // Status 0, nothing on standard error and no process left over.
    expectEndedWith(0);
    EXPECT_FALSE(highScoreFileExists()) << "Escape ends the game before the top-ten list";
}

// Three games run one after another in the same fixture. startGame waits for the previous window
// to vanish, so each round finds its own game.
TEST_F(GameWindow, SignalsEndTheGameWithTheirStatus) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_NO_FATAL_FAILURE(startGame());
        // The signal is sent only when the first choice shows, so it meets a game in play and not
        // one still starting.
        ASSERT_TRUE(waitForHoldChoice());
        ASSERT_EQ(kill(game.pid(), signal), 0);
        // The game has to exit by itself with 128 plus the signal's number: 130 for SIGINT, 143
        // for SIGTERM, 129 for SIGHUP. Being killed by the signal would fail the check of exited.
        expectEndedWith(128 + signal);
    }
}

// A plain TEST without the fixture, so no X server is started, and the scratch directory is made
// and removed here.
TEST(GameWithoutDisplay, ReportsIllegalFunctionCallAndEndsWith255) {
    std::string scratch = (std::filesystem::temp_directory_path() / "jatsi-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(scratch.data()), nullptr);
    const std::string errorFile = scratch + "/stderr.txt";
    e2e::ChildProcess game;
    ASSERT_TRUE(game.start({JATSI_BINARY}, e2e::environmentWithDisplay(""), scratch, errorFile));
    const std::optional<e2e::ExitStatus> status = game.waitForExit(ExitTimeout);
    // Fatal, because the status is dereferenced next; a game that hangs without a display is
    // caught here after ExitTimeout.
    ASSERT_TRUE(status) << "the game is still running without a display";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 255);
    std::ifstream in(errorFile);
    std::ostringstream report;
    report << in.rdbuf();
    // Looks for the message anywhere in the output, so other lines around it do not matter.
    EXPECT_NE(report.str().find("Illegal function call in setGraphicsMode"), std::string::npos)
        << report.str();
    // Started without a terminal, it waits for no key, so it asks for none.
    EXPECT_EQ(report.str().find("Hit any key"), std::string::npos) << report.str();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace
