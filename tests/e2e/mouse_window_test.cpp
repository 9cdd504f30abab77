// The mouse in a real window: a whole game played with real clicks (xdotool)
// on the dice, the throw caption and the menu lines, at the window's first
// scale and after it has been resized, only the name typed; and what a click
// must not do: act in a gap or a border, act for another button, or miss
// when the window's size changes just before it.
#include "display/display.h"
#include "screen/dice_images.h"
#include "state/state.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using e2e::caption;
using e2e::facesShown;
using e2e::holdMarkShown;
using e2e::Picture;
using testing_support::readText;

using Marks = std::array<bool, game::DiceCount>;

// The throw caption above its two lowest pixel rows, which the hold marks
// share with it.
std::string captionOverMarks(const Picture& picture) {
    return readText(picture.pixels, 2, 28, 7, 0, 14);
}

Marks marksShown(const Picture& picture) {
    Marks marks{};
    for (int position = 1; position <= game::DiceCount; ++position) {
        marks[static_cast<std::size_t>(position - 1)] = holdMarkShown(picture, position);
    }
    return marks;
}

// The middle of a die, and of its hold mark above it.
screen::Point dieMiddle(int position) {
    const screen::Point corner = screen::dieTopLeft(position);
    return {corner.x + screen::ImageSize / 2, corner.y + screen::ImageSize / 2};
}
screen::Point markMiddle(int position) {
    const screen::Point corner = screen::holdMarkTopLeft(position);
    return {corner.x + screen::ImageSize / 2, corner.y + screen::ImageSize / 2};
}
// Inside the throw caption "HeittoN" at text row 2, column 28, above the
// rows that the mark area shares with it.
constexpr screen::Point CaptionPoint{27 * screen::CellWidth + 20, screen::CellHeight + 4};
// Between die 1 and die 2.
constexpr screen::Point GapPoint{200 + screen::ImageSize + 4, 55};

// The positions worth holding: the dice of the face shown most often (the
// higher face on a tie), so that a game of clicks scores like a player's.
std::vector<int> positionsToHold(const std::array<int, game::DiceCount>& faces) {
    int best = 0;
    int bestCount = 0;
    for (const int face : faces) {
        const auto count = static_cast<int>(std::count(faces.begin(), faces.end(), face));
        if (count > bestCount || (count == bestCount && face > best)) {
            best = face;
            bestCount = count;
        }
    }
    std::vector<int> positions;
    for (int position = 1; position <= game::DiceCount; ++position) {
        if (faces[static_cast<std::size_t>(position - 1)] == best) {
            positions.push_back(position);
        }
    }
    return positions;
}

// A line of the category menu as the screen shows it.
struct ShownChoice {
    int line = 0; // text row
    int row = 0;  // the sheet row it fills
    int value = 0;
};

// The menu's lines, top to bottom, each one label of the full menu followed
// by its value and ")"; nullopt while the screen shows no such menu.
std::optional<std::vector<ShownChoice>> menuShown(const Picture& picture) {
    std::vector<ShownChoice> choices;
    for (int line = 1; line <= static_cast<int>(e2e::FullMenu.size()); ++line) {
        const std::string text = readText(picture.pixels, line, 1, 20);
        const auto entry = std::find_if(
            e2e::FullMenu.begin(), e2e::FullMenu.end(),
            [&text](const e2e::MenuLine& menu) { return text.starts_with(menu.label); });
        if (entry == e2e::FullMenu.end()) {
            break;
        }
        const std::string rest = text.substr(entry->label.size());
        const std::size_t digits = rest.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string::npos || rest[digits] != ')') {
            return std::nullopt;
        }
        choices.push_back({line, entry->row, std::stoi(rest.substr(0, digits))});
    }
    if (choices.empty()) {
        return std::nullopt;
    }
    return choices;
}

class MouseWindow : public e2e::GameWindowTest {
protected:
    // Presses of the button at a window pixel, the pointer moved there first.
    void clickWindowPixel(int x, int y, int button = 1, int times = 1) {
        ASSERT_TRUE(e2e::xdotool(xvfb.display(),
                                 {"mousemove", "--window", std::to_string(*window), "--sync",
                                  std::to_string(x), std::to_string(y), "click", "--repeat",
                                  std::to_string(times), "--delay", "1", std::to_string(button)}))
            << "xdotool failed";
    }
    // The same at a picture pixel, in the middle of its block in the window
    // as the picture shown lies in it.
    void click(const Picture& shown, screen::Point point, int button = 1, int times = 1) {
        clickWindowPixel(shown.left + point.x * shown.scale + shown.scale / 2,
                         shown.top + point.y * shown.scale + shown.scale / 2, button, times);
    }

