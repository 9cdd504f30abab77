// The keys to hear again: at every wait of a whole game, and while a wait
// polls for keys, what each says agrees with the screen as data and with
// what the wait said; each kind of wait is pinned; the totals' bonus in
// each of its cases; and which keystrokes ask.
#include "game/main_sequence.h"
#include "platform/scan_codes.h"
#include "speech/hear_again.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using game::ScoreRow;
using platform::WaitKind;
using speech::HearAgain;

// What the four keys would say at one moment of the game.
struct Heard {
    // The order of these fields matters: hear() and the pinned cases below fill them by position.
    WaitKind kind = WaitKind::AnyKey;
    std::string description;
    std::string dice;
    std::string rows;
    std::string totals;
    // What the last wait said as it began, and the screen as data now.
    std::string waitSaid;
    // Held by value, so each moment keeps its own screen while the game plays on.
    platform::ScreenMirror mirror;
};

// A headless host that asks for the four texts each time the game polls
// for a key, as a host does when one of the keys comes.
struct HearingHost : hosts::headless::HeadlessHost {
    // Null until HearingGame sets it; hear() dereferences it once an input offer has been made.
    const game::Game* game = nullptr;
    std::vector<Heard> heard;

    // Finds what the new wait said by comparing the number of descriptions with the number at the
    // previous offer. With 3 then and 4 now, waitSaid is the fourth; with 3 still, it is empty and
    // the whole-game test skips that comparison. The count is taken over only after the
    // comparison, or no description would ever look new.
    void offerInput(const platform::InputOffer& offer) override {
        waitSaid = descriptions.size() > toldAtOffer ? descriptions.back() : "";
        toldAtOffer = descriptions.size();
        HeadlessHost::offerInput(offer);
    }
    // Records before the base class hands out the key, so the texts belong to the screen as it
    // stood before the game acts on that key.
    std::optional<platform::Keystroke> nextKeystroke() override {
        hear();
        return HeadlessHost::nextKeystroke();
    }
    // The blocking wait is recorded in the same way, before the base class takes over, so the
    // moment is kept even if that call leaves by an exception.
    void waitForKeyPress() override {
        hear();
        HeadlessHost::waitForKeyPress();
    }

private:
    void hear() {
        // Before the first offer there is no wait to describe, and back() on an empty vector is
        // undefined. Past this check, at least one mirror must exist too.
        if (!offers.empty()) {
            heard.push_back(
                {offers.back().kind, speech::hearAgainText(*game, HearAgain::Description),
                 speech::hearAgainText(*game, HearAgain::Dice),
                 speech::hearAgainText(*game, HearAgain::Rows),
                 speech::hearAgainText(*game, HearAgain::Totals), waitSaid, mirrors.back()});
        }
    }

    std::size_t toldAtOffer = 0;
    // Stays the same through all polls of one wait, until the next offer replaces it.
    std::string waitSaid;
};

// The host is declared before the game because members are built in that order and the game takes
// the host in its initializer. The constructor body runs after both, when the game can be pointed
// to. A copy would still point to the first object's game.
struct HearingGame {
    HearingGame() { host.game = &game; }
    HearingHost host;
    game::Game game{host};
};

// Plays the scripted game once, on the first call, and lets the tests share the recording. The
// object is deliberately not deleted, so the returned reference stays valid to the end of the
// program. The run is expected to end in HostExit; if it does not, the failure is reported in
// whichever test called first.
const std::vector<Heard>& wholeGame() {
    static HearingGame* played = [] {
        auto* hearing = new HearingGame;
        hearing->host.addScript(
            hosts::headless::readKeyScript(std::string(TEST_DATA_DIR) + "/replay/whole_game.keys")
                .value());
        EXPECT_THROW(game::runGame(hearing->game), hosts::headless::HostExit);
        return hearing;
    }();
    return played->host.heard;
}

// Puts ", " before each part once the text is no longer empty: "1 pidetty" and "2" give "1
// pidetty, 2", and no parts give an empty text. An empty first part would get no separator after
// it.
std::string join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

