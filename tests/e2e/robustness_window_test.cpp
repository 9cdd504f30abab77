// The real game in a real window under rough handling: floods of keys it
// must ignore, the window closed in every phase, full screen and back, odd
// window sizes, and whole games played by a user who may not write the list.
#include "display/display.h"
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "state/state.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace screen::literals;
using e2e::caption;
using e2e::Entry;
using e2e::facesShown;
using e2e::Picture;
using e2e::Screenshot;
using e2e::TypedName;
using testing_support::padded;
using testing_support::readText;

using HoldSet = std::array<bool, game::DiceCount>;

// Keys that neither the hold choice nor the category menu takes, on the
// Finnish layout: letters other than the categories' Q W E R T, shifted
// letters, punctuation, function and cursor keys, editing keys and
// modifiers pressed alone. Escape and Enter are left out: they do something
// in one place or the other.
const std::vector<std::string> KeysIgnoredEverywhere{
    "a",          "b",          "c",         "d",          "f",          "g",          "h",
    "i",          "j",          "k",         "l",          "m",          "n",          "o",
    "p",          "s",          "u",         "v",          "x",          "y",          "z",
    "A",          "G",          "K",         "M",          "Z",          "adiaeresis", "odiaeresis",
    "Adiaeresis", "Odiaeresis", "aring",     "space",      "comma",      "period",     "minus",
    "plus",       "less",       "greater",   "apostrophe", "asterisk",   "section",    "exclam",
    "quotedbl",   "numbersign", "percent",   "ampersand",  "slash",      "parenleft",  "parenright",
    "equal",      "question",   "semicolon", "colon",      "underscore", "F1",         "F2",
    "F3",         "F4",         "F5",        "F6",         "F7",         "F8",         "F9",
    "F10",        "F11",        "F12",       "Up",         "Down",       "Left",       "Right",
    "Home",       "End",        "Prior",     "Next",       "Insert",     "Delete",     "Tab",
    "BackSpace",  "Shift_L",    "Shift_R",   "Control_L",  "Control_R",  "Alt_L"};
// Category keys and digits that the hold choice ignores.
const std::vector<std::string> KeysIgnoredInTheHoldChoice{"q", "w", "e", "r", "t", "Q",
                                                          "T", "0", "6", "7", "8", "9"};
const std::vector<std::string> HoldKeys{"1", "2", "3", "4", "5"};

constexpr std::uint32_t FloodSeed = 20240601;
constexpr std::size_t FloodLength = 300;
constexpr int FloodDelayMilliseconds = 8;

std::vector<std::string> randomKeys(std::mt19937& random, const std::vector<std::string>& pool,
                                    std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) {
        keys.push_back(pool[pick(random)]);
    }
    return keys;
}

// The picture with the hold marks of these dice put over it, as the game
// puts them: by exclusive or.
platform::Framebuffer withMarks(platform::Framebuffer pixels, const HoldSet& held) {
    const std::string mark = testing_support::bitmapArt(screen::HoldMarkImageIndex);
    for (int position = 1; position <= game::DiceCount; ++position) {
        if (!held[static_cast<std::size_t>(position - 1)]) {
            continue;
        }
        const screen::Point corner = screen::holdMarkTopLeft(position);
        for (int y = 0; y < screen::ImageSize; ++y) {
            for (int x = 0; x < screen::ImageSize; ++x) {
                if (mark[static_cast<std::size_t>(y * (screen::ImageSize + 1) + x)] == 'X') {
                    auto& pixel = pixels[static_cast<std::size_t>(
                        screen::Display::index(corner.x + x, corner.y + y))];
                    pixel = static_cast<std::uint8_t>(pixel ^ 0x0F);
                }
            }
        }
    }
    return pixels;
}