    std::optional<Picture> waitForMarks(const std::string& what, const Marks& marks) {
        return waitForPicture(
            what, [&marks](const Picture& picture) { return marksShown(picture) == marks; });
    }

    void resize(int width, int height) {
        ASSERT_TRUE(
            e2e::xdotool(xvfb.display(), {"windowmove", std::to_string(*window), "0", "0"}));
        ASSERT_TRUE(e2e::xdotool(xvfb.display(), {"windowsize", "--sync", std::to_string(*window),
                                                  std::to_string(width), std::to_string(height)}));
    }

    // Holds the dice worth holding, each by a click on the die or, every
    // other one, on its mark, and checks that each click shows exactly its
    // mark; then throws again with a click on the caption. Returns the
    // picture of the next throw.
    std::optional<Picture> holdAndThrow(const Picture& shown, const std::string& nextCaption) {
        const std::array<int, game::DiceCount> faces = facesShown(shown);
        if (std::count(faces.begin(), faces.end(), 0) != 0) {
            ADD_FAILURE() << "a die place shows no face";
            return std::nullopt;
        }
        Marks marks{};
        bool onTheMark = false;
        for (const int position : positionsToHold(faces)) {
            click(shown, onTheMark ? markMiddle(position) : dieMiddle(position));
            if (HasFatalFailure()) {
                return std::nullopt;
            }
            onTheMark = !onTheMark;
            marks[static_cast<std::size_t>(position - 1)] = true;
            const std::optional<Picture> held =
                waitForMarks("the mark of die " + std::to_string(position), marks);
            if (!held) {
                return std::nullopt;
            }
            // A click chooses holds and nothing else.
            EXPECT_EQ(facesShown(*held), faces);
            EXPECT_EQ(captionOverMarks(*held), caption(shown));
        }
        click(shown, CaptionPoint);
        if (HasFatalFailure()) {
            return std::nullopt;
        }
        return waitForPicture("the throw " + nextCaption, [&nextCaption](const Picture& picture) {
            return caption(picture) == nextCaption && marksShown(picture) == Marks{};
        });
    }
};