TEST(HearAgain, AtEveryPollOfAWholeGameAgreesWithTheScreen) {
    const std::vector<Heard>& heard = wholeGame();
    // Keeps the loop below from passing on an empty or cut-off recording.
    ASSERT_GT(heard.size(), 47U);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        const Heard& now = heard[i];
        SCOPED_TRACE("poll " + std::to_string(i) + ": " + now.waitSaid);
        if (!now.waitSaid.empty()) {
            EXPECT_EQ(now.description, now.waitSaid);
        }
        std::vector<std::string> dice;
        for (const platform::MirrorDie& die : now.mirror.dice) {
            dice.push_back(std::to_string(die.value) + (die.held ? " pidetty" : ""));
        }
        // With no dice in the mirror, the fixed sentence is expected. Otherwise the caption leads,
        // as in "Heitto1: 1 pidetty, 2, 2 pidetty, 6, 6."
        EXPECT_EQ(now.dice,
                  dice.empty() ? "Ei noppia." : now.mirror.throwCaption + ": " + join(dice) + ".");
        // The menu's own values: the same rows, the same scores.
        if (now.kind == WaitKind::Category) {
            // The rows are compared as one text in the menu's order, so a row missing, added or
            // out of place fails as well as a wrong score.
            std::vector<std::string> rows;
            for (const platform::MirrorChoice& choice : now.mirror.menu) {
                rows.push_back(choice.name + " " + std::to_string(choice.value));
            }
            EXPECT_EQ(now.rows, "Avoimet rivit: " + join(rows) + ".");
        }
        const auto& sheet = now.mirror.sheet;
        // Must stop the test on failure, since fixed places are read next. The sheet counts from 0
        // and the rows from 1, so place 17 is row 18, the grand total, and place 6 is row 7, the
        // upper subtotal. Both scores are dereferenced, so they must be present at every poll.
        ASSERT_EQ(sheet.size(), static_cast<std::size_t>(ScoreRow::Count));
        const std::string sums = "Yhteensä " + std::to_string(*sheet[17].score) + ". Välisumma " +
                                 std::to_string(*sheet[6].score) + ". ";
        // Compares the start alone; what follows about the bonus is pinned in the tests below.
        EXPECT_TRUE(now.totals.starts_with(sums)) << now.totals;
    }
}

TEST(HearAgain, EachKindOfWaitIsAsPinned) {
    struct Case {
        const char* what;
        std::function<bool(const Heard&)> which; // the first moment that passes
        // Its last two fields, what the wait said and the mirror, are left empty in the cases and
        // are not compared.
        Heard expected;
    };
    // The values can be checked by hand. For 1, 2, 2, 6, 6, Kakkoset is 2 + 2 = 4, Pari takes the
    // higher pair, 12, Kaksi paria is 4 + 12 = 16, and Sattuma is the sum of all five, 17. In the
    // menu case the total is 16 with a subtotal of 0, because Sattuma does not count towards the
    // upper rows.
    const Case cases[] = {
        {"the first throw, worked out by hand",
         [](const Heard&) { return true; },
         {WaitKind::Holds,
          "Heitto1: 1, 2, 2, 6, 6. Näppäimet yhdestä viiteen pitävät nopan. Enter: Heitä.",
          "Heitto1: 1, 2, 2, 6, 6.",
          "Avoimet rivit: Ykköset 1, Kakkoset 4, Kolmoset 0, Neloset 0, Viitoset 0, Kuutoset 12, "
          "Pari 12, Kaksi paria 16, Kolme samaa 0, Neljä samaa 0, Täyskäsi 0, Pieni suora 0, "
          "Iso suora 0, Jatsi 0, Sattuma 17.",
          "Yhteensä 0. Välisumma 0. Bonukseen puuttuu 63.",
          {},
          {}}},
        {"dice 1 and 3 held: the wait's description stands",
         [](const Heard& h) { return h.dice.find("2 pidetty") != std::string::npos; },
         {WaitKind::Holds,
          "Heitto1: 1, 2, 2, 6, 6. Näppäimet yhdestä viiteen pitävät nopan. Enter: Heitä.",
          "Heitto1: 1 pidetty, 2, 2 pidetty, 6, 6.",
          "Avoimet rivit: Ykköset 1, Kakkoset 4, Kolmoset 0, Neloset 0, Viitoset 0, Kuutoset 12, "
          "Pari 12, Kaksi paria 16, Kolme samaa 0, Neljä samaa 0, Täyskäsi 0, Pieni suora 0, "
          "Iso suora 0, Jatsi 0, Sattuma 17.",
          "Yhteensä 0. Välisumma 0. Bonukseen puuttuu 63.",
          {},
          {}}},
        {"the menu with the chance filled",
         [](const Heard& h) { return h.kind == WaitKind::Category && h.mirror.menu.size() == 14; },
         {WaitKind::Category,
          "Heitto3: 3, 3, 4, 4, 6. Valitse rivi. 3: Kolmoset 6. 4: Neloset 8. 6: Kuutoset 6. "
          "7: Pari 8. 8: Kaksi paria 14. Nollaksi: Ykköset, Kakkoset, Viitoset, Kolme samaa, "
          "Neljä samaa, Täyskäsi, Pieni suora, Iso suora, Jatsi.",
          "Heitto3: 3, 3, 4, 4, 6.",
          "Avoimet rivit: Ykköset 0, Kakkoset 0, Kolmoset 6, Neloset 8, Viitoset 0, Kuutoset 6, "
          "Pari 8, Kaksi paria 14, Kolme samaa 0, Neljä samaa 0, Täyskäsi 0, Pieni suora 0, "
          "Iso suora 0, Jatsi 0.",
          "Yhteensä 16. Välisumma 0. Bonukseen puuttuu 63.",
          {},
          {}}},
        {"the name entry",
         [](const Heard& h) { return h.kind == WaitKind::Line; },
         {WaitKind::Line,
          "Kirjattu: Ykköset 0. Yhteensä 33. Välisumma 5. Pääsit top10-listalle. "
          "Onnittelut. Anna nimesi (max 12 merkkiä):",
          "Ei noppia.",
          "Kaikki rivit on täytetty.",
          "Yhteensä 33. Välisumma 5. Bonusta ei saatu.",
          {},
          {}}},
        {"the final list",
         [](const Heard& h) { return h.kind == WaitKind::AnyKey; },
         {WaitKind::AnyKey,
          "Sijasi on 1. Tämän hetkinen top-10 on: 1. Pöllö Ärrä, 33. Muut sijat tyhjät. "
          "Paina jotain näppäintä.",
          "Ei noppia.",
          "Kaikki rivit on täytetty.",
          "Yhteensä 33. Välisumma 5. Bonusta ei saatu.",
          {},
          {}}},
    };
    const std::vector<Heard>& heard = wholeGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each search starts from the beginning of the game, so the order of the cases does not
        // matter.
        const auto found = std::find_if(heard.begin(), heard.end(), c.which);
        // Stops before the end iterator would be dereferenced.
        ASSERT_NE(found, heard.end());
        EXPECT_EQ(found->kind, c.expected.kind);
        EXPECT_EQ(found->description, c.expected.description);
        EXPECT_EQ(found->dice, c.expected.dice);
        EXPECT_EQ(found->rows, c.expected.rows);
        EXPECT_EQ(found->totals, c.expected.totals);
    }
}

