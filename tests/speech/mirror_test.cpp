// The screen as data for a screen reader: at every wait of a whole game the
// mirror is what the pixels show (the sheet's labels and values, the dice
// and their marks, the caption, the menu's lines, the prompt and the typed
// name, the list), and each kind of wait mirrors as pinned here.
#include "game/main_sequence.h"
#include "highscores/top_ten.h"
#include "scoring/choice.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "screen/score_sheet.h"
#include "speech/mirror.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using game::ScoreRow;
using platform::ScreenMirror;
using testing_support::readText;
using testing_support::regionArt;

// A headless host that keeps each mirror with the screen that the player
// sees while the game waits with it, the mirror told as the wait begins.
struct MirroredHost : hosts::headless::HeadlessHost {
    const screen::Display* display = nullptr;
    std::vector<platform::Framebuffer> screens;

    void waitForEvent() override {
        keepScreen();
        HeadlessHost::waitForEvent();
    }
    void waitForKeyPress() override {
        keepScreen();
        HeadlessHost::waitForKeyPress();
    }

private:
    void keepScreen() {
        while (screens.size() < mirrors.size()) {
            screens.push_back(display->pixels);
        }
    }
};

struct MirroredGame {
    MirroredGame() { host.display = &game.display; }
    MirroredHost host;
    game::Game game{host};
};

std::string utf8(std::string_view cp437) {
    return screen::cp437ToUtf8(cp437);
}

// The screen's text at a place, as UTF-8.
std::string shownText(const platform::Framebuffer& pixels, int row, int column, int length,
                      int firstLine = 0, int endLine = 16) {
    return utf8(readText(pixels, row, column, length, firstLine, endLine));
}

int cp437Length(std::string_view utf8Text) {
    return static_cast<int>(screen::typedCp437(utf8Text).size());
}

// The face a die shows, '?' for none.
char faceAt(const platform::Framebuffer& pixels, int position) {
    for (int value = 1; value <= game::DieFaces; ++value) {
        if (regionArt(pixels, screen::dieTopLeft(position), 12, 12) ==
            testing_support::bitmapArt(value)) {
            return static_cast<char>('0' + value);
        }
    }
    return '?';
}

bool markAt(const platform::Framebuffer& pixels, int position) {
    return regionArt(pixels, screen::holdMarkTopLeft(position), 12, 12) ==
           testing_support::bitmapArt(7);
}

std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// Every part of the mirror against the pixels of the same moment.
void expectMirrorIsScreen(const ScreenMirror& mirror, const platform::Framebuffer& pixels) {
    ASSERT_EQ(mirror.sheet.size(), static_cast<std::size_t>(ScoreRow::Count));
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        const platform::MirrorRow& shown = mirror.sheet[static_cast<std::size_t>(row - 1)];
        const int textRow = row + screen::SheetFirstTextRow - 1;
        EXPECT_EQ(
            shownText(pixels, textRow, screen::SheetLabelColumn, cp437Length(shown.label), 1, 14),
            shown.label);
        // The digits stand from the column after the sign place; rules may
        // cross the cell's top and bottom pixel rows.
        const std::string value = trimmed(shownText(pixels, textRow, 65, 3, 1, 14));
        EXPECT_EQ(value, shown.score ? std::to_string(*shown.score) : "") << "row " << row;
    }
    if (mirror.dice.empty()) {
        EXPECT_EQ(mirror.throwCaption, "");
        for (int position = 1; position <= game::DiceCount; ++position) {
            EXPECT_EQ(faceAt(pixels, position), '?');
        }
    } else {
        ASSERT_EQ(mirror.dice.size(), static_cast<std::size_t>(game::DiceCount));
        EXPECT_EQ(shownText(pixels, 2, 28, 7, 0, 14), mirror.throwCaption);
        for (int position = 1; position <= game::DiceCount; ++position) {
            const platform::MirrorDie& die = mirror.dice[static_cast<std::size_t>(position - 1)];
            EXPECT_EQ(faceAt(pixels, position), static_cast<char>('0' + die.value));
            EXPECT_EQ(markAt(pixels, position), die.held) << "die " << position;
        }
    }
    for (std::size_t line = 0; line < mirror.menu.size(); ++line) {
        const platform::MirrorChoice& choice = mirror.menu[line];
        const std::string text =
            choice.key + ") " + choice.name + " (" + std::to_string(choice.value) + ")";
        EXPECT_EQ(shownText(pixels, static_cast<int>(line) + 1, 1, cp437Length(text)), text);
    }
    if (!mirror.prompt.empty()) {
        // The prompt, a blank and the line, on the row below the congratulation.
        const std::string text = mirror.prompt + " " + mirror.typed;
        EXPECT_EQ(shownText(pixels, 2, 1, cp437Length(text)), text);
    }
    if (!mirror.list.empty()) {
        EXPECT_EQ(shownText(pixels, 1, 1, cp437Length(mirror.listHeading)), mirror.listHeading);
        for (const platform::MirrorEntry& entry : mirror.list) {
            // The name from the first column, the score from the next zone of 14.
            EXPECT_EQ(trimmed(shownText(pixels, entry.place + 1, 1, 14)), entry.name);
            EXPECT_EQ(trimmed(shownText(pixels, entry.place + 1, 15, 6)), entry.score);
        }
    }
}

