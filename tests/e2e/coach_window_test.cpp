// The game with the coach in a real window: the strip of advice beside or
// below the game's picture, which stays exactly as the game draws it at the
// scale the game has alone, and the game without the coach when its table
// cannot be had.
#include "display/display.h"
#include "display/font.h"
#include "hosts/sdl/advice_strip.h"
#include "hosts/sdl/window_picture.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "state/state.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

using e2e::caption;
using e2e::Picture;

// The strip's text, read back cell by cell through the font, block by block:
// each row's characters, as UTF-8, trailing blanks dropped; empty rows at
// the end too.
std::string stripText(const Picture& picture) {
    const hosts::sdl::AdviceGrid grid =
        hosts::sdl::adviceGrid(picture.stripWidth, picture.stripHeight);
    std::string text;
    std::string pendingRows;
    for (int row = 0; row < grid.blocks * grid.rows; ++row) {
        const int top = grid.top + (row % grid.rows) * 16;
        const int left = (row / grid.rows) * grid.blockWidth + hosts::sdl::AdviceLeft;
        std::string line;
        for (int column = 0; column < grid.columns; ++column) {
            screen::Glyph bits{};
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const std::uint8_t pixel = picture.strip[static_cast<std::size_t>(
                        (top + y) * picture.stripWidth + left + column * 8 + x)];
                    // The marks' ground is ground too.
                    if (pixel != hosts::sdl::AdviceGround && pixel != hosts::sdl::MarkGround) {
                        bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80U >> x);
                    }
                }
            }
            char shown = '?';
            // The printable codes first; then the arrows the marks use.
            for (int code = 32; code < 256 + 32; ++code) {
                const int tried = code % 256;
                if (tried != 0x7F && tried != 0 &&
                    screen::glyph(static_cast<std::uint8_t>(tried)) == bits) {
                    shown = static_cast<char>(tried);
                    break;
                }
            }
            line += shown;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        pendingRows += screen::cp437ToUtf8(line);
        if (!line.empty()) {
            text += pendingRows + "\n";
            pendingRows.clear();
        } else {
            pendingRows += "\n";
        }
    }
    return text;
}

