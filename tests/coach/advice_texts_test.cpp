// What the coach tells at each kind of wait, in states whose values follow
// by hand: the best choice and the next best with their expected final
// scores, the keys that carry the best out, and at the next wait what the
// choice made cost.
#include "coach/coach.h"
#include "coach/texts.h"
#include "screen/cp437.h"
#include "state/state.h"
#include "state/wait.h"
#include "value_table.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::ScoreRow;
using platform::characterKeystroke;
using platform::Keystroke;

constexpr int Ones = 0;
constexpr int Sixes = 5;
constexpr int Jatsi = strategy::JatsiCategory;
constexpr int Chance = strategy::ChanceCategory;
const Keystroke Enter = characterKeystroke(13);

// One wait: the dice thrown, what the coach should say and press, and the
// choice the player then makes (holds after throw 1 or 2, a category after
// throw 3), if the case goes on.
struct Wait {
    int throwNumber;
    strategy::Dice dice;
    std::string text;
    std::vector<Keystroke> keys;
    std::optional<int> choice;
};

struct WaitCase {
    const char* name;
    // The categories still open; the others are filled with 0 (but see
    // threeOfEachNumber), and the grand total so far is this.
    std::vector<int> open;
    int scoreSoFar;
    std::vector<Wait> waits;
    // Ones to fives filled with three dice each, 45 in all, rather than 0.
    bool threeOfEachNumber = false;
};