// Which dice a picture marks as held, when it is this picture of the hold
// choice with hold marks and nothing else changed; nullopt otherwise.
std::optional<HoldSet> marksOver(const Picture& start, const Picture& now) {
    for (unsigned bits = 0; bits < 1U << game::DiceCount; ++bits) {
        HoldSet held{};
        for (std::size_t i = 0; i < held.size(); ++i) {
            held[i] = (bits >> i & 1U) != 0;
        }
        if (withMarks(start.pixels, held) == now.pixels) {
            return held;
        }
    }
    return std::nullopt;
}

std::string describe(const HoldSet& held) {
    std::string text;
    for (std::size_t i = 0; i < held.size(); ++i) {
        text += held[i] ? static_cast<char>('1' + i) : '-';
    }
    return text;
}

class RobustWindow : public e2e::GameWindowTest {
protected:
    void prepareServer() override {
        ASSERT_TRUE(e2e::setKeyboardLayout(xvfb.display(), "fi"))
            << "setxkbmap failed (is the x11-xkb-utils package installed?)";
        // A key the layout lacks would make xdotool remap a spare key while
        // it types, which is not what a player's keyboard does.
        for (const auto* pool : {&KeysIgnoredEverywhere, &KeysIgnoredInTheHoldChoice, &HoldKeys}) {
            for (const std::string& key : *pool) {
                const bool upper = key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z';
                const std::string keysym =
                    upper ? std::string(1, static_cast<char>(key[0] - 'A' + 'a')) : key;
                ASSERT_TRUE(xlib->keycodeOf(keysym)) << "the layout has no key for " << key;
            }
        }
        windowsBefore = xlib->allWindows();
        ASSERT_FALSE(windowsBefore.empty());
    }

    std::optional<Picture> waitForHoldChoice() {
        return waitForPicture("the first hold choice",
                              [](const Picture& picture) { return caption(picture) == "Heitto1"; });
    }

    std::optional<Picture> waitForMenu() {
        return waitForPicture("the third throw and the category menu", [](const Picture& picture) {
            return caption(picture) == "Heitto3" && readText(picture.pixels, 1, 1, 3) == "1) ";
        });
    }

    // The game's process has ended: the server, still running, holds just
    // the windows it held before the game started (the closing of a client's
    // connection reaches the server a moment after its process has gone).
    void expectDisplayReleased() {
        const auto deadline = std::chrono::steady_clock::now() + e2e::ExitTimeout;
        std::vector<unsigned long> windows = xlib->allWindows();
        while (windows != windowsBefore && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            windows = xlib->allWindows();
        }
        EXPECT_FALSE(windows.empty()) << "the X server no longer answers";
        EXPECT_EQ(windows, windowsBefore) << "windows of the game remain";
        EXPECT_FALSE(xlib->findWindow("Jatsi"));
        EXPECT_TRUE(e2e::XClient(xvfb.display()).connected()) << "the X server takes no clients";
    }

    bool highScoreFileExists() const { return std::filesystem::exists(highScoreFile()); }

    // The game ends with status 1 and says why in one line: by default, that
    // the connection to the display was lost.
    void expectEndedForTheLostDisplay(std::string line = "") {
        if (line.empty()) {
            line = "jatsi: the connection to the display " + xvfb.display() + " was lost\n";
        }
        const std::optional<e2e::ExitStatus> status = game.waitForExit(e2e::ExitTimeout);
        ASSERT_TRUE(status) << "the game is still running without its display";
        EXPECT_TRUE(status->exited) << "ended by signal " << status->code;
        EXPECT_EQ(status->code, 1);
        EXPECT_EQ(errorOutput(), line);
        expectNothingLeftRunning();
    }

    std::vector<unsigned long> windowsBefore;
};

