// What a click or a tap means at each wait: the keys and places the game
// offers its host, read through pointerPress as every host reads them, and
// whole games played by pointer on the headless host.
#include "game/turn.h"
#include "highscores/high_score_file.h"
#include "rules/categories.h"
#include "scoring/choice.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "state/random.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::ScoreRow;
using platform::InputOffer;
using platform::Keystroke;
using platform::WaitKind;
using testing_support::bitmapArt;
using testing_support::regionArt;
using namespace screen::literals;

constexpr Keystroke Enter{13, 0};

constexpr Keystroke key(char character) {
    return {static_cast<std::uint8_t>(character), 0};
}

struct PointCase {
    int x;
    int y;
    std::optional<Keystroke> expected;
};

void expectPresses(const InputOffer& offer, const std::vector<PointCase>& cases) {
    for (const PointCase& point : cases) {
        SCOPED_TRACE("(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
        const platform::PointerPress press = platform::pointerPress(offer, point.x, point.y);
        EXPECT_EQ(press.keystroke, point.expected);
        // Where a place is hit the press is that key's press; elsewhere nothing.
        EXPECT_EQ(press.isKeyPress, point.expected.has_value());
    }
}

std::unique_ptr<testing_support::TestGame> choosingHolds(std::string_view script) {
    auto test = testing_support::withImagesLoaded();
    game::Game& game = test->game;
    game.state.dice.items = {1, 2, 3, 5, 6};
    screen::drawDice(game);
    test->host.addScript(script);
    game::selectHolds(game);
    return test;
}

TEST(HoldChoiceOffer, DiceMarksAndTheCaptionStandForTheirKeys) {
    const auto test = choosingHolds("<Enter>");
    ASSERT_EQ(test->host.offers.size(), 1U);
    const InputOffer& offer = test->host.offers.back();
    EXPECT_EQ(offer.kind, WaitKind::Holds);
    const std::vector<platform::OfferedKey> keys{
        {key('1'), "1", ""}, {key('2'), "2", ""}, {key('3'), "3", ""},
        {key('4'), "4", ""}, {key('5'), "5", ""}, {Enter, std::string("Heitä"_cp437), ""},
    };
    EXPECT_EQ(offer.keys, keys);

    const std::vector<PointCase> cases{
        // Die 1, 12 x 12 from (200, 50): its corners and centre.
        {200, 50, key('1')},
        {211, 50, key('1')},
        {200, 61, key('1')},
        {211, 61, key('1')},
        {205, 55, key('1')},
        // Its mark above it, 20 pixels higher, and the rows between the two.
        {200, 30, key('1')},
        {211, 41, key('1')},
        {205, 45, key('1')},
        // The other dice, 20 pixels apart.
        {225, 55, key('2')},
        {245, 35, key('3')},
        {260, 50, key('4')},
        {291, 61, key('5')},
        // The gaps between the dice, and just outside the first and the last.
        {212, 55, std::nullopt},
        {219, 35, std::nullopt},
        {199, 55, std::nullopt},
        {292, 55, std::nullopt},
        {205, 62, std::nullopt},
        {205, 29, std::nullopt},
        // The throw caption "HeittoN", text row 2 from column 28, throws
        // again; where the marks reach into its lowest rows, the mark counts.
        {216, 16, Enter},
        {240, 20, Enter},
        {271, 29, Enter},
        {265, 31, key('4')},
        {272, 20, std::nullopt},
        {215, 20, std::nullopt},
        {240, 15, std::nullopt},
        // Outside everything: the sheet, the corners of the screen, the borders.
        {500, 200, std::nullopt},
        {0, 0, std::nullopt},
        {639, 479, std::nullopt},
        {-1, 55, std::nullopt},
    };
    expectPresses(offer, cases);
}

TEST(HoldChoiceOffer, ClicksHoldAndThrowAsTheKeysDo) {
    // Die 3, die 2's mark twice, die 5's corner, a gap, then the caption.
    const auto test =
        choosingHolds("<Click 245,55> <Click 225,35> <Click 225,35> <Click 291,61> <Click 212,55> "
                      "<Click 240,20>");
    const game::Game& game = test->game;
    EXPECT_TRUE(test->host.script.empty());
    EXPECT_EQ(game.state.held.items, (std::array<std::int16_t, 5>{0, 0, 1, 0, 1}));
    for (int position = 1; position <= game::DiceCount; ++position) {
        const bool held = position == 3 || position == 5;
        EXPECT_EQ(regionArt(game.display, screen::holdMarkTopLeft(position), 12, 12) ==
                      bitmapArt(screen::HoldMarkImageIndex),
                  held)
            << position;
    }
}

TEST(CategoryOffer, EachOpenLineStandsForItsKey) {
    auto test = testing_support::makeTestGame();
    game::Game& game = test->game;
    testing_support::markTotalsUsed(game.state);
    game.state.dice.items = {1, 1, 2, 2, 2};
    for (const int row : {ScoreRow::Ones, ScoreRow::Pair, ScoreRow::FullHouse}) {
        game.state.rowUsed[row] = 1;
    }
    scoring::evaluateCategories(game.state);
    scoring::showCategoryMenu(game);
    // A click below the last line, then one on the seventh line.
    test->host.addScript("<Click 4,192> <Click 4,100>");
    scoring::readCategoryChoice(game);
    EXPECT_TRUE(test->host.script.empty());
    EXPECT_EQ(game.state.rowUsed[ScoreRow::ThreeOfAKind], 1);

    ASSERT_EQ(test->host.offers.size(), 1U);
    const InputOffer& offer = test->host.offers.back();
    EXPECT_EQ(offer.kind, WaitKind::Category);
    const std::vector<platform::OfferedKey> keys{
        {key('2'), "2", "Kakkoset (6)"},    {key('3'), "3", "Kolmoset (0)"},
        {key('4'), "4", "Neloset (0)"},     {key('5'), "5", "Viitoset (0)"},
        {key('6'), "6", "Kuutoset (0)"},    {key('8'), "8", "Kaksi paria (6)"},
        {key('9'), "9", "Kolme samaa (6)"}, {key('0'), "0", std::string("Neljä samaa (0)"_cp437)},
        {key('w'), "W", "Pieni suora (0)"}, {key('e'), "E", "Iso suora (0)"},
        {key('r'), "R", "Jatsi (0)"},       {key('t'), "T", "Sattuma (8)"},
    };
    EXPECT_EQ(offer.keys, keys);

    expectPresses(offer, {
                             // Line 1, "2) Kakkoset (6)": text row 1, 15 cells wide.
                             {0, 0, key('2')},
                             {119, 15, key('2')},
                             {120, 8, std::nullopt},
                             // Line 2 starts one text row lower; the lines follow without gaps.
                             {0, 16, key('3')},
                             {60, 31, key('3')},
                             // The filled pair row leaves no line: line 6 is the two pairs.
                             {10, 88, key('8')},
                             {143, 88, key('8')},
                             {144, 88, std::nullopt},
                             // The last line, "T) Sattuma (8)", text row 12, 14 cells wide.
                             {111, 191, key('t')},
                             {112, 191, std::nullopt},
                             {0, 192, std::nullopt},
                             // The dice and the sheet stand for nothing in the menu.
                             {205, 55, std::nullopt},
                             {500, 100, std::nullopt},
                         });
}

// One turn's keys: holds after the first throw, holds after the second, and
// the category. Every turn of these games takes the first open category.
struct Turn {
    std::string firstHolds;
    std::string secondHolds;
};

const std::vector<Turn> Turns{
    {"35", "1"}, {"", ""}, {"12345", "5"}, {"2", ""}, {"", "44"},
};

// The screen place of a hold key: its die, or (for an odd one) its mark.
std::string clickFor(char holdKey, int count) {
    const int position = holdKey - '0';
    const screen::Point die = screen::dieTopLeft(position);
    const int y = count % 2 == 0 ? die.y + 6 : screen::holdMarkTopLeft(position).y + 2;
    return "<Click " + std::to_string(die.x + 6) + "," + std::to_string(y) + ">";
}

// The same game by keys or by clicks, with the same name typed.
std::string wholeGame(bool byPointer) {
    std::string script;
    for (int turn = 0; turn < 15; ++turn) {
        const Turn& holds = Turns[static_cast<std::size_t>(turn) % Turns.size()];
        for (const std::string& choice : {holds.firstHolds, holds.secondHolds}) {
            for (std::size_t i = 0; i < choice.size(); ++i) {
                script += byPointer ? clickFor(choice[i], static_cast<int>(i))
                                    : std::string(1, choice[i]);
            }
            script += byPointer ? "<Click 243,24>" : "<Enter>";
        }
        // The first open category stands on the menu's first line.
        script += byPointer ? "<Click 30,7>" : std::string(1, "1234567890qwert"[turn]);
    }
    // A click during the name entry does nothing; the name is typed.
    script += byPointer ? "<Click 245,55>" : "";
    script += "P<0x94>ll<0x94><Space><0x8E>rr<0x84><Enter>";
    // Any click ends the final wait, even one in the window's border.
    script += byPointer ? "<Click -5,700>" : "<Shift>";
    return script;
}

TEST(PointerGame, AGamePlayedByClicksEndsAsTheSameGameByKeys) {
    const auto byKeys = testing_support::runScripted(wholeGame(false));
    const auto byClicks = testing_support::runScripted(wholeGame(true));
    ASSERT_EQ(byKeys.status, 0);
    ASSERT_EQ(byClicks.status, 0);
    EXPECT_TRUE(byClicks.test->host.script.empty());
    EXPECT_EQ(byClicks.test->game.state.rowScore.items, byKeys.test->game.state.rowScore.items);
    EXPECT_EQ(byClicks.test->game.state.highScoreTable, byKeys.test->game.state.highScoreTable);
    EXPECT_EQ(byClicks.shown(), byKeys.shown());
    const std::string name(highscores::HighScoreFileName);
    EXPECT_EQ(byClicks.test->host.fileSystem.files.at(name).bytes,
              byKeys.test->host.fileSystem.files.at(name).bytes);
    EXPECT_EQ(testing_support::fieldText(byClicks.test->game.state.highScoreTable[1].name),
              "Pöllö Ärrä  "_cp437);

    // The host heard of every wait, in the game's order.
    std::vector<WaitKind> kinds;
    for (const InputOffer& offer : byClicks.test->host.offers) {
        kinds.push_back(offer.kind);
    }
    std::vector<WaitKind> expected;
    for (int turn = 0; turn < 15; ++turn) {
        expected.insert(expected.end(), {WaitKind::Holds, WaitKind::Holds, WaitKind::Category});
    }
    expected.insert(expected.end(), {WaitKind::Line, WaitKind::AnyKey});
    EXPECT_EQ(kinds, expected);
    // The last menu offers the one category left, chance.
    const InputOffer& lastMenu = byClicks.test->host.offers[expected.size() - 3];
    ASSERT_EQ(lastMenu.keys.size(), 1U);
    EXPECT_EQ(lastMenu.keys.front().caption, "T");
}

TEST(PointerGame, NoPlaceTypesIntoTheNameAndEveryPressEndsTheFinalWait) {
    const auto run = testing_support::runScripted(wholeGame(false));
    ASSERT_EQ(run.status, 0);
    const std::vector<InputOffer>& offers = run.test->host.offers;
    ASSERT_GE(offers.size(), 2U);
    const InputOffer& name = offers[offers.size() - 2];
    const InputOffer& finalWait = offers.back();
    ASSERT_EQ(name.kind, WaitKind::Line);
    ASSERT_EQ(finalWait.kind, WaitKind::AnyKey);
    EXPECT_TRUE(name.keys.empty());
    EXPECT_TRUE(finalWait.keys.empty());

    // Where the dice, the caption and the menu stood, and the middle, the
    // corners and the borders of the screen.
    const std::vector<std::pair<int, int>> points{
        {205, 55}, {240, 20}, {4, 8}, {320, 240}, {0, 0}, {639, 479}, {-1, -1}, {640, 480},
    };
    for (const auto& [x, y] : points) {
        SCOPED_TRACE("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        EXPECT_EQ(platform::pointerPress(name, x, y), platform::PointerPress{});
        EXPECT_EQ(platform::pointerPress(finalWait, x, y), (platform::PointerPress{true, {}}));
    }
}

} // namespace