TEST(HearAgain, TellsTheBonusAsTheUpperRowsStand) {
    struct Case {
        const char* what;
        std::array<int, 6> upper; // -1 for a row still open
        const char* said;
    };
    // The limit is 63. The second case sums to 3 + 6 + 12 + 24 = 45 and so lacks 18; the third
    // reaches 63 exactly; the fourth ends at 62. The first and last both sum to 0, yet differ in
    // what is said, because one still has open rows.
    const Case cases[] = {
        {"nothing filled", {-1, -1, -1, -1, -1, -1}, "Bonukseen puuttuu 63."},
        {"some filled", {3, 6, -1, 12, -1, 24}, "Bonukseen puuttuu 18."},
        {"reached exactly with a row open", {3, 8, 12, 16, 24, -1}, "Bonus 50."},
        {"all filled, one short", {3, 6, 9, 12, 15, 17}, "Bonusta ei saatu."},
        {"all filled, 0 in every row", {0, 0, 0, 0, 0, 0}, "Bonusta ei saatu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<testing_support::TestGame> test = testing_support::makeTestGame();
        game::GameState& state = test->game.state;
        testing_support::markTotalsUsed(state);
        int sum = 0;
        for (int row = ScoreRow::Ones; row <= ScoreRow::Sixes; ++row) {
            const int score = c.upper[static_cast<std::size_t>(row - 1)];
            // An open row and a row filled with 0 store the same score, so this flag alone tells
            // them apart.
            state.rowUsed[row] = score >= 0 ? 1 : 0;
            state.rowScore[row] = static_cast<std::int16_t>(std::max(score, 0));
            sum += std::max(score, 0);
        }
        // The sums are written directly, so the spoken text is tested apart from the code that
        // adds up the sheet.
        state.rowScore[ScoreRow::UpperTotal] = static_cast<std::int16_t>(sum);
        // 63 itself earns the bonus: the third case gives "Yhteensä 113. Välisumma 63. Bonus 50."
        state.rowScore[ScoreRow::Bonus] = static_cast<std::int16_t>(sum >= 63 ? 50 : 0);
        state.rowScore[ScoreRow::GrandTotal] =
            static_cast<std::int16_t>(sum + (sum >= 63 ? 50 : 0));
        const std::string said = speech::hearAgainText(test->game, HearAgain::Totals);
        EXPECT_EQ(said, "Yhteensä " + std::to_string(sum + (sum >= 63 ? 50 : 0)) + ". Välisumma " +
                            std::to_string(sum) + ". " + c.said);
    }
}

TEST(HearAgain, RowsWithoutDiceShownHaveNoValues) {
    const std::unique_ptr<testing_support::TestGame> test = testing_support::makeTestGame();
    game::GameState& state = test->game.state;
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        // The || binds before the ?:, so both Pair and Chance stay open, and every other row, the
        // totals included, is marked used.
        state.rowUsed[row] = row == ScoreRow::Pair || row == ScoreRow::Chance ? 0 : 1;
    }
    // Five sixes are in the state but have not been shown. Were the state's dice enough, the rows
    // would carry scores and the dice would be named.
    state.dice.items = {6, 6, 6, 6, 6};
    EXPECT_EQ(speech::hearAgainText(test->game, HearAgain::Rows), "Avoimet rivit: Pari, Sattuma.");
    EXPECT_EQ(speech::hearAgainText(test->game, HearAgain::Dice), "Ei noppia.");
    // Nothing said yet, nothing to hear again.
    EXPECT_EQ(speech::hearAgainText(test->game, HearAgain::Description), "");
}