// In these states the number rows are filled, so nothing of the bonus is
// left, and a die's worth is its own: 3.5 before the last throw, 4.25 =
// (4 + 5 + 6) / 6 + 3.5 / 2 before the last two, so after the first throw
// a 5 or a 6 is held.
// Jatsi alone after a full throw is worth 50 * 347897 / 7558272 = 2.301;
// chance alone, five dice of 14/3, 70/3.
const std::vector<WaitCase> Cases{
    {"first throw, chance alone",
     {Chance},
     200,
     {{1,
       {1, 3, 5, 5, 6},
       // 16 + 2 * 4.25, then 11 + 3 * 4.25.
       "Pidä noppa 3, 4 ja 5: 5, 5, 6 (odotettu loppusumma 224,5).\nToiseksi paras: pidä noppa "
       "3 ja 5: 5, 6 (0,75 huonompi).",
       {characterKeystroke('3'), characterKeystroke('4'), characterKeystroke('5'), Enter},
       std::nullopt}}},
    {"second throw, chance alone",
     {Chance},
     200,
     {{2,
       {1, 2, 4, 5, 6},
       // 15 + 2 * 3.5, then 11 + 3 * 3.5.
       "Pidä noppa 3, 4 ja 5: 4, 5, 6 (odotettu loppusumma 222,0).\nToiseksi paras: pidä noppa "
       "4 ja 5: 5, 6 (0,50 huonompi).",
       {characterKeystroke('3'), characterKeystroke('4'), characterKeystroke('5'), Enter},
       std::nullopt}}},
    {"second throw, Jatsi alone",
     {Jatsi},
     100,
     {{2,
       {2, 2, 2, 5, 6},
       // 50 / 36 for the two dice both twos; 50 / 216 for three of them.
       "Pidä noppa 1, 2 ja 3: 2, 2, 2 (odotettu loppusumma 101,4).\nToiseksi paras: pidä noppa "
       "1 ja 2: 2, 2 (1,16 huonompi).",
       {characterKeystroke('1'), characterKeystroke('2'), characterKeystroke('3'), Enter},
       std::nullopt}}},
    {"all five held, and the menu with one line",
     {Chance},
     200,
     // 30 now is worth more than the 4.25 a die of the next two throws.
     {{1,
       {6, 6, 6, 6, 6},
       "Pidä kaikki (odotettu loppusumma 230,0).\nToiseksi paras: pidä noppa 1, 2, 3 ja 4: 6, 6, "
       "6, 6 (1,75 huonompi).",
       {characterKeystroke('1'), characterKeystroke('2'), characterKeystroke('3'),
        characterKeystroke('4'), characterKeystroke('5'), Enter},
       std::nullopt}}},
    {"menu of one category",
     {Chance},
     200,
     {{3,
       {1, 3, 5, 5, 6},
       "Kirjaa Sattuma: 20 pistettä (odotettu loppusumma 220,0).",
       {characterKeystroke('t')},
       std::nullopt}}},
    {"menu: Jatsi, then chance worth less",
     {Jatsi, Chance},
     150,
     // 50 + 70/3, and 30 + 2.301.
     {{3,
       {6, 6, 6, 6, 6},
       "Kirjaa Jatsi: 50 pistettä (odotettu loppusumma 223,3).\nToiseksi paras: kirjaa Sattuma "
       "(41,03 huonompi).",
       {characterKeystroke('r')},
       std::nullopt}}},
    {"menu: one point now beats fifteen",
     {Ones, Chance},
     100,
     // 1 + 70/3; then 15 and the ones alone, 5 * (1 - (5/6)^3) = 2.106.
     {{3,
       {1, 2, 3, 4, 5},
       "Kirjaa Ykköset: 1 piste (odotettu loppusumma 124,3).\nToiseksi paras: kirjaa Sattuma "
       "(7,23 huonompi).",
       {characterKeystroke('1')},
       std::nullopt}}},
    {"menu: the bonus with the sixes",
     {Sixes, Chance},
     145,
     // 24 + 50 + 70/3; then 25 and the sixes alone from 45: each die a six
     // within three throws with p = 91/216, 6 * 5p and 50 * P(three or more).
     {{3,
       {1, 6, 6, 6, 6},
       "Kirjaa Kuutoset: 24 pistettä + bonus 50 (odotettu loppusumma 242,3).\nToiseksi paras: "
       "kirjaa Sattuma (41,95 huonompi).",
       {characterKeystroke('6')},
       std::nullopt}},
     true},
    {"a hold that costs, told at the next throw",
     {Chance},
     200,
     {{1,
       {1, 3, 5, 5, 6},
       "Pidä noppa 3, 4 ja 5: 5, 5, 6 (odotettu loppusumma 224,5).\nToiseksi paras: pidä noppa "
       "3 ja 5: 5, 6 (0,75 huonompi).",
       {characterKeystroke('3'), characterKeystroke('4'), characterKeystroke('5'), Enter},
       // Nothing held: 5 * 4.25, 3.25 less.
       0},
      {2,
       {1, 2, 4, 5, 6},
       "Edellinen valintasi maksoi 3,3 pistettä (paras: pidä 5, 5, 6).\nPidä noppa 3, 4 ja 5: 4, "
       "5, 6 (odotettu loppusumma 222,0).\nToiseksi paras: pidä noppa 4 ja 5: 5, 6 (0,50 "
       "huonompi).",
       {characterKeystroke('3'), characterKeystroke('4'), characterKeystroke('5'), Enter},
       // The best keep held from other positions: just as good.
       0b11100},
      {3,
       {2, 4, 5, 6, 6},
       "Edellinen valintasi oli paras.\nKirjaa Sattuma: 23 pistettä (odotettu loppusumma 223,0).",
       {characterKeystroke('t')},
       std::nullopt}}},
    {"a category that costs, told at the next turn",
     {Jatsi, Chance},
     150,
     {{3,
       {6, 6, 6, 6, 6},
       "Kirjaa Jatsi: 50 pistettä (odotettu loppusumma 223,3).\nToiseksi paras: kirjaa Sattuma "
       "(41,03 huonompi).",
       {characterKeystroke('r')},
       Chance},
      // 73.333 - 32.301 lost; the next turn has Jatsi alone.
      {1,
       {1, 2, 3, 4, 4},
       "Edellinen valintasi maksoi 41,0 pistettä (paras: kirjaa Jatsi).",
       {},
       std::nullopt}}},
    {"second throw, the next best just as good",
     {Jatsi},
     100,
     // Any one die held, or none, makes a Jatsi with 1/1296: 50/1296 each.
     {{2,
       {1, 2, 3, 4, 5},
       "Heitä kaikki uudelleen (odotettu loppusumma 100,0).\nToiseksi paras: pidä noppa 1: 1 "
       "(yhtä hyvä).",
       {Enter},
       std::nullopt}}},
    {"a category that gives up the bonus",
     {Sixes, Chance},
     145,
     // From 45 the sixes alone are worth 6 * 5p + 50 * P(three or more),
     // p = 91/216: 30,38; with 18 for the chance now, 48,38. The sixes now
     // leave 57 with no number row open: 12 + 70/3, 13,05 less.
     {{3,
       {1, 2, 3, 6, 6},
       "Kirjaa Sattuma: 18 pistettä (odotettu loppusumma 193,4).\nToiseksi paras: kirjaa "
       "Kuutoset (13,05 huonompi).",
       {characterKeystroke('t')},
       Sixes},
      // The grand total stays as it was: only the chance is left, as in
      // the first case.
      {1,
       {1, 3, 5, 5, 6},
       "Edellinen valintasi maksoi 13,0 pistettä (paras: kirjaa Sattuma).\nMenetät bonuksen "
       "mahdollisuuden.\nPidä noppa 3, 4 ja 5: 5, 5, 6 (odotettu loppusumma 169,5).\nToiseksi "
       "paras: pidä noppa 3 ja 5: 5, 6 (0,75 huonompi).",
       {characterKeystroke('3'), characterKeystroke('4'), characterKeystroke('5'), Enter},
       std::nullopt}},
     true},
    {"a costly category that keeps the bonus within reach",
     {Sixes, Chance},
     145,
     // The chance now leaves the sixes alone from 45: 25 + 30,38 against
     // 24 + 50 + 70/3.
     {{3,
       {1, 6, 6, 6, 6},
       "Kirjaa Kuutoset: 24 pistettä + bonus 50 (odotettu loppusumma 242,3).\nToiseksi paras: "
       "kirjaa Sattuma (41,95 huonompi).",
       {characterKeystroke('6')},
       Chance},
      {1,
       {1, 3, 5, 5, 6},
       "Edellinen valintasi maksoi 42,0 pistettä (paras: kirjaa Kuutoset).",
       {},
       std::nullopt}},
     true},
};