// Pressing a hold key flips its die's mark; the other keys change nothing at
// all, however many arrive and however fast.
TEST_F(RobustWindow, KeyFloodInTheHoldChoiceChangesOnlyTheHoldMarks) {
    SCOPED_TRACE("flood seed " + std::to_string(FloodSeed));
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> start = waitForHoldChoice();
    ASSERT_TRUE(start);
    const std::array<int, game::DiceCount> faces = facesShown(*start);

    std::vector<std::string> pool = KeysIgnoredEverywhere;
    pool.insert(pool.end(), KeysIgnoredInTheHoldChoice.begin(), KeysIgnoredInTheHoldChoice.end());
    // The hold keys come up about one press in five.
    for (int i = 0; i < 5; ++i) {
        pool.insert(pool.end(), HoldKeys.begin(), HoldKeys.end());
    }
    std::mt19937 random(FloodSeed);
    std::vector<std::string> keys = randomKeys(random, pool, FloodLength);
    // Each hold key an odd number of times, so that a press lost or taken
    // twice leaves its die without its mark: all five dice end up held.
    for (const std::string& key : HoldKeys) {
        if (std::count(keys.begin(), keys.end(), key) % 2 == 0) {
            std::uniform_int_distribution<std::size_t> place(0, keys.size());
            keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(place(random)), key);
        }
    }
    const HoldSet expected{true, true, true, true, true};

    int seen = 0;
    int changed = 0;
    ASSERT_NO_FATAL_FAILURE(pressWatching(keys, FloodDelayMilliseconds, [&](const Picture& now) {
        ++seen;
        changed += marksOver(*start, now) ? 0 : 1;
    }));
    EXPECT_GT(seen, 0);
    EXPECT_EQ(changed, 0) << "pictures changed outside the hold marks, of " << seen << " seen";
    const std::optional<Picture> held =
        waitForPicture("the marks of " + describe(expected), [&](const Picture& now) {
            const std::optional<HoldSet> shown = marksOver(*start, now);
            return shown && *shown == expected;
        });
    ASSERT_TRUE(held) << "one mark per press of a hold key";

    // Enter still throws: the held dice stay as they were, and the marks are cleared.
    ASSERT_NO_FATAL_FAILURE(press({"Return"}));
    const std::optional<Picture> second = waitForPicture(
        "the second throw", [](const Picture& now) { return caption(now) == "Heitto2"; });
    ASSERT_TRUE(second);
    EXPECT_EQ(testing_support::regionArt(second->pixels, {200, 30}, 101, 20),
              testing_support::regionArt(platform::Framebuffer{}, {200, 30}, 101, 20))
        << "the mark area is cleared";
    EXPECT_EQ(facesShown(*second), faces) << "every die was held";
}

TEST_F(RobustWindow, KeyFloodInTheCategoryMenuChangesNothing) {
    SCOPED_TRACE("flood seed " + std::to_string(FloodSeed));
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForHoldChoice());
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    const std::optional<Picture> menu = waitForMenu();
    ASSERT_TRUE(menu);

    std::mt19937 random(FloodSeed + 1);
    const std::vector<std::string> keys = randomKeys(random, KeysIgnoredEverywhere, FloodLength);
    int seen = 0;
    int changed = 0;
    ASSERT_NO_FATAL_FAILURE(pressWatching(keys, FloodDelayMilliseconds, [&](const Picture& now) {
        ++seen;
        changed += now.pixels == menu->pixels ? 0 : 1;
    }));
    EXPECT_GT(seen, 0);
    EXPECT_EQ(changed, 0) << "pictures of the menu changed, of " << seen << " seen";

    // A category key still scores: chance takes the sum of the dice, the
    // sheet shows it, and the next turn begins.
    const std::array<int, game::DiceCount> faces = facesShown(*menu);
    const int sum = std::accumulate(faces.begin(), faces.end(), 0);
    ASSERT_NO_FATAL_FAILURE(press({"t"}));
    const std::optional<Picture> next = waitForPicture(
        "the next turn", [](const Picture& now) { return caption(now) == "Heitto1"; });
    ASSERT_TRUE(next);
    EXPECT_EQ(sheetValue(*next, game::ScoreRow::Chance), sum);
    EXPECT_EQ(finalScore(*next), sum);
    EXPECT_EQ(readText(next->pixels, 1, 1, 25), std::string(25, ' ')) << "the menu is gone";
}

enum class Phase { HoldChoice, CategoryMenu, NameEntry, FinalWait };