// The strip's text without its foot: the mode line, and the dice row with
// the words of its marks.
std::vector<std::string> stripLines(const Picture& picture) {
    std::vector<std::string> lines;
    std::istringstream in(stripText(picture));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool isFootLine(const std::string& line) {
    return line.starts_with("Opas: ") || line.starts_with(hosts::sdl::DiceLabel) ||
           (!line.empty() &&
            std::string_view(hosts::sdl::MarksLegend).find(line) != std::string_view::npos);
}

std::string adviceText(const Picture& picture) {
    std::vector<std::string> lines = stripLines(picture);
    while (!lines.empty() && (lines.back().empty() || isFootLine(lines.back()))) {
        lines.pop_back();
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Pixels of the game's picture, off the dice, that differ from the pinned
// start-up screen that the game shows without the coach.
int differencesFromTheStartup(const Picture& picture) {
    const std::optional<platform::Framebuffer> golden = testing_support::readGolden("startup");
    if (!golden) {
        ADD_FAILURE() << "golden startup missing";
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < screen::ScreenHeight; ++y) {
        for (int x = 0; x < screen::ScreenWidth; ++x) {
            const auto i = static_cast<std::size_t>(screen::Display::index(x, y));
            differing += !e2e::onADie(x, y) && picture.pixels[i] != (*golden)[i] ? 1 : 0;
        }
    }
    return differing;
}

// A number as the coach writes it, with a decimal comma: "251,3".
bool hasDecimalComma(const std::string& text) {
    return std::regex_search(text, std::regex("[0-9]+,[0-9]"));
}

class CoachWindow : public e2e::GameWindowTest {
protected:
    void startCoachedGame() {
        gameArguments = {"--coach"};
        coached = true;
        // The table beside the binary in the build tree, where a build run
        // finds it by itself.
        environmentChanges.emplace_back("JATSI_DATA_DIR");
        ASSERT_NO_FATAL_FAILURE(startGame());
    }

    std::optional<Picture> waitForAdvice(const std::string& what, const std::string& captionShown,
                                         const std::string& otherThan) {
        return waitForPicture(what, [&](const Picture& picture) {
            const std::string text = adviceText(picture);
            return caption(picture) == captionShown && !text.empty() && text != otherThan;
        });
    }
};

TEST_F(CoachWindow, AdviceShowsBesideOrBelowTheGameThatStaysAsItIs) {
    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    const std::optional<Picture> holds =
        waitForAdvice("the advice of the first throw", "Heitto1", "");
    ASSERT_TRUE(holds);
    // On 1280 x 1024 the game keeps its scale 2, and the 64 rows below it
    // take the strip at scale 1.
    EXPECT_EQ(holds->scale, 2);
    EXPECT_EQ(holds->left, 0);
    EXPECT_EQ(holds->top, 0);
    EXPECT_FALSE(holds->stripBeside);
    EXPECT_EQ(holds->stripScale, 1);
    EXPECT_EQ(differencesFromTheStartup(*holds), 0);
    const std::string holdAdvice = adviceText(*holds);
    EXPECT_TRUE(hasDecimalComma(holdAdvice)) << holdAdvice;

    // At the menu the advice is another, and the game's menu shows in its
    // own place as without the coach.
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    const std::optional<Picture> menu =
        waitForAdvice("the advice of the category menu", "Heitto3", holdAdvice);
    ASSERT_TRUE(menu);
    EXPECT_NE(menu->strip, holds->strip);
    for (std::size_t line = 0; line < e2e::FullMenu.size(); ++line) {
        EXPECT_EQ(testing_support::readText(menu->pixels, static_cast<int>(line) + 1, 1,
                                            static_cast<int>(e2e::FullMenu[line].label.size())),
                  std::string(e2e::FullMenu[line].label));
    }
    EXPECT_TRUE(hasDecimalComma(adviceText(*menu))) << adviceText(*menu);

    // A window of another shape gets the strip beside the picture, both
    // centred with black around them, the advice the same.
    ASSERT_TRUE(e2e::xdotool(xvfb.display(), {"windowmove", std::to_string(*window), "0", "0"}));
    ASSERT_TRUE(e2e::xdotool(xvfb.display(),
                             {"windowsize", "--sync", std::to_string(*window), "1001", "777"}));
    const std::optional<Picture> other =
        waitForPicture("the strip beside the picture in a window of another shape",
                       [](const Picture& picture) { return picture.stripBeside; });
    ASSERT_TRUE(other);
    EXPECT_EQ(other->scale, 1);
    EXPECT_EQ(other->top, (777 - 480) / 2);
    EXPECT_EQ(other->pixels, menu->pixels);
    // The same words, broken into rows of the strip's new width.
    const auto words = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    EXPECT_EQ(words(adviceText(*other)), words(adviceText(*menu)));

    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

// Asked for with H, the advice of this wait shows, and is gone at the next
// wait; the mode is remembered for a game started with --coach alone.
TEST_F(CoachWindow, InTheAskModeHShowsThisWaitsAdvice) {
    gameArguments = {"--coach=ask"};
    coached = true;
    environmentChanges.emplace_back("JATSI_DATA_DIR");
    ASSERT_NO_FATAL_FAILURE(startGame());
    const auto silentAt = [&](const std::string& what, const std::string& captionShown) {
        return waitForPicture(what, [&](const Picture& picture) {
            return caption(picture) == captionShown && adviceText(picture).empty();
        });
    };
    const std::optional<Picture> first = silentAt("the first throw, no advice", "Heitto1");
    ASSERT_TRUE(first);
    EXPECT_EQ(differencesFromTheStartup(*first), 0);
    ASSERT_NO_FATAL_FAILURE(press({"h"}));
    const std::optional<Picture> asked = waitForAdvice("the advice asked for", "Heitto1", "");
    ASSERT_TRUE(asked);
    EXPECT_TRUE(hasDecimalComma(adviceText(*asked))) << adviceText(*asked);
    // H held no die and threw nothing.
    EXPECT_EQ(asked->pixels, first->pixels);

    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    ASSERT_TRUE(silentAt("the menu, the advice asked for before gone", "Heitto3"));
    ASSERT_NO_FATAL_FAILURE(press({"shift+h"}));
    const std::optional<Picture> menu = waitForAdvice("the menu's advice", "Heitto3", "");
    ASSERT_TRUE(menu);
    EXPECT_NE(adviceText(*menu).find("Kirjaa "), std::string::npos) << adviceText(*menu);
    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));

    std::ifstream kept(dataHome + "/config/jatsi/coach");
    std::string mode;
    std::getline(kept, mode);
    EXPECT_EQ(mode, "ask");
    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    ASSERT_TRUE(silentAt("the first throw of a game with --coach, asking", "Heitto1"));
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    ASSERT_TRUE(silentAt("the menu of a game with --coach, asking", "Heitto3"));
    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

// At a hold choice the strip shows the dice by place with their values as
// the game shows them, the advised ones marked; each toggle marks the die
// held and tells what the holds now chosen are worth.
TEST_F(CoachWindow, TheStripMarksTheDiceAndTellsEachToggle) {
    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    const std::optional<Picture> holds = waitForAdvice("the first advice", "Heitto1", "");
    ASSERT_TRUE(holds);
    const std::array<int, game::DiceCount> faces = e2e::facesShown(*holds);
    std::string places = "Nopat:";
    for (int p = 1; p <= game::DiceCount; ++p) {
        places +=
            "  " + std::to_string(p) + ":" + std::to_string(faces[static_cast<std::size_t>(p - 1)]);
    }
    const auto diceLine = [](const Picture& picture) {
        for (const std::string& line : stripLines(picture)) {
            if (line.starts_with(hosts::sdl::DiceLabel)) {
                return line;
            }
        }
        return std::string();
    };
    EXPECT_TRUE(diceLine(*holds).starts_with(places)) << diceLine(*holds);
    EXPECT_NE(diceLine(*holds).find(hosts::sdl::MarksLegend), std::string::npos)
        << diceLine(*holds);
    // Some advised die is on yellow, or the advice throws all again.
    const bool throwsAll = adviceText(*holds).starts_with("Heitä kaikki uudelleen");
    EXPECT_NE(std::count(holds->strip.begin(), holds->strip.end(), hosts::sdl::MarkGround) > 0,
              throwsAll);

    ASSERT_NO_FATAL_FAILURE(press({"1"}));
    const std::optional<Picture> toggled =
        waitForPicture("the first die held", [&](const Picture& picture) {
            return diceLine(picture).starts_with("Nopat: \u21931:");
        });
    ASSERT_TRUE(toggled);
    const std::string text = adviceText(*toggled);
    EXPECT_TRUE(text.starts_with(adviceText(*holds))) << text;
    EXPECT_NE(text.find("Valitsemasi pito"), std::string::npos) << text;
    // The game's own hold mark, and nothing else of the game, changed.
    EXPECT_NE(toggled->pixels, holds->pixels);
    int elsewhere = 0;
    for (int y = 0; y < screen::ScreenHeight; ++y) {
        for (int x = 0; x < screen::ScreenWidth; ++x) {
            const auto i = static_cast<std::size_t>(screen::Display::index(x, y));
            const bool markArea = x >= 200 && x <= 300 && y >= 30 && y <= 49;
            elsewhere += !markArea && toggled->pixels[i] != holds->pixels[i] ? 1 : 0;
        }
    }
    EXPECT_EQ(elsewhere, 0);
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return", "Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

// The coach's mode chosen in the strip's menu: F10 or a click on the mode
// line opens it, the arrows and Enter or a click choose; the game sees none
// of it, the next wait is coached in the mode chosen, and the mode is kept
// as --coach=MODE keeps it.
TEST_F(CoachWindow, TheModeChosenInTheStripsMenu) {
    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    const std::optional<Picture> holds = waitForAdvice("the first advice", "Heitto1", "");
    ASSERT_TRUE(holds);
    const std::vector<std::string> foot = stripLines(*holds);
    ASSERT_FALSE(foot.empty());
    EXPECT_EQ(foot.back(), "Opas: Aina (F10: vaihda)");
    const auto keptMode = [&] {
        std::ifstream kept(dataHome + "/config/jatsi/coach");
        std::string mode;
        std::getline(kept, mode);
        return mode;
    };
    const auto menuShows = [&](const std::string& chosenLine) {
        return waitForPicture("the menu with " + chosenLine, [&](const Picture& picture) {
            const std::string text = stripText(picture);
            return text.starts_with("Oppaan tapa (nuolet ja Enter, Esc sulkee):\n") &&
                   text.find("\n" + chosenLine + "\n") != std::string::npos;
        });
    };

    // Keys: F10, Down, a digit and Enter are the menu's; the dice stay as
    // they were, nothing held, nothing thrown.
    ASSERT_NO_FATAL_FAILURE(press({"F10"}));
    ASSERT_TRUE(menuShows("> Aina"));
    ASSERT_NO_FATAL_FAILURE(press({"Down", "1", "Down", "Up"}));
    const std::optional<Picture> menu = menuShows("> Pyydettäessä");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->pixels, holds->pixels);
    ASSERT_NO_FATAL_FAILURE(press({"Return"}));
    const std::optional<Picture> chosen =
        waitForPicture("the menu closed on the mode chosen", [](const Picture& picture) {
            const std::vector<std::string> lines = stripLines(picture);
            return !lines.empty() && lines.back() == "Opas: Pyydettäessä (F10: vaihda)";
        });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->pixels, holds->pixels);
    // This wait's advice stands; from the next wait on the coach waits to
    // be asked.
    EXPECT_EQ(adviceText(*chosen), adviceText(*holds));
    EXPECT_EQ(keptMode(), "ask");
    ASSERT_NO_FATAL_FAILURE(press({"Return"}));
    ASSERT_TRUE(waitForPicture("the second throw, asking", [](const Picture& picture) {
        return caption(picture) == "Heitto2" && adviceText(picture).empty();
    }));

    // The mouse: a click on the mode line opens the menu, one on a mode
    // chooses it. The strip below the game at 1280 x 1024, two blocks of
    // four rows; the mode line is the last row, the modes rows 1 to 3.
    const hosts::sdl::AdviceLayout layout = hosts::sdl::layoutWithAdvice(1280, 1024);
    const hosts::sdl::AdviceGrid grid =
        hosts::sdl::adviceGrid(layout.stripWidth, layout.stripHeight);
    const auto clickRow = [&](int row) {
        const int x = layout.strip.left + (row / grid.rows) * grid.blockWidth + 40;
        const int y = layout.strip.top + grid.top + (row % grid.rows) * 16 + 8;
        ASSERT_TRUE(e2e::xdotool(xvfb.display(),
                                 {"mousemove", "--window", std::to_string(*window), "--sync",
                                  std::to_string(x), std::to_string(y), "click", "1"}));
    };
    ASSERT_NO_FATAL_FAILURE(clickRow(grid.blocks * grid.rows - 1));
    ASSERT_TRUE(menuShows("> Pyydettäessä"));
    ASSERT_NO_FATAL_FAILURE(clickRow(3));
    ASSERT_TRUE(waitForPicture("the tutor chosen with a click", [](const Picture& picture) {
        const std::vector<std::string> lines = stripLines(picture);
        return caption(picture) == "Heitto2" && !lines.empty() &&
               lines.back() == "Opas: Opettaja (F10: vaihda)";
    }));
    EXPECT_EQ(keptMode(), "tutor");
    // Escape closes the menu and is not the game's: the game goes on to its
    // menu, where Escape ends it.
    ASSERT_NO_FATAL_FAILURE(press({"F10"}));
    ASSERT_TRUE(menuShows("> Opettaja"));
    ASSERT_NO_FATAL_FAILURE(press({"Escape", "Return"}));
    ASSERT_TRUE(waitForPicture("the menu of the turn", [](const Picture& picture) {
        return caption(picture) == "Heitto3";
    }));
    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
    // Kept for the next --coach.
    EXPECT_EQ(keptMode(), "tutor");
}

class CoachWindowOnAWideScreen : public CoachWindow {
protected:
    CoachWindowOnAWideScreen() { screenSize = "1920x1080x24"; }
};

// On the whole screen the picture and the strip beside it keep their
// scales, in the middle of the screen.
TEST_F(CoachWindowOnAWideScreen, FullScreenShowsTheGameAndTheStripAlike) {
    e2e::FullScreenManager manager(xvfb.display());
    ASSERT_TRUE(manager.connected());
    // A grey screen background shows wherever the window does not cover it.
    xlib->paintRoot(0x808080);
    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    const std::optional<Picture> start = waitForAdvice("the first advice", "Heitto1", "");
    ASSERT_TRUE(start);
    const auto wholeScreen = [&]() -> std::optional<Picture> {
        manager.answerRequests();
        std::string problem;
        const std::optional<e2e::Screenshot> shot = xlib->capture(xlib->root());
        return shot ? e2e::readPicture(*shot, problem, true) : std::nullopt;
    };
    ASSERT_NO_FATAL_FAILURE(press({"alt+Return"}));
    const auto deadline = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
    std::optional<Picture> full = wholeScreen();
    while (!(full && full->pixels == start->pixels && full->strip == start->strip) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        full = wholeScreen();
    }
    ASSERT_TRUE(full) << "the screen does not show the picture and strip with black borders";
    EXPECT_TRUE(full->pixels == start->pixels);
    EXPECT_TRUE(full->strip == start->strip);
    // The window of 1920 x 960 in the middle of 1920 x 1080.
    EXPECT_EQ(full->scale, 2);
    EXPECT_TRUE(full->stripBeside);
    EXPECT_EQ(full->stripScale, 2);
    EXPECT_EQ(full->left, 0);
    EXPECT_EQ(full->top, 60);
    ASSERT_NO_FATAL_FAILURE(press({"alt+Return"}));
    EXPECT_TRUE(waitForPicture("the window again", [&](const Picture& now) {
        return !wholeScreen() && now.pixels == start->pixels && now.strip == start->strip &&
               now.left == 0 && now.top == 0;
    }));
}

// Words and numbers alone: the strip breaks a line where the review does not.
std::string words(std::string_view text) {
    std::string joined;
    for (const char character : text) {
        const bool blank = character == ' ' || character == '\n';
        if (!blank) {
            joined += character;
        } else if (!joined.empty() && joined.back() != ' ') {
            joined += ' ';
        }
    }
    if (!joined.empty() && joined.back() == ' ') {
        joined.pop_back();
    }
    return joined;
}

TEST_F(CoachWindow, TheReviewFollowsTheWholeGame) {
    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    ASSERT_TRUE(playFifteenTurns());
    // A coached game asks no name: the list shows as it stands.
    const std::optional<Picture> list = waitForPicture("the list", [](const Picture& picture) {
        return testing_support::readText(picture.pixels, 1, 1,
                                         static_cast<int>(e2e::ListHeading.size())) ==
               e2e::ListHeading;
    });
    ASSERT_TRUE(list);
    const std::optional<int> score = finalScore(*list);
    ASSERT_TRUE(score);
    // The whole review of the game follows the list, as much as fits.
    const std::optional<Picture> review = waitForPicture("the review", [](const Picture& picture) {
        return adviceText(picture).find("Arvio pelistä") != std::string::npos;
    });
    ASSERT_TRUE(review) << "no review in the strip";
    const std::string text = adviceText(*review);
    // First the one line that says why the list has no place for the game.
    EXPECT_TRUE(text.starts_with(
        "Opastettu peli ei pääse top10-listalle: se on kirjattu pelien arkistoon.\nArvio pelistä "))
        << text;
    EXPECT_NE(text.find("Peli päättyi: " + std::to_string(*score) + " pistettä."),
              std::string::npos)
        << text;
    // Nothing of the last menu's advice is left.
    EXPECT_EQ(text.find("(odotettu loppusumma"), std::string::npos) << text;

    // The record keeps the game, marked, with no name.
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    expectEndedWith(0);
    std::ifstream in(dataHome + "/jatsi/games.jsonl", std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 1) << kept;
    EXPECT_NE(kept.find(R"("name":null,"score":)" + std::to_string(*score) + R"(,)"),
              std::string::npos)
        << kept;
    EXPECT_NE(kept.find(R"("coached":true)"), std::string::npos) << kept;

    // What the strip showed is the start of what --review prints of it.
    const std::string printed = scratch + "/review.txt";
    e2e::ChildProcess reviewing;
    ASSERT_TRUE(reviewing.start({"sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh", printed,
                                 JATSI_BINARY, "--review"},
                                e2e::withChanges(e2e::environmentWithDisplay(""),
                                                 {"XDG_DATA_HOME=" + dataHome, "JATSI_DATA_DIR"}),
                                scratch, ""));
    const std::optional<e2e::ExitStatus> status = reviewing.waitForExit(e2e::ScreenTimeout);
    ASSERT_TRUE(status && status->exited && status->code == 0);
    std::ifstream printedIn(printed, std::ios::binary);
    const std::string told{std::istreambuf_iterator<char>(printedIn),
                           std::istreambuf_iterator<char>()};
    ASSERT_TRUE(told.starts_with("Arvio pelistä ")) << told;
    const std::string shown = words(text);
    EXPECT_TRUE(
        words("Opastettu peli ei pääse top10-listalle: se on kirjattu pelien arkistoon.\n" + told)
            .starts_with(shown))
        << shown << "\n---\n"
        << told;
    // More than the coach's own few lines.
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 5) << text;
}

// The window's size on desktops of four shapes, without the coach and with
// it: the game keeps the scale it has alone, the strip taking the room left
// beside or below it.
struct Desktop {
    const char* screen;
    int plainWidth;
    int plainHeight;
    int coachedWidth;
    int coachedHeight;
    bool beside;
    friend void PrintTo(const Desktop& desktop, std::ostream* out) { *out << desktop.screen; }
};

class CoachWindowSize : public CoachWindow, public testing::WithParamInterface<Desktop> {
protected:
    CoachWindowSize() { screenSize = GetParam().screen; }
};

TEST_P(CoachWindowSize, TheGameKeepsItsScaleBesideTheStrip) {
    const Desktop& desktop = GetParam();
    const auto windowShown = [&](const std::string& captionShown) {
        return waitForPicture("the first throw", [&](const Picture& picture) {
            return caption(picture) == captionShown && (!coached || !adviceText(picture).empty());
        });
    };
    const auto windowSize = [&]() -> std::pair<int, int> {
        const std::optional<e2e::Screenshot> shot = xlib->capture(*window);
        return shot ? std::pair{shot->width, shot->height} : std::pair{0, 0};
    };
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> plain = windowShown("Heitto1");
    ASSERT_TRUE(plain);
    EXPECT_EQ(windowSize(), std::pair(desktop.plainWidth, desktop.plainHeight));
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return", "Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));

    ASSERT_NO_FATAL_FAILURE(startCoachedGame());
    const std::optional<Picture> withCoach = windowShown("Heitto1");
    ASSERT_TRUE(withCoach);
    EXPECT_EQ(windowSize(), std::pair(desktop.coachedWidth, desktop.coachedHeight));
    EXPECT_EQ(withCoach->scale, plain->scale);
    EXPECT_EQ(withCoach->stripBeside, desktop.beside);
    EXPECT_EQ(differencesFromTheStartup(*withCoach), 0);
    EXPECT_TRUE(hasDecimalComma(adviceText(*withCoach))) << adviceText(*withCoach);
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return", "Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Desktops, CoachWindowSize,
                         testing::Values(Desktop{"1280x1024x24", 1280, 960, 1280, 1024, false},
                                         Desktop{"1920x1080x24", 1280, 960, 1920, 960, true},
                                         Desktop{"1024x768x24", 640, 480, 1024, 480, true},
                                         Desktop{"800x1280x24", 640, 480, 640, 644, false}),
                         [](const testing::TestParamInfo<Desktop>& desktop) {
                             std::string name = desktop.param.screen;
                             return name.substr(0, name.rfind('x'));
                         });