void setUp(game::GameState& state, const WaitCase& waitCase) {
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        state.rowUsed[row] = 1;
        state.rowScore[row] = 0;
    }
    for (const int category : waitCase.open) {
        state.rowUsed[strategy::categoryRow(category)] = 0;
    }
    state.rowScore[ScoreRow::GrandTotal] = static_cast<std::int16_t>(waitCase.scoreSoFar);
    for (int row = ScoreRow::Ones; row < ScoreRow::Sixes && waitCase.threeOfEachNumber; ++row) {
        state.rowScore[row] = static_cast<std::int16_t>(3 * row);
    }
    state.turnNumber = static_cast<std::int16_t>(game::TurnCount + 1 - waitCase.open.size());
}

TEST(CoachAdvice, EachKindOfWait) {
    for (const WaitCase& waitCase : Cases) {
        SCOPED_TRACE(waitCase.name);
        // The coach reads the state alone: no game runs around it.
        game::GameState state;
        setUp(state, waitCase);
        coach::Coach coach(strategy_test::builtTable());
        for (const Wait& wait : waitCase.waits) {
            SCOPED_TRACE(testing::Message() << "throw " << wait.throwNumber);
            state.held = {};
            for (int p = 1; p <= game::DiceCount; ++p) {
                state.dice[p] =
                    static_cast<std::int16_t>(wait.dice[static_cast<std::size_t>(p - 1)]);
            }
            const game::ChoiceAt at{state.turnNumber, wait.throwNumber};
            const std::optional<game::CoachAdvice> advice = coach.adviseWait(state, at);
            ASSERT_TRUE(advice.has_value());
            const game::CoachAdvice& told = *advice;
            if (wait.keys.empty()) {
                // Only the first line is the point here.
                EXPECT_EQ(told.text.substr(0, told.text.find('\n')), wait.text);
            } else {
                EXPECT_EQ(told.text, wait.text);
                EXPECT_EQ(told.keys, wait.keys);
            }
            if (!wait.choice) {
                continue;
            }
            game::Choice choice{at, 0, 0};
            if (wait.throwNumber < 3) {
                for (int p = 1; p <= game::DiceCount; ++p) {
                    state.held[p] = static_cast<std::int16_t>(*wait.choice >> (p - 1) & 1);
                }
                choice.holds = static_cast<std::uint8_t>(*wait.choice);
            } else {
                choice.row = strategy::categoryRow(*wait.choice);
                state.rowUsed[choice.row] = 1;
            }
            coach.choiceMade(state, choice);
            if (wait.throwNumber == 3) {
                // The next turn, as the game leaves it: the category filled.
                ++state.turnNumber;
            }
        }
    }
}

