// What the game says at each wait, for a player with a screen reader: a
// whole game heard wait by wait next to the screen it describes, and the
// menu, the name entry and the final list on their own.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "highscores/line_entry.h"
#include "highscores/top_ten.h"
#include "scoring/choice.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "screen/failure.h"
#include "screen/score_sheet.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::ScoreRow;
using testing_support::readText;
using testing_support::regionArt;
using namespace screen::literals;

// A headless host that keeps, in order, each description with the screen
// as it stood when it was told, and each wait's offer.
struct ListeningHost : hosts::headless::HeadlessHost {
    struct Event {
        std::optional<std::string> description; // nothing for an offer
        platform::Framebuffer pixels{};
    };
    const screen::Display* display = nullptr;
    std::vector<Event> events;

    void describe(std::string_view utf8) override {
        HeadlessHost::describe(utf8);
        events.push_back({std::string(utf8), display->pixels});
    }
    void offerInput(const platform::InputOffer& offer) override {
        HeadlessHost::offerInput(offer);
        events.push_back({std::nullopt, {}});
    }
};

struct ListeningGame {
    ListeningGame() { host.display = &game.display; }
    ListeningHost host;
    game::Game game{host};
};

// The screen when the n-th description (from 0) was told.
const platform::Framebuffer& screenAt(const ListeningHost& host, std::size_t n) {
    std::size_t seen = 0;
    for (const ListeningHost::Event& event : host.events) {
        if (event.description && seen++ == n) {
            return event.pixels;
        }
    }
    throw std::out_of_range("no description " + std::to_string(n));
}

// The faces of the five dice and which of them wear a hold mark, as
// "12266" and "*...." ('?' for a die that shows no face).
std::string facesOf(const platform::Framebuffer& pixels) {
    std::string faces;
    for (int position = 1; position <= game::DiceCount; ++position) {
        char face = '?';
        for (int value = 1; value <= game::DieFaces; ++value) {
            if (regionArt(pixels, screen::dieTopLeft(position), 12, 12) ==
                testing_support::bitmapArt(value)) {
                face = static_cast<char>('0' + value);
            }
        }
        faces += face;
    }
    return faces;
}
std::string marksOf(const platform::Framebuffer& pixels) {
    std::string marks;
    for (int position = 1; position <= game::DiceCount; ++position) {
        marks += regionArt(pixels, screen::holdMarkTopLeft(position), 12, 12) ==
                         testing_support::bitmapArt(7)
                     ? '*'
                     : '.';
    }
    return marks;
}
// A value of the score sheet: its digits stand from column 65, and the
// cell's top and bottom pixel rows may carry a rule or a band.
std::string sheetValue(const platform::Framebuffer& pixels, int row) {
    return readText(pixels, row + screen::SheetFirstTextRow - 1, 65, 3, 1, 14);
}