// Without its table the game says so in one line and is the game without
// the coach, in the window of the game alone. A FIFO in the table's place
// is refused at once, in the override's directory as at the installed
// place (a copy of the binary in a tree of its own, with no override).
TEST_F(CoachWindow, WithoutItsTableTheGamePlaysOnWithoutTheCoach) {
    enum class Place { Nothing, File, Directory, Fifo };
    struct Case {
        const char* name;
        Place place;
        std::string bytes; // the file's
        const char* said;
        bool installed = false;
    };
    const Case cases[] = {
        {"missing", Place::Nothing, "", "jatsi: the coach's table is missing"},
        {"truncated", Place::File, std::string(1000, 'J'),
         "jatsi: the coach's table cannot be used"},
        {"a directory in its place", Place::Directory, "",
         "jatsi: the coach's table cannot be used"},
        {"a FIFO in its place", Place::Fifo, "", "jatsi: the coach's table cannot be used"},
        {"a FIFO at the installed place", Place::Fifo, "",
         "jatsi: the coach's table cannot be used", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree = scratch + "/data-" + std::to_string(&c - cases);
        const std::string data = c.installed ? tree + "/share/jatsi" : tree;
        std::filesystem::create_directories(data);
        const std::string table = data + "/values32.bin";
        if (c.place == Place::File) {
            std::ofstream(table, std::ios::binary) << c.bytes;
        } else if (c.place == Place::Directory) {
            std::filesystem::create_directory(table);
        } else if (c.place == Place::Fifo) {
            ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
        }
        gameArguments = {"--coach"};
        launcher.clear();
        if (c.installed) {
            // The copy runs in the binary's stead: sh drops the binary's name.
            const std::string copy = tree + "/games/jatsi";
            std::filesystem::create_directories(tree + "/games");
            std::filesystem::copy_file(JATSI_BINARY, copy);
            launcher = {"/bin/sh", "-c", "shift; exec \"$0\" \"$@\"", copy};
            environmentChanges = {"JATSI_DATA_DIR"};
        } else {
            environmentChanges = {"JATSI_DATA_DIR=" + data};
        }
        coached = false;
        ASSERT_NO_FATAL_FAILURE(startGame());
        const std::optional<Picture> start =
            waitForPicture("the first throw without the coach",
                           [](const Picture& picture) { return caption(picture) == "Heitto1"; });
        ASSERT_TRUE(start);
        EXPECT_EQ(start->scale, 2);
        EXPECT_EQ(differencesFromTheStartup(*start), 0);
        ASSERT_NO_FATAL_FAILURE(press({"Return", "Return", "Escape"}));
        const std::optional<e2e::ExitStatus> status = game.waitForExit(e2e::ExitTimeout);
        ASSERT_TRUE(status && status->exited && status->code == 0);
        const std::string said = errorOutput();
        EXPECT_TRUE(said.starts_with(c.said)) << said;
        if (c.place == Place::Fifo) {
            const std::string where = c.installed ? "/share/jatsi/values32.bin" : table;
            EXPECT_NE(said.find(where + " is not a regular file (a FIFO)"), std::string::npos)
                << said;
        }
        EXPECT_TRUE(said.ends_with("; the game goes on without the coach\n")) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST_F(CoachWindow, UnknownOptionIsRefusedWithTheUsage) {
    std::vector<std::string> argv{JATSI_BINARY, "--coahc"};
    ASSERT_TRUE(
        game.start(argv, e2e::environmentWithDisplay(xvfb.display()), scratch, errorFile()));
    ASSERT_NO_FATAL_FAILURE(
        expectEndedWith(2, "jatsi: unknown option '--coahc'\n" + std::string(e2e::Usage)));
    EXPECT_FALSE(xlib->findWindow("Jatsi"));
}

} // namespace