// A mirror as lines of text, for pinned expectations: the kind, the dice
// under their caption ('*' after a held one), the sheet's scores ('-' for
// none), the menu, the prompt with the line, the list.
std::string render(const ScreenMirror& mirror) {
    const char* kinds[] = {"holds", "category", "line", "any-key"};
    std::string text = kinds[static_cast<int>(mirror.kind)];
    if (!mirror.dice.empty()) {
        text += "\n" + mirror.throwCaption + ":";
        for (const platform::MirrorDie& die : mirror.dice) {
            text += " " + std::to_string(die.value) + (die.held ? "*" : "");
        }
    }
    text += "\nsheet:";
    for (const platform::MirrorRow& row : mirror.sheet) {
        text += " " + (row.score ? std::to_string(*row.score) : "-");
    }
    if (!mirror.menu.empty()) {
        text += "\nmenu:";
        for (const platform::MirrorChoice& choice : mirror.menu) {
            text += " " + choice.key + "=" + choice.name + " " + std::to_string(choice.value) + ",";
        }
    }
    if (!mirror.prompt.empty()) {
        text += "\n" + mirror.prompt + "[" + mirror.typed + "]";
    }
    if (!mirror.list.empty()) {
        text += "\n" + mirror.listHeading;
        for (const platform::MirrorEntry& entry : mirror.list) {
            text += " " + std::to_string(entry.place) + "." + entry.name + "=" + entry.score;
        }
    }
    return text;
}

MirroredGame& wholeGame() {
    static MirroredGame* played = [] {
        auto* mirrored = new MirroredGame;
        mirrored->host.addScript(
            hosts::headless::readKeyScript(std::string(TEST_DATA_DIR) + "/replay/whole_game.keys")
                .value());
        EXPECT_THROW(game::runGame(mirrored->game), hosts::headless::HostExit);
        return mirrored;
    }();
    return *played;
}

TEST(ScreenMirror, AtEveryWaitOfAWholeGameIsWhatTheScreenShows) {
    const MirroredHost& host = wholeGame().host;
    // One with each description: at each of the 47 waits, for each hold
    // toggled and each edit of the name.
    ASSERT_EQ(host.mirrors.size(), host.descriptions.size());
    ASSERT_EQ(host.mirrors.size(), 92U);
    ASSERT_EQ(host.screens.size(), host.mirrors.size());
    for (std::size_t i = 0; i < host.mirrors.size(); ++i) {
        SCOPED_TRACE("mirror " + std::to_string(i) + ":\n" + render(host.mirrors[i]));
        expectMirrorIsScreen(host.mirrors[i], host.screens[i]);
    }
    // Every one names its parts the same way.
    for (const ScreenMirror& mirror : host.mirrors) {
        EXPECT_EQ(mirror.names, (platform::MirrorNames{"Pöytäkirja", "Rivi", "Pisteet", "pidetty",
                                                       "Valitse rivi", "Näppäin", "Sija", "Nimi"}));
    }
}

const std::string OpenSheet = "sheet: - - - - - - 0 0 - - - - - - - - - 0";