TEST(WaitDescriptions, AWholeGameIsHeardAsTheScreenShowsIt) {
    ListeningGame listening;
    ListeningHost& host = listening.host;
    host.addScript(
        hosts::headless::readKeyScript(std::string(TEST_DATA_DIR) + "/replay/whole_game.keys")
            .value());
    EXPECT_THROW(game::runGame(listening.game), hosts::headless::HostExit);

    // Every wait is told just before it begins: 15 turns of two hold
    // choices and a menu, the name and the final key.
    int waits = 0;
    for (std::size_t i = 0; i < host.events.size(); ++i) {
        if (!host.events[i].description) {
            ++waits;
            ASSERT_GT(i, 0U);
            EXPECT_TRUE(host.events[i - 1].description.has_value()) << "the wait at event " << i;
        }
    }
    EXPECT_EQ(waits, 47);
    const std::vector<std::string>& heard = host.descriptions;
    ASSERT_EQ(heard.size(), 92U);

    // The first wait: the first throw, and once a game the keys.
    // A range is said in words: a Finnish voice drops the dash of "1-5".
    EXPECT_EQ(heard[0],
              "Heitto1: 1, 2, 2, 6, 6. Näppäimet yhdestä viiteen pitävät nopan. Enter: Heitä.");
    EXPECT_EQ(readText(screenAt(host, 0), 2, 28, 7, 0, 14), "Heitto1");
    EXPECT_EQ(facesOf(screenAt(host, 0)), "12266");
    EXPECT_EQ(marksOf(screenAt(host, 0)), ".....");
    // "1" holds the die on the left, "3" the first 2.
    EXPECT_EQ(heard[1], "Noppa 1 pidetty: 1.");
    EXPECT_EQ(marksOf(screenAt(host, 1)), "*....");
    EXPECT_EQ(heard[2], "Noppa 3 pidetty: 2.");
    EXPECT_EQ(marksOf(screenAt(host, 2)), "*.*..");
    // The second throw kept the held 1 and 2, and no mark is left.
    EXPECT_EQ(heard[3], "Heitto2: 1, 2, 2, 2, 3.");
    EXPECT_EQ(facesOf(screenAt(host, 3)), "12223");
    EXPECT_EQ(marksOf(screenAt(host, 3)), ".....");

    // The first menu: the third throw, then the lines that offer points with
    // their keys, and the nine that offer 0 together, in the menu's order.
    EXPECT_EQ(heard[5], "Heitto3: 2, 2, 3, 3, 6. Valitse rivi. 2: Kakkoset 4. 3: Kolmoset 6. "
                        "6: Kuutoset 6. 7: Pari 6. 8: Kaksi paria 10. T: Sattuma 16. "
                        "Nollaksi: Ykköset, Neloset, Viitoset, Kolme samaa, Neljä samaa, "
                        "Täyskäsi, Pieni suora, Iso suora, Jatsi.");
    const platform::Framebuffer& menu = screenAt(host, 5);
    EXPECT_EQ(facesOf(menu), "22336");
    const std::string_view menuLines[]{
        "1) Ykköset (0)"_cp437,     "2) Kakkoset (4)"_cp437,     "3) Kolmoset (6)"_cp437,
        "4) Neloset (0)"_cp437,     "5) Viitoset (0)"_cp437,     "6) Kuutoset (6)"_cp437,
        "7) Pari (6)"_cp437,        "8) Kaksi paria (10)"_cp437, "9) Kolme samaa (0)"_cp437,
        "0) Neljä samaa (0)"_cp437, "Q) Täyskäsi (0)"_cp437,     "W) Pieni suora (0)"_cp437,
        "E) Iso suora (0)"_cp437,   "R) Jatsi (0)"_cp437,        "T) Sattuma (16)"_cp437,
    };
    for (int line = 1; line <= 15; ++line) {
        const std::string_view shown = menuLines[line - 1];
        EXPECT_EQ(readText(menu, line, 1, static_cast<int>(shown.size())), shown);
    }

    // "t" entered the chance; the next turn opens with it and the total.
    EXPECT_EQ(heard[6], "Kirjattu: Sattuma 16. Yhteensä 16. Heitto1: 2, 2, 5, 6, 6.");
    EXPECT_EQ(sheetValue(screenAt(host, 6), ScoreRow::Chance), "16 ");
    EXPECT_EQ(sheetValue(screenAt(host, 6), ScoreRow::GrandTotal), "16 ");
    EXPECT_EQ(sheetValue(screenAt(host, 6), ScoreRow::UpperTotal), "0  ");

    // Turn 4: "5 5 5" holds, lets go and holds the die on the right again.
    EXPECT_EQ(heard[21], "Noppa 5 pidetty: 5.");
    EXPECT_EQ(heard[22], "Noppa 5 vapautettu: 5.");
    EXPECT_EQ(marksOf(screenAt(host, 22)), ".....");
    EXPECT_EQ(heard[23], "Noppa 5 pidetty: 5.");

    // The first number row filled moves the upper total.
    EXPECT_EQ(heard[65], "Kirjattu: Viitoset 5. Yhteensä 33. Välisumma 5. "
                         "Heitto1: 1, 3, 3, 4, 6.");
    EXPECT_EQ(sheetValue(screenAt(host, 65), 5), "5  ");
    EXPECT_EQ(sheetValue(screenAt(host, 65), ScoreRow::UpperTotal), "5  ");
    EXPECT_EQ(sheetValue(screenAt(host, 65), ScoreRow::GrandTotal), "33 ");

    // The last row entered, then the top-ten list's congratulation and prompt.
    EXPECT_EQ(heard[80], "Kirjattu: Ykköset 0. Yhteensä 33. Välisumma 5. "
                         "Pääsit top10-listalle. Onnittelut. Anna nimesi (max 12 merkkiä):");
    EXPECT_EQ(readText(screenAt(host, 80), 1, 1, 33), "Pääsit top10-listalle. Onnittelut"_cp437);
    // Each letter of the name once, as it is typed, and the blank by name.
    const std::vector<std::string> typed(heard.begin() + 81, heard.begin() + 91);
    EXPECT_EQ(typed, (std::vector<std::string>{"P", "ö", "l", "l", "ö", "Välilyönti.", "Ä", "r",
                                               "r", "ä"}));
    EXPECT_EQ(readText(screenAt(host, 81), 2, 1, 31), "Anna nimesi (max 12 merkkiä): P"_cp437);
    EXPECT_EQ(readText(screenAt(host, 90), 2, 31, 10), "Pöllö Ärrä"_cp437);

    // The nine places no game has taken yet are told once.
    EXPECT_EQ(heard[91], "Sijasi on 1. Tämän hetkinen top-10 on: 1. Pöllö Ärrä, 33. "
                         "Muut sijat tyhjät. Paina jotain näppäintä.");
    EXPECT_EQ(readText(screenAt(host, 91), 1, 1, 25), "Tämän hetkinen top-10 on:"_cp437);
    EXPECT_EQ(readText(screenAt(host, 91), 2, 1, 18), "Pöllö Ärrä     33 "_cp437);
    EXPECT_EQ(readText(screenAt(host, 91), 11, 1, 17), "Ei tulosta     0 ");
}