class ClosingWindow : public RobustWindow, public testing::WithParamInterface<Phase> {};

const TypedName Closer{{"S", "u", "l", "k", "i", "j", "a"}, padded("Sulkija")};

// Closing ends the game at once wherever it waits, releases the display and
// saves nothing that was not saved already.
TEST_P(ClosingWindow, EndsTheGameAtOnceAndReleasesTheDisplay) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForHoldChoice());
    std::optional<int> score;
    switch (GetParam()) {
    case Phase::HoldChoice:
        break;
    case Phase::CategoryMenu:
        ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
        ASSERT_TRUE(waitForMenu());
        break;
    case Phase::NameEntry:
        ASSERT_TRUE(playToTheNamePrompt());
        // Half a name typed: nothing of it may reach the file.
        ASSERT_NO_FATAL_FAILURE(press({"S", "u", "l"}));
        break;
    case Phase::FinalWait:
        score = playToTheNamePrompt();
        ASSERT_TRUE(score);
        ASSERT_NO_FATAL_FAILURE(enterName(Closer));
        ASSERT_NO_FATAL_FAILURE(expectListShown({{Closer.stored, *score}}));
        break;
    }
    ASSERT_TRUE(xlib->requestClose(*window));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
    ASSERT_NO_FATAL_FAILURE(expectDisplayReleased());
    if (GetParam() == Phase::FinalWait) {
        // The list was saved before the final wait, and stays as it was saved.
        expectListSaved({{Closer.stored, *score}});
    } else {
        EXPECT_FALSE(highScoreFileExists()) << "closing wrote a list file";
    }
}

std::string phaseName(const testing::TestParamInfo<Phase>& phase) {
    switch (phase.param) {
    case Phase::HoldChoice:
        return "HoldChoice";
    case Phase::CategoryMenu:
        return "CategoryMenu";
    case Phase::NameEntry:
        return "NameEntry";
    case Phase::FinalWait:
        return "FinalWait";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, ClosingWindow,
                         testing::Values(Phase::HoldChoice, Phase::CategoryMenu, Phase::NameEntry,
                                         Phase::FinalWait),
                         phaseName);

// How a game loses the display it shows on.
enum class DisplayLoss {
    ServerEnded,    // the X server ends, as a crash ends it
    WindowDestroyed // another client destroys the game's window
};

class LosingTheDisplay : public RobustWindow, public testing::WithParamInterface<DisplayLoss> {};

// The display goes under a game that waits for the rest of a name: the game
// ends with one line, and the list it read stays as it was.
TEST_P(LosingTheDisplay, EndsTheGameWithOneLineAndTheListAsItWas) {
    const highscores::HighScoreImage image = writeList({});
    const auto written = std::filesystem::last_write_time(highScoreFile());

    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(playToTheNamePrompt());
    ASSERT_NO_FATAL_FAILURE(press({"S", "u", "l"}));
    ASSERT_TRUE(waitForPicture("the half-typed name", [](const Picture& picture) {
        return readText(picture.pixels, 2, static_cast<int>(e2e::NamePrompt.size()) + 1, 3) ==
               "Sul";
    }));
    if (GetParam() == DisplayLoss::ServerEnded) {
        // This process's own connection goes first: Xlib would end it too.
        xlib.reset();
        xvfb.stop();
        ASSERT_NO_FATAL_FAILURE(expectEndedForTheLostDisplay());
    } else {
        ASSERT_TRUE(xlib->destroy(*window));
        ASSERT_NO_FATAL_FAILURE(
            expectEndedForTheLostDisplay("jatsi: the window on the display " + xvfb.display() +
                                         " was destroyed by another program\n"));
        ASSERT_NO_FATAL_FAILURE(expectDisplayReleased());
    }
    std::ifstream in(highScoreFile(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin(), image.end()))
        << "the list file changed";
    EXPECT_EQ(std::filesystem::last_write_time(highScoreFile()), written);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LosingTheDisplay,
                         testing::Values(DisplayLoss::ServerEnded, DisplayLoss::WindowDestroyed),
                         [](const testing::TestParamInfo<DisplayLoss>& loss) -> std::string {
                             return loss.param == DisplayLoss::ServerEnded ? "ServerEnded"
                                                                           : "WindowDestroyed";
                         });

// Another client kills the game's connection, as xkill or xdotool windowkill
// do to a window: the game ends with one line and leaves the server clean.
TEST_F(RobustWindow, AKilledConnectionEndsTheGameWithOneLine) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForHoldChoice());
    ASSERT_TRUE(e2e::xdotool(xvfb.display(), {"windowkill", std::to_string(*window)}));
    ASSERT_NO_FATAL_FAILURE(expectEndedForTheLostDisplay());
    ASSERT_NO_FATAL_FAILURE(expectDisplayReleased());
    EXPECT_FALSE(highScoreFileExists());
}

