// Whole games in a real window: fifteen turns through real key events, a name
// with ä and ö typed on a Finnish keyboard layout, and the top-ten list on the
// screen and in the file, which the next game in the same directory reads.
#include "game/main_sequence.h"
#include "game/state.h"
#include "highscores/high_score_file.h"
#include "screen/cp437.h"
#include "screen/score_sheet.h"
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

const std::string Congratulation("Pääsit top10-listalle. Onnittelut"_cp437);
const std::string NamePrompt("Anna nimesi (max 12 merkkiä): "_cp437);
const std::string ListHeading("Tämän hetkinen top-10 on:"_cp437);
const std::string DefaultName("Ei tulosta  ");

// One category a turn, each key once, in menu order: chance ("t") comes
// last, and the sum of five dice makes sure the game ends above the default
// entries' 0.
constexpr std::string_view CategoryKeys = "1234567890qwert";

// How the menu's first line starts while the category of this key is the
// first one open.
std::string menuLabel(char key) {
    const char shown = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    return std::string(1, shown) + ") ";
}

// A name as the player types it, key by key, and as the game stores it.
struct TypedName {
    std::vector<std::string> keys;
    std::string stored; // code page 437, padded to 12 characters
};

const TypedName FirstPlayer{
    {"P", "odiaeresis", "l", "l", "odiaeresis", "space", "Adiaeresis", "r", "r", "adiaeresis"},
    padded("Pöllö Ärrä"_cp437)};
const TypedName SecondPlayer{{"V", "adiaeresis", "i", "n", "odiaeresis"}, padded("Väinö"_cp437)};

struct Entry {
    std::string name;
    int score;
};

// A list line: the name in columns 1-12, two blanks, the sign place in
// column 15, the digits and one blank.
std::string listLine(const Entry& entry) {
    return entry.name + "   " + std::to_string(entry.score) + " ";
}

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

    // Fifteen turns without holds, one category each; returns the final
    // score as the sheet shows it, once the name prompt is up.
    std::optional<int> playToTheNamePrompt() {
        for (std::size_t turn = 0; turn < CategoryKeys.size(); ++turn) {
            SCOPED_TRACE("turn " + std::to_string(turn + 1));
            if (!waitForPicture(
                    "the first throw",
                    [](const Picture& picture) {
                        return readText(picture.pixels, 2, 28, 7) == "Heitto1";
                    },
                    Settled::No)) {
                return std::nullopt;
            }
            press({"Return", "Return"});
            if (HasFatalFailure()) {
                return std::nullopt;
            }
            const std::string label = menuLabel(CategoryKeys[turn]);
            if (!waitForPicture(
                    "the category menu",
                    [&label](const Picture& picture) {
                        return readText(picture.pixels, 2, 28, 7) == "Heitto3" &&
                               readText(picture.pixels, 1, 1, 3) == label;
                    },
                    Settled::No)) {
                return std::nullopt;
            }
            press({std::string(1, CategoryKeys[turn])});
            if (HasFatalFailure()) {
                return std::nullopt;
            }
        }
        const std::optional<Picture> prompt =
            waitForPicture("the congratulation and the name prompt", [](const Picture& picture) {
                return readText(picture.pixels, 1, 1, static_cast<int>(Congratulation.size())) ==
                           Congratulation &&
                       readText(picture.pixels, 2, 1, static_cast<int>(NamePrompt.size())) ==
                           NamePrompt;
            });
        if (!prompt) {
            return std::nullopt;
        }
        return finalScore(*prompt);
    }

    // The grand total from the score sheet, which stays on the right.
    static std::optional<int> finalScore(const Picture& picture) {
        const int textRow = screen::SheetFirstTextRow + game::ScoreRow::GrandTotal - 1;
        // The rule above the total runs through the cells' top pixel row.
        std::string digits =
            readText(picture.pixels, textRow, screen::SheetValueColumn + 1, 3, 1, 15);
        digits.erase(digits.find_last_not_of(' ') + 1);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                           [](char c) { return c >= '0' && c <= '9'; })) {
            ADD_FAILURE() << "the sheet's total reads \"" << digits << "\"";
            return std::nullopt;
        }
        return std::stoi(digits);
    }

    // Types the name, waits for its echo after the prompt and ends the line.
    void enterName(const TypedName& name) {
        ASSERT_NO_FATAL_FAILURE(press(name.keys));
        const auto column = static_cast<int>(NamePrompt.size()) + 1;
        const std::string typed = name.stored.substr(0, name.stored.find_last_not_of(' ') + 1);
        ASSERT_TRUE(waitForPicture("the typed name", [&](const Picture& picture) {
            return readText(picture.pixels, 2, column, static_cast<int>(typed.size())) == typed;
        })) << "the name typed with ä and ö is not echoed";
        ASSERT_NO_FATAL_FAILURE(press({"Return"}));
    }

    // The list on the screen and in the file: these entries first, then the
    // defaults with 0.
    void expectList(const std::vector<Entry>& entries) {
        std::vector<Entry> expected = entries;
        expected.resize(game::HighScoreCount, Entry{DefaultName, 0});
        const std::optional<Picture> list =
            waitForPicture("the top-ten list", [&](const Picture& picture) {
                return readText(picture.pixels, 1, 1, static_cast<int>(ListHeading.size())) ==
                       ListHeading;
            });
        ASSERT_TRUE(list);
        for (int position = 1; position <= game::HighScoreCount; ++position) {
            SCOPED_TRACE("position " + std::to_string(position));
            const std::string line = listLine(expected[static_cast<std::size_t>(position - 1)]);
            EXPECT_EQ(readText(list->pixels, position + 1, 1, static_cast<int>(line.size())), line);
        }

        // The list is saved before the final wait for a key.
        const std::string file = highScoreFile();
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(std::filesystem::file_size(file), highscores::HighScoreFileSize);
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        ASSERT_EQ(bytes.size(), highscores::HighScoreFileSize);
        highscores::HighScoreImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        game::CipherAlphabet alphabet;
        game::buildCipherAlphabet(alphabet);
        const game::HighScoreTable saved = highscores::tableOfImage(alphabet, image);
        for (int position = 1; position <= game::HighScoreCount; ++position) {
            SCOPED_TRACE("record " + std::to_string(position));
            const Entry& entry = expected[static_cast<std::size_t>(position - 1)];
            EXPECT_EQ(std::string(saved[position].name.begin(), saved[position].name.end()),
                      entry.name);
            EXPECT_EQ(saved[position].score, entry.score);
        }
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