TEST(CategoryMenuDescription, TellsTheOpenRowsAndThenWhatWasEntered) {
    struct Case {
        const char* what;
        std::array<std::int16_t, 5> dice;
        // Filled rows with their values; every other category is open.
        std::vector<std::pair<int, std::int16_t>> filled;
        const char* key;
        const char* menu;
        const char* entered;
    };
    std::vector<std::pair<int, std::int16_t>> allButFiveOfAKindAndChance;
    for (const int row : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15}) {
        allButFiveOfAKindAndChance.emplace_back(row, 0);
    }
    std::vector<std::pair<int, std::int16_t>> allButSixes{{1, 3}, {2, 6}, {3, 9}, {4, 12}, {5, 15}};
    for (int row = ScoreRow::Pair; row <= ScoreRow::Chance; ++row) {
        allButSixes.emplace_back(row, 0);
    }
    // 3 + 6 + 9 + 16 + 30 = 64: the bonus was reached before the sixes.
    std::vector<std::pair<int, std::int16_t>> allButSixesPastTheBonus{
        {1, 3}, {2, 6}, {3, 9}, {4, 16}, {5, 30}, {ScoreRow::Bonus, 50}};
    for (int row = ScoreRow::Pair; row <= ScoreRow::Chance; ++row) {
        allButSixesPastTheBonus.emplace_back(row, 0);
    }
    const Case cases[] = {
        {"every row open",
         {1, 1, 2, 2, 2},
         {},
         "Q",
         "Valitse rivi. 1: Ykköset 2. 2: Kakkoset 6. 7: Pari 4. 8: Kaksi paria 6. "
         "9: Kolme samaa 6. Q: Täyskäsi 8. T: Sattuma 8. Nollaksi: Kolmoset, Neloset, "
         "Viitoset, Kuutoset, Neljä samaa, Pieni suora, Iso suora, Jatsi.",
         "Kirjattu: Täyskäsi 8. Yhteensä 8."},
        {"two rows left, the pair's key ignored",
         {6, 6, 6, 6, 6},
         allButFiveOfAKindAndChance,
         "7r",
         "Valitse rivi. R: Jatsi 50. T: Sattuma 30.",
         "Kirjattu: Jatsi 50. Yhteensä 50."},
        {"only rows that score nothing",
         {1, 2, 3, 4, 6},
         allButFiveOfAKindAndChance,
         "R",
         "Valitse rivi. T: Sattuma 16. Nollaksi: Jatsi.",
         "Kirjattu: Jatsi 0. Yhteensä 0."},
        {"a number row entered for 0",
         {2, 3, 4, 5, 6},
         {},
         "1",
         "Valitse rivi. 2: Kakkoset 2. 3: Kolmoset 3. 4: Neloset 4. 5: Viitoset 5. "
         "6: Kuutoset 6. E: Iso suora 20. T: Sattuma 20. Nollaksi: Ykköset, Pari, "
         "Kaksi paria, Kolme samaa, Neljä samaa, Täyskäsi, Pieni suora, Jatsi.",
         "Kirjattu: Ykköset 0. Yhteensä 0. Välisumma 0."},
        // 3 + 6 + 9 + 12 + 15 + 18 = 63: the bonus is told in the same turn.
        {"the last row reaches the bonus",
         {1, 2, 6, 6, 6},
         allButSixes,
         "6",
         "Valitse rivi. 6: Kuutoset 18.",
         "Kirjattu: Kuutoset 18. Yhteensä 113. Välisumma 63. Bonus saavutettu: 50 pistettä."},
        {"a number row after the bonus was reached",
         {1, 2, 6, 6, 6},
         allButSixesPastTheBonus,
         "6",
         "Valitse rivi. 6: Kuutoset 18.",
         "Kirjattu: Kuutoset 18. Yhteensä 132. Välisumma 82."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto test = testing_support::makeTestGame();
        game::Game& game = test->game;
        testing_support::markTotalsUsed(game.state);
        game.state.dice.items = c.dice;
        for (const auto& [row, value] : c.filled) {
            game.state.rowUsed[row] = 1;
            game.state.rowScore[row] = value;
        }
        test->host.addScript(c.key);
        scoring::scoreTurn(game);
        ASSERT_EQ(test->host.descriptions.size(), 1U);
        EXPECT_EQ(test->host.descriptions[0], c.menu);
        // The entry is news for the next wait, told with it.
        EXPECT_EQ(screen::cp437ToUtf8(game.news), c.entered);
    }
}