TEST(HearAgain, AsksForF2F3F4AndF8OnlyAndF9WithTheCoach) {
    using platform::keys::ScanKey;
    // Runs the whole key table with and without the coach; F9 is the one key whose answer changes.
    for (const bool coached : {false, true}) {
        SCOPED_TRACE(coached);
        const auto ask = [coached](ScanKey key) {
            return speech::hearAgainOf(platform::scanKeystroke(platform::keys::scanCodeOf(key)),
                                       coached);
        };
        EXPECT_EQ(ask(ScanKey::F2), HearAgain::Description);
        EXPECT_EQ(ask(ScanKey::F3), HearAgain::Dice);
        EXPECT_EQ(ask(ScanKey::F4), HearAgain::Rows);
        EXPECT_EQ(ask(ScanKey::F8), HearAgain::Totals);
        // The explicit optional gives both branches a common type; a bare HearAgain and nullopt
        // have none.
        EXPECT_EQ(ask(ScanKey::F9), coached ? std::optional(HearAgain::Advice) : std::nullopt);
        for (const ScanKey other : {ScanKey::F1, ScanKey::F5, ScanKey::F6, ScanKey::F7,
                                    ScanKey::F10, ScanKey::F11, ScanKey::F12, ScanKey::Home}) {
            EXPECT_EQ(ask(other), std::nullopt);
        }
    }
    // The characters of those scan codes ('<', '=', '>', 'B') are keys of their own.
    for (const char letter : {'<', '=', '>', 'B', '2'}) {
        EXPECT_EQ(
            speech::hearAgainOf(platform::characterKeystroke(static_cast<std::uint8_t>(letter))),
            std::nullopt);
    }
}

// F9 says the advice told last as one line, the whole of it where the wait
// said less; before any, or once the coach cleared it, that there is none.
TEST(HearAgain, TheAdviceToldLastAsOneLine) {
    hosts::headless::HeadlessHost host;
    game::Game game(host);
    EXPECT_EQ(speech::hearAgainText(game, HearAgain::Advice), "Ei oppaan neuvoa.");
    // Covers both changes to the text: each line break becomes a space, and the sign in "(-8,9)"
    // becomes the word "miinus", while the spaced dashes between the terms stay as they are.
    game.lastAdvice = "Peli päättyi: 200 pistettä.\nLoppusumma 200 = alku 210,0 - tuuri 4,1 - "
                      "menetys 5,9.\nVuoro 3, heitto 1: kirjasit Pari; paras: kirjaa Sattuma "
                      "(-8,9).";
    EXPECT_EQ(speech::hearAgainText(game, HearAgain::Advice),
              "Peli päättyi: 200 pistettä. Loppusumma 200 = alku 210,0 - tuuri 4,1 - menetys "
              "5,9. Vuoro 3, heitto 1: kirjasit Pari; paras: kirjaa Sattuma (miinus 8,9).");
}

} // namespace