// Alt+Enter belongs to the window: the game sees no Enter, and its picture is
// the same in the window, on the whole screen and in the window again.
TEST_F(RobustWindow, AltEnterShowsTheSamePictureFullScreenAndBack) {
    e2e::FullScreenManager manager(xvfb.display());
    ASSERT_TRUE(manager.connected());
    // A grey screen background shows wherever nothing covers the screen.
    xlib->paintRoot(0x808080);
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> start = waitForHoldChoice();
    ASSERT_TRUE(start);
    // The picture on the whole screen, once requests for full screen are answered.
    const auto wholeScreen = [&]() -> std::optional<Picture> {
        manager.answerRequests();
        std::string problem;
        const std::optional<Screenshot> shot = xlib->capture(xlib->root());
        return shot ? e2e::readPicture(*shot, problem) : std::nullopt;
    };
    ASSERT_FALSE(wholeScreen()) << "the window alone covers the screen";

    ASSERT_NO_FATAL_FAILURE(press({"alt+Return"}));
    const auto deadline = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
    std::optional<Picture> full = wholeScreen();
    while (!(full && full->pixels == start->pixels) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        full = wholeScreen();
    }
    EXPECT_EQ(manager.requestsToEnter(), 1);
    ASSERT_TRUE(full) << "the screen does not show the picture with black borders";
    EXPECT_TRUE(full->pixels == start->pixels);
    EXPECT_EQ(full->scale, start->scale);
    // 1280 x 1024 holds the picture at scale 2 with 32 black rows above and below.
    EXPECT_EQ(full->left, 0);
    EXPECT_EQ(full->top, 32);
    // A change on the whole screen: the mark above die 4 appears there and goes.
    for (const bool marked : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(press({"4"}));
        const platform::Framebuffer expected =
            marked ? withMarks(start->pixels, {false, false, false, true, false}) : start->pixels;
        const auto until = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
        full = wholeScreen();
        while (!(full && full->pixels == expected) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            full = wholeScreen();
        }
        ASSERT_TRUE(full && full->pixels == expected)
            << (marked ? "the mark above die 4 is not shown on the whole screen"
                       : "the mark above die 4 stays on the whole screen");
        EXPECT_EQ(full->top, 32);
    }

    ASSERT_NO_FATAL_FAILURE(press({"alt+Return"}));
    const std::optional<Picture> back = waitForPicture("the window again", [&](const Picture& now) {
        return !wholeScreen() && now.pixels == start->pixels && now.scale == start->scale &&
               now.left == start->left && now.top == start->top;
    });
    ASSERT_TRUE(back);
    EXPECT_EQ(manager.requestsToLeave(), 1);

    // The keys still reach the game.
    ASSERT_NO_FATAL_FAILURE(press({"2"}));
    EXPECT_TRUE(waitForPicture("the hold mark above die 2", [&](const Picture& now) {
        return now.pixels == withMarks(start->pixels, {false, true, false, false, false});
    }));
}