// After each toggle: the wait's advice again, with what the holds now
// chosen are worth against the best, and the keys from these holds to the
// best. Chance alone after 200, so that a die held to the end is worth its
// face and one thrown now 4.25 (see above); the best holds 5, 5, 6 for
// 224.5.
TEST(CoachAdvice, AfterEachToggle) {
    const std::string waitText = "Pidä noppa 3, 4 ja 5: 5, 5, 6 (odotettu loppusumma 224,5).\n"
                                 "Toiseksi paras: pidä noppa 3 ja 5: 5, 6 (0,75 huonompi).";
    const auto key = [](char c) { return characterKeystroke(static_cast<std::uint8_t>(c)); };
    struct Toggle {
        int position;
        std::string line;
        std::vector<Keystroke> keys;
    };
    // Toggled one after another at the same wait.
    const Toggle toggles[] = {
        // A 5 and four dice thrown: 5 + 17.
        {3, "Valitsemasi pito: 222,00 (2,50 huonompi kuin paras).", {key('4'), key('5'), Enter}},
        {4, "Valitsemasi pito: 222,75 (1,75 huonompi kuin paras).", {key('5'), Enter}},
        {5, "Valitsemasi pito on paras.", {Enter}},
        // The 1 as well, kept from this throw but free to go again at the
        // next: 3.5 where 4.25 was.
        {1, "Valitsemasi pito: 223,75 (0,75 huonompi kuin paras).", {key('1'), Enter}},
        {1, "Valitsemasi pito on paras.", {Enter}},
        // The next best: 5, 6 held.
        {3, "Valitsemasi pito: 223,75 (0,75 huonompi kuin paras).", {key('3'), Enter}},
    };
    game::GameState state;
    setUp(state, {"", {Chance}, 200, {}});
    state.dice.items = {1, 3, 5, 5, 6};
    for (const coach::Mode mode : {coach::Mode::Always, coach::Mode::Ask, coach::Mode::Tutor}) {
        SCOPED_TRACE(coach::modeName(mode));
        coach::Coach coach(strategy_test::builtTable(), mode);
        state.held = {};
        const game::ChoiceAt at{state.turnNumber, 1};
        static_cast<void>(coach.adviseWait(state, at));
        bool tellsEach = mode == coach::Mode::Always;
        for (const Toggle& toggle : toggles) {
            SCOPED_TRACE(toggle.line);
            state.held[toggle.position] =
                static_cast<std::int16_t>(1 - state.held[toggle.position]);
            const std::optional<game::CoachAdvice> told = coach.adviseUpdate(state, at);
            if (tellsEach) {
                ASSERT_TRUE(told.has_value());
                EXPECT_EQ(told->text, waitText + "\n" + toggle.line);
                EXPECT_EQ(told->keys, toggle.keys);
            } else {
                EXPECT_FALSE(told.has_value());
            }
            // Asked for now, the advice stands as the holds do.
            if (mode == coach::Mode::Ask && toggle.position == 5) {
                const std::optional<game::CoachAdvice> asked = coach.asked();
                ASSERT_TRUE(asked.has_value());
                EXPECT_EQ(asked->text, waitText + "\n" + toggle.line);
                EXPECT_EQ(asked->keys, toggle.keys);
                // From then on each toggle is told.
                tellsEach = true;
            }
        }
        // A toggle at no wait the coach awaits tells nothing: the choice is
        // made, or the wait is another.
        EXPECT_FALSE(coach.adviseUpdate(state, {state.turnNumber, 2}));
        coach.choiceMade(state, {at, 0b11101, 0});
        EXPECT_FALSE(coach.adviseUpdate(state, at));
    }
}

TEST(CoachAdvice, TheHoldsChosenInHundredths) {
    struct Case {
        double value;
        double best;
        const char* text;
    };
    const Case cases[] = {
        {243.1, 243.55, "Valitsemasi pito: 243,10 (0,45 huonompi kuin paras)."},
        {243.104, 243.555, "Valitsemasi pito: 243,10 (0,45 huonompi kuin paras)."},
        {100.0, 100.004, "Valitsemasi pito: 100,00 (alle 0,01 huonompi kuin paras)."},
        {7.05, 19.0, "Valitsemasi pito: 7,05 (11,95 huonompi kuin paras)."},
        // Equal but for the last bits of the sums, or better: the best.
        {243.1, 243.1 + 1e-12, "Valitsemasi pito on paras."},
        {243.2, 243.1, "Valitsemasi pito on paras."},
        {std::numeric_limits<double>::quiet_NaN(), 243.1, "Valitsemasi pito on paras."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coach::chosenHoldsText(c.value, c.best), c.text) << c.value << " " << c.best;
    }
}