TEST(NameEntryDescription, TellsThePromptTheLineAfterEachEditAndTheCursorAfterAMove) {
    auto test = testing_support::makeTestGame();
    game::Game& game = test->game;
    test->host.addScript("ab <Left> <Home> <End> <Backspace> <Insert> <Esc> x,y <Enter>"
                         "<Space> Ok <Home> O <Tab> <Enter>");
    game::NameField field{};
    highscores::readLine(game, "Anna nimesi (max 12 merkkiä): "_cp437, field);
    EXPECT_EQ(testing_support::fieldText(field), testing_support::padded("O       Ok"));
    const std::vector<std::string> expected{
        "Anna nimesi (max 12 merkkiä):",
        "a", // each typed character itself
        "b",
        "b",            // Left: the cursor on the b
        "a",            // Home
        "Rivin loppu.", // End
        "a",            // Backspace; Insert changes nothing that is heard
        "Tyhjä rivi.",  // Escape erases the line
        "x", ",", "y",
        // A comma outside quotes: the line is refused and asked again.
        "Redo from start. Anna nimesi (max 12 merkkiä):",
        "Välilyönti.", // a blank is said by name
        "O", "k",
        "Välilyönti.", // Home: the cursor on the blank
        "O",           // typed over the blank
        "O       Ok",  // Tab: the line as it now is
    };
    EXPECT_EQ(test->host.descriptions, expected);
}