// Every size shows the picture in square blocks of one whole scale, centred:
// with black borders where the window is larger, cut evenly on each side
// where it is smaller than the picture (no window manager keeps it at its
// minimum size here). The host repaints its last frame itself: the game,
// waiting for a key, draws nothing.
TEST_F(RobustWindow, AnyWindowSizeKeepsSquareWholePixelsCentred) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> start = waitForHoldChoice();
    ASSERT_TRUE(start);
    struct Size {
        int width;
        int height;
        int scale; // 0: smaller than the picture, shown at scale 1 and cut
    };
    for (const Size size :
         {Size{640, 480, 1}, Size{1279, 959, 1}, Size{1280, 500, 1}, Size{700, 990, 1},
          Size{1000, 800, 1}, Size{1280, 990, 2}, Size{600, 400, 0}, Size{320, 990, 0},
          Size{1280, 240, 0}, Size{1280, 960, 2}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_TRUE(xlib->resize(*window, size.width, size.height));
        const int left = (size.width - screen::ScreenWidth * std::max(size.scale, 1)) / 2;
        const int top = (size.height - screen::ScreenHeight * std::max(size.scale, 1)) / 2;
        if (size.scale > 0) {
            const std::optional<Picture> resized =
                waitForPicture("the picture in the resized window", [&](const Picture& picture) {
                    return picture.scale == size.scale && picture.left == left &&
                           picture.top == top;
                });
            ASSERT_TRUE(resized);
            EXPECT_TRUE(resized->pixels == start->pixels);
            // Only what changed is sent: a mark on and off again lands at
            // this scale and place, and leaves the rest of the picture alone.
            const auto showing = [&size, left, top](platform::Framebuffer pixels) {
                return [&size, left, top, pixels = std::move(pixels)](const Picture& now) {
                    return now.pixels == pixels && now.scale == size.scale && now.left == left &&
                           now.top == top;
                };
            };
            ASSERT_NO_FATAL_FAILURE(press({"1"}));
            EXPECT_TRUE(waitForPicture(
                "the mark above die 1",
                showing(withMarks(start->pixels, {true, false, false, false, false}))));
            ASSERT_NO_FATAL_FAILURE(press({"1"}));
            EXPECT_TRUE(waitForPicture("the mark above die 1 gone", showing(start->pixels)));
            continue;
        }
        // The window pixel (x, y) shows the picture pixel (x - left, y - top).
        const auto shows = [&](const Screenshot& shot) {
            if (shot.width != size.width || shot.height != size.height) {
                return false;
            }
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const int pictureX = x - left;
                    const int pictureY = y - top;
                    std::uint32_t expected = 0;
                    if (pictureX >= 0 && pictureX < screen::ScreenWidth && pictureY >= 0 &&
                        pictureY < screen::ScreenHeight &&
                        start->pixels[static_cast<std::size_t>(
                            screen::Display::index(pictureX, pictureY))] != 0) {
                        expected = 0xFFFFFF;
                    }
                    if (shot.rgb[static_cast<std::size_t>(y * shot.width + x)] != expected) {
                        return false;
                    }
                }
            }
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            const std::optional<Screenshot> shot = xlib->capture(*window);
            shown = shot && shows(*shot);
            if (!shown) {
                std::this_thread::sleep_for(50ms);
            }
        }
        EXPECT_TRUE(shown) << "the window does not show the middle of the picture at scale 1";
    }
}

// A window uncovered again shows its picture: the host repaints what the
// server lost, while the game, waiting for a key, draws nothing new.
TEST_F(RobustWindow, AnUncoveredWindowShowsItsPictureAgain) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> start = waitForHoldChoice();
    ASSERT_TRUE(start);
    ASSERT_TRUE(xlib->coverAndUncover(*window));
    EXPECT_TRUE(waitForPicture("the picture once the window is uncovered", [&](const Picture& now) {
        return now.pixels == start->pixels && now.scale == start->scale &&
               now.left == start->left && now.top == start->top;
    }));
}