// Fifteen turns of clicks: each die worth holding clicked and its mark
// checked, the caption clicked to throw again, the best menu line clicked
// and the sheet checked for it; the window resized twice on the way (to an
// odd size at scale 1 with borders all round, then to scale 2 with borders
// above and below). Only the name is typed; a click in the border ends the
// final wait, and the list holds the score that the clicked choices make.
TEST_F(MouseWindow, PlaysAWholeGameWithClicks) {
    struct Layout {
        int scale, left, top;
    };
    ASSERT_NO_FATAL_FAILURE(startGame());
    int upperTotal = 0;
    int lowerTotal = 0;
    std::optional<Picture> prompt;
    const int turns = static_cast<int>(e2e::FullMenu.size());
    for (int turn = 1; turn <= turns; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // 1280 x 1024 fits the picture twice over; then an odd size, and 2 x
        // again with a border above and below.
        Layout layout{2, 0, 0};
        if (turn >= 11) {
            layout = {2, 0, 31};
        } else if (turn >= 6) {
            layout = {1, 180, 148};
        }
        if (turn == 6) {
            ASSERT_NO_FATAL_FAILURE(resize(1001, 777));
        } else if (turn == 11) {
            ASSERT_NO_FATAL_FAILURE(resize(1280, 1023));
        }
        std::optional<Picture> shown =
            waitForPicture("the first throw", [&layout](const Picture& picture) {
                return caption(picture) == "Heitto1" && picture.scale == layout.scale &&
                       picture.left == layout.left && picture.top == layout.top;
            });
        ASSERT_TRUE(shown);
        if (turn == 1 || turn == 6) {
            // A gap between the dice, a right click on a die and, where there
            // is one, the border do nothing: the marks that the next clicks
            // show are theirs alone.
            ASSERT_NO_FATAL_FAILURE(click(*shown, GapPoint));
            ASSERT_NO_FATAL_FAILURE(click(*shown, dieMiddle(1), 3));
            if (shown->left > 0) {
                ASSERT_NO_FATAL_FAILURE(clickWindowPixel(shown->left - 1, shown->top + 55));
            }
        }
        shown = holdAndThrow(*shown, "Heitto2");
        ASSERT_TRUE(shown);
        shown = holdAndThrow(*shown, "Heitto3");
        ASSERT_TRUE(shown);

        std::optional<std::vector<ShownChoice>> menu;
        ASSERT_TRUE(waitForPicture("the category menu", [&menu](const Picture& picture) {
            menu = menuShown(picture);
            return menu.has_value();
        }));
        ASSERT_EQ(menu->size(), static_cast<std::size_t>(turns + 1 - turn));
        // The highest value; the first such line on a tie.
        const ShownChoice chosen = *std::max_element(
            menu->begin(), menu->end(),
            [](const ShownChoice& a, const ShownChoice& b) { return a.value < b.value; });
        ASSERT_NO_FATAL_FAILURE(
            click(*shown, {2 * screen::CellWidth + 4, (chosen.line - 1) * screen::CellHeight + 8}));
        // After the last turn the name prompt follows at once.
        const std::optional<Picture> entered =
            waitForPicture("the category entered", [turn, turns](const Picture& picture) {
                return turn < turns
                           ? readText(picture.pixels, 1, 1, 25) == std::string(25, ' ')
                           : readText(picture.pixels, 2, 1,
                                      static_cast<int>(e2e::NamePrompt.size())) == e2e::NamePrompt;
            });
        ASSERT_TRUE(entered);
        EXPECT_EQ(sheetValue(*entered, chosen.row), chosen.value)
            << "the sheet does not show the clicked category";
        (chosen.row <= game::ScoreRow::Sixes ? upperTotal : lowerTotal) += chosen.value;
        prompt = entered;
    }

    // The bonus of 50 from an upper total of 63 on.
    const int score = upperTotal + (upperTotal >= 63 ? 50 : 0) + lowerTotal;
    EXPECT_EQ(finalScore(*prompt), score);
    const e2e::TypedName name{{"H", "i", "i", "r", "i"}, testing_support::padded("Hiiri")};
    ASSERT_NO_FATAL_FAILURE(enterName(name));
    ASSERT_NO_FATAL_FAILURE(expectListShown({{name.stored, score}}));
    ASSERT_NO_FATAL_FAILURE(expectListSaved({{name.stored, score}}));
    // Any click ends the final wait, one in the border above the picture too.
    ASSERT_NO_FATAL_FAILURE(clickWindowPixel(640, 10));
    expectEndedWith(0);
}

// Full screen, where the picture lies at 2 x between black bands of 32 rows:
// a click on a die or its mark holds it, one in a band does nothing.
TEST_F(MouseWindow, ClicksHoldDiceFullScreen) {
    e2e::FullScreenManager manager(xvfb.display());
    ASSERT_TRUE(manager.connected());
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForPicture(
        "the first throw", [](const Picture& picture) { return caption(picture) == "Heitto1"; }));
    ASSERT_NO_FATAL_FAILURE(press({"alt+Return"}));
    const std::optional<Picture> full =
        waitForPicture("the picture full screen", [&manager](const Picture& picture) {
            manager.answerRequests();
            return picture.scale == 2 && picture.left == 0 && picture.top == 32;
        });
    ASSERT_TRUE(full);
    ASSERT_NO_FATAL_FAILURE(click(*full, dieMiddle(4)));
    ASSERT_NO_FATAL_FAILURE(clickWindowPixel(640, 10));
    ASSERT_NO_FATAL_FAILURE(click(*full, markMiddle(2)));
    EXPECT_TRUE(waitForMarks("dice 2 and 4 held", {false, true, false, true, false}));
}