TEST(FinalListDescription, TellsThePlaceReachedOrThatThereWasNone) {
    const double scores[] = {300, 250, 200, 150, 100, 90, 80, 70, 60, 50};
    struct Case {
        const char* what;
        // The places of the list found that old games hold; the rest are
        // the empty list's.
        int taken;
        std::int16_t total;
        const char* keys;
        std::vector<std::string> heard;
    };
    const std::string prompt = "Pääsit top10-listalle. Onnittelut. Anna nimesi (max 12 merkkiä):";
    const Case cases[] = {
        {"equal to the tenth: no place, no prompt",
         10,
         50,
         "x",
         {"Et päässyt top10-listalle. Tämän hetkinen top-10 on: 1. old 1, 300. 2. old 2, 250. "
          "3. old 3, 200. 4. old 4, 150. 5. old 5, 100. 6. old 6, 90. 7. old 7, 80. "
          "8. old 8, 70. 9. old 9, 60. 10. old 10, 50. Paina jotain näppäintä."}},
        {"equal to the fourth",
         10,
         150,
         "Uusi<Enter>x",
         {prompt, "U", "u", "s", "i",
          "Sijasi on 5. Tämän hetkinen top-10 on: 1. old 1, 300. 2. old 2, 250. "
          "3. old 3, 200. 4. old 4, 150. 5. Uusi, 150. 6. old 5, 100. 7. old 6, 90. "
          "8. old 7, 80. 9. old 8, 70. 10. old 9, 60. Paina jotain näppäintä."}},
        // The older of two equal entries keeps the higher place.
        {"the same name and score as the fourth",
         10,
         150,
         "old<Space>4<Enter>x",
         {prompt, "o", "l", "d", "Välilyönti.", "4",
          "Sijasi on 5. Tämän hetkinen top-10 on: 1. old 1, 300. 2. old 2, 250. "
          "3. old 3, 200. 4. old 4, 150. 5. old 4, 150. 6. old 5, 100. 7. old 6, 90. "
          "8. old 7, 80. 9. old 8, 70. 10. old 9, 60. Paina jotain näppäintä."}},
        {"an empty name at the top",
         10,
         374,
         "<Enter>x",
         {prompt, "Sijasi on 1. Tämän hetkinen top-10 on: 1. Ei nimeä, 374. 2. old 1, 300. "
                  "3. old 2, 250. 4. old 3, 200. 5. old 4, 150. 6. old 5, 100. 7. old 6, 90. "
                  "8. old 7, 80. 9. old 8, 70. 10. old 9, 60. Paina jotain näppäintä."}},
        // The empty places at the end of the list are told in one sentence.
        {"a game of 0 and an empty list",
         0,
         0,
         "x",
         {"Et päässyt top10-listalle. Tämän hetkinen top-10 on: Kaikki sijat tyhjät. "
          "Paina jotain näppäintä."}},
        {"the first game in an empty list",
         0,
         20,
         "A<Enter>x",
         {prompt, "A",
          "Sijasi on 1. Tämän hetkinen top-10 on: 1. A, 20. Muut sijat tyhjät. "
          "Paina jotain näppäintä."}},
        {"a game below two old ones",
         2,
         20,
         "A<Enter>x",
         {prompt, "A",
          "Sijasi on 3. Tämän hetkinen top-10 on: 1. old 1, 300. 2. old 2, 250. 3. A, 20. "
          "Muut sijat tyhjät. Paina jotain näppäintä."}},
        {"one place left empty",
         8,
         20,
         "A<Enter>x",
         {prompt, "A",
          "Sijasi on 9. Tämän hetkinen top-10 on: 1. old 1, 300. 2. old 2, 250. "
          "3. old 3, 200. 4. old 4, 150. 5. old 5, 100. 6. old 6, 90. 7. old 7, 80. "
          "8. old 8, 70. 9. A, 20. Sija 10 tyhjä. Paina jotain näppäintä."}},
        // The empty list's name with points is a game's: it is told.
        {"a game named as an empty place",
         0,
         20,
         "Ei<Space>tulosta<Enter>x",
         {prompt, "E", "i", "Välilyönti.", "t", "u", "l", "o", "s", "t", "a",
          "Sijasi on 1. Tämän hetkinen top-10 on: 1. Ei tulosta, 20. Muut sijat tyhjät. "
          "Paina jotain näppäintä."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto test = testing_support::makeTestGame();
        game::Game& game = test->game;
        for (int row = 1; row <= ScoreRow::Count; ++row) {
            game.state.rowUsed[row] = 1;
        }
        game.state.rowScore[ScoreRow::Chance] = c.total;
        game.state.rowScore[ScoreRow::GrandTotal] = c.total;
        game::HighScoreTable list;
        for (int position = 1; position <= game::HighScoreCount; ++position) {
            list[position] =
                position <= c.taken
                    ? game::HighScoreEntry{testing_support::nameField("old " +
                                                                      std::to_string(position)),
                                           scores[position - 1]}
                    : game::HighScoreEntry{testing_support::nameField("Ei tulosta"), 0};
        }
        const highscores::HighScoreImage image =
            highscores::imageOfTable(game.state.cipherAlphabet, list);
        test->host.fileSystem.files[std::string(highscores::HighScoreFileName)].bytes.assign(
            image.begin(), image.end());
        test->host.addScript(c.keys);
        highscores::runHighScores(game);
        EXPECT_EQ(test->host.descriptions, c.heard);
    }
}

// The two ends before the list say why the game ended, after the wait's
// own description, and the program ends with its status.
TEST(EarlyEndDescription, TellsWhyTheGameEnded) {
    struct Case {
        const char* what;
        bool inMenu;
        const char* keys;
        std::vector<std::string> heard;
        int status;
    };
    const Case cases[] = {
        {"Escape in the menu",
         true,
         "<Esc>",
         {"Valitse rivi. 1: Ykköset 1. 2: Kakkoset 2. 3: Kolmoset 3. 4: Neloset 4. "
          "5: Viitoset 5. W: Pieni suora 15. T: Sattuma 15. Nollaksi: Kuutoset, Pari, "
          "Kaksi paria, Kolme samaa, Neljä samaa, Täyskäsi, Iso suora, Jatsi.",
          "Esc: peli lopetettu kesken."},
         0},
        {"Control+C in the name",
         false,
         "a<Ctrl+C>",
         {"Anna nimesi:", "a", "*Break*: nimeä ei tallennettu, peli lopetettu."},
         130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto test = testing_support::makeTestGame();
        game::Game& game = test->game;
        testing_support::markTotalsUsed(game.state);
        game.state.dice.items = {1, 2, 3, 4, 5};
        test->host.addScript(c.keys);
        if (c.inMenu) {
            EXPECT_THROW(scoring::scoreTurn(game), hosts::headless::HostExit);
        } else {
            game::NameField field{};
            EXPECT_THROW(highscores::readLine(game, "Anna nimesi: ", field),
                         hosts::headless::HostExit);
        }
        EXPECT_EQ(test->host.descriptions, c.heard);
        EXPECT_EQ(test->host.exitStatus, c.status);
    }
}

TEST(FatalReportDescription, TellsTheReportAndItsPrompt) {
    auto test = testing_support::makeTestGame();
    test->game.state.failurePolicy = game::FailurePolicy::Fatal;
    test->host.addScript("x");
    EXPECT_THROW(screen::reportFailure(test->game, "putImage"), hosts::headless::HostExit);
    EXPECT_EQ(test->host.descriptions,
              std::vector<std::string>{
                  "Illegal function call in putImage. Hit any key to return to system."});
}

TEST(Cp437ToUtf8, GivesWhatTheScreenShows) {
    EXPECT_EQ(screen::cp437ToUtf8("Pöllö Ärrä"_cp437), "Pöllö Ärrä");
    // Codes below 32 and 127 are drawn as pictures, code 0 as a blank.
    EXPECT_EQ(screen::cp437ToUtf8(std::string("\x01\x07\x1F\x7F", 4)), "☺•▼⌂");
    EXPECT_EQ(screen::cp437ToUtf8(std::string(1, '\0')), " ");
    EXPECT_EQ(screen::cp437ToUtf8("\xDB\xE1\xFF"), "█ß\u00A0");
    // Every printable code comes back from the typed form unchanged.
    for (int code = 0x20; code <= 0xFF; ++code) {
        if (code == 0x7F) {
            continue;
        }
        const std::string byte(1, static_cast<char>(code));
        EXPECT_EQ(screen::typedCp437(screen::cp437ToUtf8(byte)), byte) << "code " << code;
    }
}

} // namespace