// A whole game by an ordinary user, who may read but not write the list.
// As root, the game runs as nobody. The fixture's Xvfb runs without an
// authority file, so its host list admits any local client, nobody's too;
// the display is still the test's own, with a number of its own and no TCP.
class UnprivilegedGame : public RobustWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RobustWindow::SetUp());
        if (geteuid() != 0) {
            return;
        }
        launcher = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        if (!nobodyCan({"test", "-x", JATSI_BINARY})) {
            GTEST_SKIP() << "nobody cannot run " << JATSI_BINARY;
        }
    }

    void TearDown() override {
        // The directory is the test's to remove again.
        chmod(scratch.c_str(), 0700);
        RobustWindow::TearDown();
    }

    bool nobodyCan(std::vector<std::string> command) {
        if (launcher.empty()) {
            return true;
        }
        command.insert(command.begin(), launcher.begin(), launcher.end());
        e2e::ChildProcess check;
        if (!check.start(command, e2e::environmentWithDisplay(""), "", "")) {
            return false;
        }
        const std::optional<e2e::ExitStatus> status = check.waitForExit(e2e::ExitTimeout);
        return status && status->exited && status->code == 0;
    }

    // Standard error is made first, while the directory still takes new
    // files; the test opens it for the game.
    void setDirectoryMode(mode_t mode) {
        std::ofstream{errorFile()};
        ASSERT_EQ(chmod(scratch.c_str(), mode), 0);
        ASSERT_TRUE(nobodyCan({"test", "-r", scratch})) << "the player cannot reach " << scratch;
    }

    std::vector<char> fileBytes() const {
        std::ifstream in(highScoreFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The save failed, and the player was told why.
    void pressAKeyToEnd(std::string_view reason) {
        ASSERT_NO_FATAL_FAILURE(press({"space"}));
        expectEndedWith(0, "jatsi: the top-ten list could not be saved in vornakip.dat: " +
                               std::string(reason) + "\n");
    }
};

// The list is shown as the file holds it, and the save that follows, which
// the file refuses, leaves it as it was.
TEST_F(UnprivilegedGame, ReadOnlyListIsShownAndLeftAsItWas) {
    // Ten entries at the highest score a game can reach: no game enters it.
    constexpr int Unbeatable = 374;
    const std::array<std::string_view, game::HighScoreCount> names{
        "Aino",  "Eino",     "Ilmari", "Kullervo", "Lemminkäinen"_cp437,
        "Louhi", "Marjatta", "Sampsa", "Tuoni",    "Väinämöinen"_cp437};
    std::vector<Entry> entries;
    for (const std::string_view name : names) {
        entries.push_back({padded(name), Unbeatable});
    }
    writeList(entries);
    ASSERT_EQ(chmod(highScoreFile().c_str(), 0444), 0);
    ASSERT_NO_FATAL_FAILURE(setDirectoryMode(0755));
    const std::vector<char> before = fileBytes();
    ASSERT_EQ(before.size(), highscores::HighScoreFileSize);

    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(playFifteenTurns());
    ASSERT_NO_FATAL_FAILURE(expectListShown(entries));
    ASSERT_NO_FATAL_FAILURE(pressAKeyToEnd("the file is read-only"));
    EXPECT_TRUE(fileBytes() == before) << "the read-only list changed";
}

// Without a list the player enters the default one; the list is shown, and
// the directory, which refuses a new file, gets none.
TEST_F(UnprivilegedGame, ReadOnlyDirectoryGetsNoListFile) {
    ASSERT_NO_FATAL_FAILURE(setDirectoryMode(0555));
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<int> score = playToTheNamePrompt();
    ASSERT_TRUE(score);
    const TypedName player{{"N", "o", "b", "o", "d", "y"}, padded("Nobody")};
    ASSERT_NO_FATAL_FAILURE(enterName(player));
    ASSERT_NO_FATAL_FAILURE(expectListShown({{player.stored, *score}}));
    ASSERT_NO_FATAL_FAILURE(pressAKeyToEnd("Permission denied"));
    EXPECT_FALSE(highScoreFileExists());
}

} // namespace