// The bonus is given up only by a category that leaves it out of reach
// where the best one keeps it: five of a kind in every open number row
// short of 63.
TEST(CoachAdvice, GivingUpTheBonus) {
    constexpr int Fives = 4;
    const struct {
        const char* name;
        std::vector<int> open;
        int upperSum;
        strategy::Dice dice;
        int chosen;
        int best;
        bool givenUp;
    } cases[]{
        {"the sixes leave 57", {Sixes, Chance}, 45, {1, 2, 3, 6, 6}, Sixes, Chance, true},
        {"the chance leaves 45 and the sixes",
         {Sixes, Chance},
         45,
         {1, 6, 6, 6, 6},
         Chance,
         Sixes,
         false},
        {"the bonus already reached", {Sixes, Chance}, 70, {1, 2, 3, 6, 6}, Sixes, Chance, false},
        {"out of reach already", {Ones, Chance}, 0, {1, 1, 1, 1, 1}, Chance, Ones, false},
        {"the best gives it up as well",
         {Fives, Sixes, Chance},
         30,
         {1, 1, 1, 1, 2},
         Fives,
         Sixes,
         false},
        {"the best keeps it", {Fives, Sixes, Chance}, 30, {1, 1, 1, 1, 2}, Fives, Chance, true},
        // No fives: 33 and five sixes make exactly the threshold.
        {"exactly within reach", {Fives, Sixes, Chance}, 33, {1, 1, 1, 1, 2}, Fives, Chance, false},
        {"one short", {Fives, Sixes, Chance}, 32, {1, 1, 1, 1, 2}, Fives, Chance, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        strategy::Position position;
        position.open = 0;
        for (const int category : c.open) {
            position.open = static_cast<strategy::CategoryMask>(position.open |
                                                                strategy::categoryBit(category));
        }
        position.upperSum = c.upperSum;
        position.dice = c.dice;
        position.throwNumber = 3;
        EXPECT_EQ(coach::givesUpBonus(position, c.chosen, c.best), c.givenUp);
    }
}

TEST(CoachAdvice, NumbersHaveOneDecimalAndAComma) {
    EXPECT_EQ(coach::pointsText(248.4399894), "248,4");
    EXPECT_EQ(coach::pointsText(0.04), "0,0");
    EXPECT_EQ(coach::pointsText(-0.04), "0,0");
    EXPECT_EQ(coach::pointsText(-12.06), "-12,1");
    EXPECT_EQ(coach::pointsText(7), "7,0");
}

TEST(CoachAdvice, ACostBelowATenthIsNotShownAsNothing) {
    EXPECT_EQ(screen::cp437ToUtf8(coach::costText(0.03, "kirjaa Pari")),
              "Edellinen valintasi maksoi alle 0,1 pistettä (paras: kirjaa Pari).");
    EXPECT_EQ(screen::cp437ToUtf8(coach::costText(0, "kirjaa Pari")),
              "Edellinen valintasi oli paras.");
}

TEST(CoachAdvice, ACostWithinRoundingOfNothingWasTheBest) {
    // Equal values summed in another order differ in their last bits.
    for (const double cost : {0.0, 1.4e-14, 5e-10, -1e-12}) {
        SCOPED_TRACE(cost);
        EXPECT_EQ(screen::cp437ToUtf8(coach::costText(cost, "kirjaa Pari")),
                  "Edellinen valintasi oli paras.");
    }
    EXPECT_EQ(screen::cp437ToUtf8(coach::costText(3.96, "kirjaa Pari")),
              "Edellinen valintasi maksoi 4,0 pistettä (paras: kirjaa Pari).");
}

// A text of several lines in UTF-8, line by line, as the coach tells it.
std::string utf8Lines(const std::string& cp437Text) {
    std::string text;
    std::size_t at = 0;
    for (std::size_t end = 0; end != std::string::npos; at = end + 1) {
        end = cp437Text.find('\n', at);
        text += (at > 0 ? "\n" : "") + screen::cp437ToUtf8(cp437Text.substr(at, end - at));
    }
    return text;
}

// The short form a voice hears first has the same numbers, the luck with
// its own sign, and the rating word of the loss.
TEST(CoachReview, TheSumAddsUpInTheTenthsShownAndSaid) {
    struct Case {
        int score;
        strategy::GameAccount account;
        const char* sum;
        const char* said;
    };
    // The start and the loss rounded, the luck what is left: 5.52 of luck
    // would show as 5,5 and the sum be a tenth short.
    const Case cases[] = {
        {250,
         {248.44, 5.52, 3.96, 250, 0, {}},
         "Loppusumma 250 = alku 248,4 + tuuri 5,6 - menetys 4,0.",
         "Alku 248,4, tuuri 5,6, menetys 4,0.\nArvosana: Erinomainen."},
        {200,
         {248.44, -44.48, 3.96, 200, 0, {}},
         "Loppusumma 200 = alku 248,4 - tuuri 44,4 - menetys 4,0.",
         "Alku 248,4, tuuri -44,4, menetys 4,0.\nArvosana: Erinomainen."},
        {249,
         {248.44, 0.61, 0.05, 249, 0, {}},
         "Loppusumma 249 = alku 248,4 + tuuri 0,7 - menetys 0,1.",
         "Alku 248,4, tuuri 0,7, menetys 0,1.\nArvosana: Mestari."},
        {230,
         {248.44, -6.51, 11.93, 230, 0, {}},
         "Loppusumma 230 = alku 248,4 - tuuri 6,5 - menetys 11,9.",
         "Alku 248,4, tuuri -6,5, menetys 11,9.\nArvosana: Kohtalainen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        const std::string gameOver = "Peli päättyi: " + std::to_string(c.score) + " pistettä.\n";
        const std::string review = utf8Lines(coach::reviewText(c.score, c.account, {}));
        EXPECT_EQ(review, gameOver + c.sum + "\nJokainen valintasi oli paras: ei menetystä.");
        EXPECT_EQ(coach::spokenReviewText(c.score, c.account),
                  gameOver + c.said + "\nF9 toistaa koko arvion.");
    }
}

// Whatever the numbers, the texts come out whole and defined: a billion
// points stand for anything larger, and what is no number shows as 0.
TEST(CoachReview, AnyNumberIsShownSafely) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double points;
        const char* shown;
    } numbers[]{
        {1e20, "1000000000,0"},
        {-1e20, "-1000000000,0"},
        {infinity, "1000000000,0"},
        {-infinity, "-1000000000,0"},
        {nan, "0,0"},
        {999999999.94, "999999999,9"},
    };
    for (const auto& number : numbers) {
        SCOPED_TRACE(number.shown);
        EXPECT_EQ(coach::pointsText(number.points), number.shown);
    }
    EXPECT_EQ(screen::cp437ToUtf8(coach::costText(nan, "kirjaa Pari")),
              "Edellinen valintasi oli paras.");
    EXPECT_EQ(screen::cp437ToUtf8(coach::costText(1e20, "kirjaa Pari")),
              "Edellinen valintasi maksoi 1000000000,0 pistettä (paras: kirjaa Pari).");

    const std::vector<coach::Decision> costliest{
        {3, 1, "kirjasit Pari", "kirjaa Jatsi", 1e20},
        {4, 2, "kirjasit Sattuma", "kirjaa Jatsi", infinity}};
    const std::string review =
        utf8Lines(coach::reviewText(250, {1e20, nan, -infinity, 250, 0, {}}, costliest));
    EXPECT_EQ(review, "Peli päättyi: 250 pistettä.\n"
                      "Loppusumma 250 = alku 1000000000,0 - tuuri 1999999750,0 - menetys "
                      "-1000000000,0.\n"
                      "Kalleimmat päätökset:\n"
                      "Vuoro 3, heitto 1: kirjasit Pari; paras: kirjaa Jatsi (-1000000000,0).\n"
                      "Vuoro 4, heitto 2: kirjasit Sattuma; paras: kirjaa Jatsi (-1000000000,0).");
}

} // namespace