// The middle button and the side buttons (X buttons 8 and 9, back and
// forward) do nothing on a die, a mark, the caption or a menu line: the key
// pressed after them is all that counts.
TEST_F(MouseWindow, MiddleAndSideButtonsDoNothing) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> first = waitForPicture(
        "the first throw", [](const Picture& picture) { return caption(picture) == "Heitto1"; });
    ASSERT_TRUE(first);
    for (const int button : {2, 8, 9}) {
        SCOPED_TRACE("button " + std::to_string(button));
        ASSERT_NO_FATAL_FAILURE(click(*first, dieMiddle(1), button));
        ASSERT_NO_FATAL_FAILURE(click(*first, markMiddle(2), button));
        ASSERT_NO_FATAL_FAILURE(click(*first, CaptionPoint, button));
    }
    ASSERT_NO_FATAL_FAILURE(press({"3"}));
    const std::optional<Picture> held =
        waitForMarks("die 3 held", {false, false, true, false, false});
    ASSERT_TRUE(held);
    EXPECT_EQ(captionOverMarks(*held), "Heitto1");
    EXPECT_EQ(facesShown(*held), facesShown(*first));

    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    std::optional<std::vector<ShownChoice>> menu;
    const std::optional<Picture> shown =
        waitForPicture("the category menu", [&menu](const Picture& picture) {
            menu = menuShown(picture);
            return caption(picture) == "Heitto3" && menu.has_value();
        });
    ASSERT_TRUE(shown);
    ASSERT_EQ(menu->size(), e2e::FullMenu.size());
    for (const int button : {2, 8, 9}) {
        SCOPED_TRACE("button " + std::to_string(button));
        for (const int line : {1, 7}) {
            ASSERT_NO_FATAL_FAILURE(click(
                *shown, {2 * screen::CellWidth + 4, (line - 1) * screen::CellHeight + 8}, button));
        }
    }
    // Chance is the menu's last line; only it is entered, and the next turn
    // begins.
    const ShownChoice chance = menu->back();
    ASSERT_EQ(chance.row, game::ScoreRow::Chance);
    ASSERT_NO_FATAL_FAILURE(press({"t"}));
    const std::optional<Picture> next = waitForPicture("the next turn", [](const Picture& picture) {
        return caption(picture) == "Heitto1" &&
               readText(picture.pixels, 1, 1, 25) == std::string(25, ' ');
    });
    ASSERT_TRUE(next);
    EXPECT_EQ(sheetValue(*next, game::ScoreRow::Chance), chance.value);
    EXPECT_EQ(finalScore(*next), chance.value) << "another category was entered as well";
}

class StoppedGame : public MouseWindow {
protected:
    // The game stopped at its first choice of holds, at 2 x; while it is
    // stopped, what the test does waits for it in its connection's queue.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MouseWindow::SetUp());
        ASSERT_NO_FATAL_FAILURE(startGame());
        first = waitForPicture("the first throw", [](const Picture& picture) {
            return caption(picture) == "Heitto1";
        });
        ASSERT_TRUE(first);
        ASSERT_EQ(first->scale, 2);
        ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
    }
    void resume() { ASSERT_EQ(kill(game.pid(), SIGCONT), 0); }

    std::optional<Picture> first;
};

// A window made smaller just before a click, the game not yet having
// painted the new size: the click counts where the picture lies at the new
// size, on die 1 at 1 x (at the old 2 x that place is empty).
TEST_F(StoppedGame, AClickCountsForTheSizeTheWindowHadWhenItCame) {
    ASSERT_NO_FATAL_FAILURE(resize(640, 480));
    Picture atOne = *first;
    atOne.scale = 1;
    atOne.left = 0;
    atOne.top = 0;
    ASSERT_NO_FATAL_FAILURE(click(atOne, dieMiddle(1)));
    ASSERT_NO_FATAL_FAILURE(resume());
    const std::optional<Picture> held = waitForPicture("die 1 held at 1 x", [](const Picture& p) {
        return p.scale == 1 && marksShown(p) == Marks{true, false, false, false, false};
    });
    ASSERT_TRUE(held);
    EXPECT_EQ(facesShown(*held), facesShown(*first));
}

// Clicks wait in the same queue of fifteen as keys: of sixteen clicks on
// die 1, fifteen toggle its hold and the last is dropped, so it ends held.
TEST_F(StoppedGame, ClicksBeyondTheQueueOfFifteenAreDropped) {
    ASSERT_NO_FATAL_FAILURE(
        click(*first, dieMiddle(1), 1, static_cast<int>(platform::KeyQueueCapacity) + 1));
    ASSERT_NO_FATAL_FAILURE(resume());
    ASSERT_TRUE(waitForMarks("die 1 held", {true, false, false, false, false}));
}

} // namespace