TEST(ScreenMirror, EachKindOfWaitMirrorsAsPinned) {
    struct Case {
        const char* what;
        std::function<bool(const ScreenMirror&)> which; // the first mirror that passes
        std::string expected;
    };
    const Case cases[] = {
        {"the first throw", [](const ScreenMirror&) { return true; },
         "holds\nHeitto1: 1 2 2 6 6\n" + OpenSheet},
        {"holds chosen: 1 and 3",
         [](const ScreenMirror& m) { return m.dice.size() == 5 && m.dice[2].held; },
         "holds\nHeitto1: 1* 2 2* 6 6\n" + OpenSheet},
        {"the menu with the chance filled",
         [](const ScreenMirror& m) { return m.menu.size() == 14; },
         "category\nHeitto3: 3 3 4 4 6\n"
         "sheet: - - - - - - 0 0 - - - - - - - - 16 16\n"
         "menu: 1=Ykköset 0, 2=Kakkoset 0, 3=Kolmoset 6, 4=Neloset 8, 5=Viitoset 0, "
         "6=Kuutoset 6, 7=Pari 8, 8=Kaksi paria 14, 9=Kolme samaa 0, 0=Neljä samaa 0, "
         "Q=Täyskäsi 0, W=Pieni suora 0, E=Iso suora 0, R=Jatsi 0,"},
        {"the name being typed", [](const ScreenMirror& m) { return m.typed == "Pö"; },
         "line\nsheet: 0 0 0 0 5 0 5 0 12 0 0 0 0 0 0 0 16 33\n"
         "Anna nimesi (max 12 merkkiä):[Pö]"},
        {"the final list",
         [](const ScreenMirror& m) { return m.kind == platform::WaitKind::AnyKey; },
         "any-key\nsheet: 0 0 0 0 5 0 5 0 12 0 0 0 0 0 0 0 16 33\n"
         "Tämän hetkinen top-10 on: 1.Pöllö Ärrä=33 2.Ei tulosta=0 3.Ei tulosta=0 "
         "4.Ei tulosta=0 5.Ei tulosta=0 6.Ei tulosta=0 7.Ei tulosta=0 8.Ei tulosta=0 "
         "9.Ei tulosta=0 10.Ei tulosta=0"},
    };
    const std::vector<ScreenMirror>& mirrors = wholeGame().host.mirrors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = std::find_if(mirrors.begin(), mirrors.end(), c.which);
        ASSERT_NE(found, mirrors.end());
        EXPECT_EQ(render(*found), c.expected);
    }
}

TEST(ScreenMirror, TheBonusReachedShowsAtTheNextWait) {
    MirroredGame mirrored;
    game::Game& game = mirrored.game;
    testing_support::prepareGame(game);
    testing_support::markTotalsUsed(game.state);
    screen::loadImages(game);
    // The last turn: 3 + 6 + 9 + 12 + 15 filled, every row below them with 0.
    for (int row = ScoreRow::Ones; row <= 5; ++row) {
        game.state.rowUsed[row] = 1;
        game.state.rowScore[row] = static_cast<std::int16_t>(3 * row);
    }
    for (int row = ScoreRow::Pair; row <= ScoreRow::Chance; ++row) {
        game.state.rowUsed[row] = 1;
    }
    scoring::updateTotals(game.state);
    game.state.dice.items = {1, 2, 6, 6, 6};
    speech::keepThrow(game, "Heitto3");
    mirrored.host.addScript("6 <Enter> x");
    scoring::scoreTurn(game);
    highscores::runHighScores(game);
    ASSERT_EQ(mirrored.host.mirrors.size(), 3U);
    EXPECT_EQ(render(mirrored.host.mirrors[0]),
              "category\nHeitto3: 1 2 6 6 6\n"
              "sheet: 3 6 9 12 15 - 45 0 0 0 0 0 0 0 0 0 0 45\nmenu: 6=Kuutoset 18,");
    // 63 in the upper rows: the bonus of 50, and the total with it.
    const std::string sheet = "sheet: 3 6 9 12 15 18 63 50 0 0 0 0 0 0 0 0 0 113";
    EXPECT_EQ(render(mirrored.host.mirrors[1]),
              "line\n" + sheet + "\nAnna nimesi (max 12 merkkiä):[]");
    EXPECT_EQ(render(mirrored.host.mirrors[2]),
              "any-key\n" + sheet +
                  "\nTämän hetkinen top-10 on: 1.=113 2.Ei tulosta=0 3.Ei tulosta=0 "
                  "4.Ei tulosta=0 5.Ei tulosta=0 6.Ei tulosta=0 7.Ei tulosta=0 8.Ei tulosta=0 "
                  "9.Ei tulosta=0 10.Ei tulosta=0");
    ASSERT_EQ(mirrored.host.screens.size(), mirrored.host.mirrors.size());
    for (std::size_t i = 1; i < mirrored.host.mirrors.size(); ++i) {
        expectMirrorIsScreen(mirrored.host.mirrors[i], mirrored.host.screens[i]);
    }
}

} // namespace
