// Whole games with the coach on, through the game's own start-up, turns and
// end: a player who presses the keys of every advice plays as the optimal
// player does; the review adds up and names the costliest decisions; and
// the coach changes nothing of what the game shows, says or offers.
#include "coach/answer_bytes.h"
#include "coach/coach.h"
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "state/adviser_bytes.h"
#include "strategy/account.h"
#include "tests/support/test_game.h"
#include "tools/optimal_player/policy_host.h"
#include "value_table.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

using game::ScoreRow;
using hosts::headless::HeadlessHost;
using strategy_test::builtTable;

bool isToggleAdvice(std::string_view text) {
    const std::size_t last = text.rfind('\n');
    return text.substr(last == std::string_view::npos ? 0 : last + 1)
        .starts_with("Valitsemasi pito");
}

// Presses the keys of each advice as soon as it is told; with `stray` set,
// every wait whose number (counted from 0) it holds gets instead only the
// key that ends the wait: nothing held, or the first open category. A wait
// in `flip` gets the advice's holds with the die at that position's hold
// turned over. With `endUnadvisedWaits`, a wait that no advice came for
// (the coach off) gets the key that ends it.
class FollowingHost : public HeadlessHost {
public:
    std::vector<int> stray;
    std::map<int, int> flip;
    bool endUnadvisedWaits = false;
    int waits = 0;
    // What was told as each wait began, and the review: the advice without
    // what the toggles told.
    std::vector<hosts::headless::ToldAdvice> waitAdvice;

    void advise(const platform::Advice& told) override {
        HeadlessHost::advise(told);
        // The advice again at a toggle (which the keys typed make) is no
        // new wait's: its last line tells of the holds chosen.
        if (isToggleAdvice(told.text)) {
            return;
        }
        waitAdvice.push_back(advice.back());
        if (told.keys.empty()) {
            return;
        }
        advised_ = true;
        const int wait = waits++;
        straying_ = std::find(stray.begin(), stray.end(), wait) != stray.end();
        if (straying_) {
            return;
        }
        std::vector<platform::Keystroke> keys(told.keys.begin(), told.keys.end());
        if (const auto flipped = flip.find(wait); flipped != flip.end()) {
            const platform::Keystroke die =
                platform::characterKeystroke(static_cast<std::uint8_t>('0' + flipped->second));
            const auto pressed = std::find(keys.begin(), keys.end(), die);
            if (pressed != keys.end()) {
                keys.erase(pressed);
            } else {
                keys.insert(keys.end() - 1, die);
            }
        }
        typedAhead.insert(typedAhead.end(), keys.begin(), keys.end());
    }
    void offerInput(const platform::InputOffer& offer) override {
        HeadlessHost::offerInput(offer);
        const bool choice =
            offer.kind == platform::WaitKind::Holds || offer.kind == platform::WaitKind::Category;
        if (choice && (straying_ || (endUnadvisedWaits && !advised_))) {
            // The hold choice's last key is Enter; the menu's first line is
            // its first open category.
            typedAhead.push_back(offer.kind == platform::WaitKind::Holds ? offer.keys.back().key
                                                                         : offer.keys.front().key);
        }
        straying_ = false;
        advised_ = false;
    }

private:
    bool straying_ = false;
    bool advised_ = false;
};

struct CoachedGame {
    FollowingHost host;
    game::Game game{host};
    coach::Coach coach{builtTable()};
    int exitStatus = -1;
};

// The whole game, the top-ten phase included: a name if it asks for one,
// then the last key.
std::unique_ptr<CoachedGame> playCoached(float clockSeconds, std::vector<int> stray = {},
                                         std::map<int, int> flip = {}) {
    auto played = std::make_unique<CoachedGame>();
    played->host.clockSeconds = clockSeconds;
    played->host.stray = std::move(stray);
    played->host.flip = std::move(flip);
    played->host.addScript("O<Enter>x");
    played->game.adviser = &played->coach;
    try {
        game::runGame(played->game);
    } catch (const hosts::headless::HostExit& exit) {
        played->exitStatus = exit.status;
    }
    return played;
}

TEST(CoachedGame, FollowingEveryAdvicePlaysAsTheOptimalPlayer) {
    for (const std::uint64_t seed : {0U, 17U, 4711U}) {
        SCOPED_TRACE(testing::Message() << "game " << seed);
        const auto played = playCoached(player::clockOfGame(seed));
        ASSERT_EQ(played->exitStatus, 0);
        player::OptimalPolicy optimal(builtTable());
        const player::PlayedGame best = player::playGame(optimal, player::clockOfGame(seed));
        EXPECT_EQ(played->game.state.rowScore[ScoreRow::GrandTotal], best.score);
        EXPECT_EQ(played->coach.turns().size(), 15U);

        // Two hold choices and a menu a turn, each advised, then the review.
        const std::vector<hosts::headless::ToldAdvice>& advice = played->host.waitAdvice;
        ASSERT_EQ(advice.size(), 46U);
        // After each toggle, the holds chosen are the best exactly when
        // only the throw's key is left to press.
        int toggles = 0;
        for (const hosts::headless::ToldAdvice& told : played->host.advice) {
            if (!isToggleAdvice(told.text)) {
                continue;
            }
            ++toggles;
            const bool chosenBest = told.text.ends_with("\nValitsemasi pito on paras.");
            EXPECT_EQ(chosenBest, told.keys.size() == 1) << told.text;
        }
        EXPECT_GT(toggles, 0);
        const std::string& review = advice.back().text;
        EXPECT_TRUE(advice.back().keys.empty());
        EXPECT_NE(review.find("menetys 0,0."), std::string::npos) << review;
        EXPECT_NE(review.find("Jokainen valintasi oli paras: ei menetystä."), std::string::npos)
            << review;
        // A voice hears the short form: what the last choice cost, the
        // score, the sum's parts, the rating and the key that says the rest.
        const std::string score = std::to_string(best.score);
        const std::string& said = advice.back().spoken;
        EXPECT_TRUE(said.starts_with("Edellinen valintasi oli paras. Peli päättyi: " + score +
                                     " pistettä. Alku 248,4, tuuri "))
            << said;
        EXPECT_NE(said.find(", menetys 0,0. Arvosana: Mestari. F9 toistaa koko arvion."),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("Jokainen"), std::string::npos) << said;
        const strategy::GameAccount account =
            strategy::accountGame(builtTable(), played->coach.turns());
        EXPECT_LT(account.loss, 1e-9);
        EXPECT_EQ(account.score, best.score);
    }
}

// The page's coach runs in a module of its own: every call goes to it as
// bytes, with its own copy of the state. It tells what the coach in the
// game tells, wait by wait, with choices that follow the advice and some
// that stray from it.
TEST(CoachedGame, OverBytesTheCoachTellsWhatItTellsBesideTheGame) {
    for (const std::uint64_t seed : {3U, 29U}) {
        SCOPED_TRACE(testing::Message() << "game " << seed);
        const std::vector<int> stray{4, 11, 30};
        const std::map<int, int> flip{{7, 2}, {19, 5}};
        const auto beside = playCoached(player::clockOfGame(seed), stray, flip);

        FollowingHost host;
        host.clockSeconds = player::clockOfGame(seed);
        host.stray = stray;
        host.flip = flip;
        host.addScript("O<Enter>x");
        coach::Coach far(builtTable());
        game::GameState farState;
        game::AdviserOverBytes near([&](std::span<const std::uint8_t> request) {
            return coach::answerRequest(far, farState, request);
        });
        game::Game played(host);
        played.adviser = &near;
        EXPECT_THROW(game::runGame(played), hosts::headless::HostExit);

        EXPECT_EQ(near.unreadAnswers(), 0);
        EXPECT_EQ(played.state.rowScore[ScoreRow::GrandTotal],
                  beside->game.state.rowScore[ScoreRow::GrandTotal]);
        ASSERT_EQ(host.advice.size(), beside->host.advice.size());
        for (std::size_t a = 0; a < host.advice.size(); ++a) {
            SCOPED_TRACE(a);
            EXPECT_EQ(host.advice[a].text, beside->host.advice[a].text);
            EXPECT_EQ(host.advice[a].keys, beside->host.advice[a].keys);
            EXPECT_EQ(host.advice[a].spoken, beside->host.advice[a].spoken);
        }
        EXPECT_NE(host.advice.back().spoken.find("Arvosana: "), std::string::npos)
            << host.advice.back().spoken;
        EXPECT_NE(host.advice.back().text.find("Loppusumma"), std::string::npos)
            << "a whole game's review";
    }
}

TEST(CoachedGame, OverBytesTheModeAskingAndTurningOffReachTheCoach) {
    coach::Coach far(builtTable());
    coach::Coach beside(builtTable(), coach::Mode::Ask);
    game::GameState farState;
    game::AdviserOverBytes near([&](std::span<const std::uint8_t> request) {
        return coach::answerRequest(far, farState, request);
    });
    game::GameState state;
    for (int die = 1; die <= game::DiceCount; ++die) {
        state.dice[die] = static_cast<std::int16_t>(die);
    }
    near.setMode(state, static_cast<std::uint8_t>(coach::Mode::Ask));
    EXPECT_EQ(far.mode(), coach::Mode::Ask);
    EXPECT_EQ(near.adviseWait(state, {1, 1}), std::nullopt) << "asked for, not told";
    EXPECT_EQ(beside.adviseWait(state, {1, 1}), std::nullopt);
    const std::optional<game::CoachAdvice> asked = near.asked(state);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->text, beside.asked().value().text);
    EXPECT_EQ(asked->keys, beside.asked().value().keys);
    near.switchedOff(state);
    const std::optional<game::CoachAdvice> review = near.reviewGame(state);
    ASSERT_TRUE(review.has_value());
    EXPECT_NE(review->text.find("opas oli välillä pois päältä."), std::string::npos)
        << review->text;
    EXPECT_EQ(near.unreadAnswers(), 0);
    // Bytes that are no call, and a mode that is none, are answered with
    // none, and the mode stays.
    EXPECT_TRUE(coach::answerRequest(far, farState, {}).empty());
    near.setMode(state, 3);
    EXPECT_EQ(near.unreadAnswers(), 1);
    EXPECT_EQ(far.mode(), coach::Mode::Ask);
}

TEST(CoachedGame, ACoachTurnedOnLateAdvisesButGivesNoReview) {
    FollowingHost host;
    host.clockSeconds = player::clockOfGame(5);
    host.addScript("O<Enter>x");
    game::Game late(host);
    coach::Coach coach(builtTable());
    game::startGame(late);
    for (std::int16_t turn = 1; turn <= game::TurnCount; ++turn) {
        if (turn == 4) {
            late.adviser = &coach;
        }
        if (turn == 1) {
            // Nothing of the first turn: the keys of a player without a coach.
            host.typedAhead.insert(host.typedAhead.end(), {platform::characterKeystroke(13),
                                                           platform::characterKeystroke(13),
                                                           platform::characterKeystroke('t')});
        } else if (turn < 4) {
            host.typedAhead.insert(host.typedAhead.end(),
                                   {platform::characterKeystroke(13),
                                    platform::characterKeystroke(13),
                                    platform::characterKeystroke(turn == 2 ? 'r' : 'e')});
        }
        game::playGameTurn(late, turn);
    }
    EXPECT_THROW(game::finishGame(late), hosts::headless::HostExit);
    // Twelve turns advised, each wait with its keys; then, in place of the
    // review, what the last choice cost, why there is no review, so that the
    // last wait's advice is gone, and why the game does not enter the top
    // ten.
    ASSERT_EQ(host.waitAdvice.size(), 37U);
    for (std::size_t wait = 0; wait < 36; ++wait) {
        EXPECT_FALSE(host.waitAdvice[wait].keys.empty()) << host.waitAdvice[wait].text;
    }
    const hosts::headless::ToldAdvice& end = host.waitAdvice.back();
    EXPECT_TRUE(end.keys.empty());
    EXPECT_TRUE(end.text.starts_with("Edellinen valintasi oli paras.\nPeli päättyi: ")) << end.text;
    EXPECT_TRUE(end.text.ends_with(
        "Koko pelin arviota ei voi antaa: opas tuli mukaan kesken pelin.\n"
        "Opastettu peli ei pääse top10-listalle: se on kirjattu pelien arkistoon."))
        << end.text;
    EXPECT_EQ(end.text.find("Loppusumma"), std::string::npos) << end.text;
}

TEST(CoachedGame, OneCoachReviewsGameAfterGame) {
    coach::Coach coach(builtTable());
    std::vector<std::string> reviews;
    for (const std::uint64_t seed : {8U, 9U}) {
        FollowingHost host;
        host.clockSeconds = player::clockOfGame(seed);
        host.addScript("O<Enter>x");
        game::Game played(host);
        played.adviser = &coach;
        EXPECT_THROW(game::runGame(played), hosts::headless::HostExit);
        ASSERT_EQ(host.waitAdvice.size(), 46U);
        reviews.push_back(host.waitAdvice.back().text);
        EXPECT_NE(reviews.back().find("Peli päättyi: " +
                                      std::to_string(played.state.rowScore[ScoreRow::GrandTotal])),
                  std::string::npos)
            << reviews.back();
        EXPECT_EQ(coach.turns().size(), 15U);
    }
    EXPECT_NE(reviews[0], reviews[1]);
}

// A coach whose compact table's bytes change under it as the game ends, as
// a mapped file written over in place would.
class ChangedBeforeTheReview : public game::Adviser {
public:
    ChangedBeforeTheReview(coach::Coach& coach, std::vector<std::uint8_t>& bytes)
        : coach_(coach), bytes_(bytes) {}
    std::optional<game::CoachAdvice> adviseWait(const game::GameState& state,
                                                game::ChoiceAt at) override {
        return coach_.adviseWait(state, at);
    }
    void choiceMade(const game::GameState& state, const game::Choice& choice) override {
        coach_.choiceMade(state, choice);
    }
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& state) override {
        // A byte of the last block: the start's, read again for the review.
        bytes_.back() ^= 1;
        review = coach_.reviewGame(state);
        return review;
    }
    std::optional<game::CoachAdvice> review;

private:
    coach::Coach& coach_;
    std::vector<std::uint8_t>& bytes_;
};

// A table that refuses a block the review reads again gives no review and
// clears the last advice: no review is made of values it does not hold.
TEST(CoachedGame, ATableRefusedAtTheReviewGivesNoReviewAndClearsTheAdvice) {
    std::vector<std::uint8_t> bytes = builtTable().compactBytes();
    std::string error;
    // One block kept: every block is decoded again as it is read.
    const std::optional<strategy::ValueTable> table =
        strategy::ValueTable::inPlace(bytes, nullptr, &error, 1);
    ASSERT_TRUE(table) << error;
    coach::Coach coach(*table);
    ChangedBeforeTheReview changing(coach, bytes);
    FollowingHost host;
    host.clockSeconds = player::clockOfGame(8);
    host.addScript("O<Enter>x");
    const auto played = std::make_unique<game::Game>(host);
    played->adviser = &changing;
    EXPECT_THROW(game::runGame(*played), hosts::headless::HostExit);
    EXPECT_EQ(coach.turns().size(), 15U);
    ASSERT_TRUE(changing.review);
    EXPECT_EQ(changing.review->text, "");
    EXPECT_NE(table->refusal().find("the hash of block 255 does not match"), std::string::npos)
        << table->refusal();
    ASSERT_FALSE(host.advice.empty());
    EXPECT_EQ(host.advice.back().text, "");
}

// The numbers of the review's sum, in tenths.
struct ReviewSum {
    long long score;
    long long start;
    long long luck;
    long long loss;
};

long long tenths(const std::string& number) {
    const std::size_t comma = number.find(',');
    const long long whole = std::stoll(number.substr(0, comma));
    const long long tenth = std::stoll(number.substr(comma + 1));
    return whole * 10 + (number.front() == '-' ? -tenth : tenth);
}

ReviewSum reviewSum(const std::string& review) {
    const std::regex sum(
        "Loppusumma ([0-9]+) = alku ([0-9]+,[0-9]) ([-+]) tuuri ([0-9]+,[0-9]) - menetys "
        "([0-9]+,[0-9])\\.");
    std::smatch match;
    if (!std::regex_search(review, match, sum)) {
        ADD_FAILURE() << "no sum in the review:\n" << review;
        return {};
    }
    // The luck's sign once, as the sum's own.
    const long long luck = tenths(match[4].str());
    return {std::stoll(match[1].str()) * 10, tenths(match[2].str()),
            match[3].str() == "-" ? -luck : luck, tenths(match[5].str())};
}

TEST(CoachedGame, ReviewAddsUpAndNamesTheCostliestDecisions) {
    // Strays at the first throw of turns 1 and 2, the second of turn 5, the
    // menus of turns 3 and 9 (waits are counted three a turn from 0).
    const auto played = playCoached(player::clockOfGame(31), {0, 3, 8, 13, 26});
    ASSERT_EQ(played->exitStatus, 0);
    const int score = played->game.state.rowScore[ScoreRow::GrandTotal];
    const std::string& review = played->host.advice.back().text;
    SCOPED_TRACE(review);

    EXPECT_NE(review.find("Peli päättyi: " + std::to_string(score) + " pistettä.\n"),
              std::string::npos);
    const ReviewSum sum = reviewSum(review);
    EXPECT_EQ(sum.score, score * 10);
    EXPECT_EQ(sum.start, 2484);
    EXPECT_EQ(sum.score, sum.start + sum.luck - sum.loss);

    // The account's own figures, to the tenth the review shows them.
    const strategy::GameAccount account =
        strategy::accountGame(builtTable(), played->coach.turns());
    EXPECT_EQ(account.score, score);
    EXPECT_EQ(sum.loss, std::llround(account.loss * 10));
    EXPECT_LE(std::abs(static_cast<double>(sum.luck) - account.luck * 10), 1.0);
    EXPECT_GT(account.loss, 1);

    // The three largest losses of the account, costliest first, are the
    // three decisions listed, each with its turn and throw.
    std::vector<strategy::AccountEntry> choices;
    for (const strategy::AccountEntry& entry : account.entries) {
        if (entry.kind != strategy::AccountEntry::Kind::Throw && entry.amount > 1e-9) {
            choices.push_back(entry);
        }
    }
    ASSERT_GE(choices.size(), 3U);
    std::stable_sort(choices.begin(), choices.end(),
                     [](const auto& a, const auto& b) { return a.amount > b.amount; });
    const std::size_t listed = review.find("Kalleimmat päätökset:\n");
    ASSERT_NE(listed, std::string::npos);
    std::vector<std::string> lines;
    std::size_t at = listed + std::string("Kalleimmat päätökset:\n").size();
    // The decisions, up to the line on the top ten that ends the review.
    while (at < review.size() && review.compare(at, 6, "Vuoro ") == 0) {
        const std::size_t end = std::min(review.find('\n', at), review.size());
        lines.push_back(review.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        const strategy::AccountEntry& entry = choices[i];
        const std::string head = "Vuoro " + std::to_string(entry.turn) + ", heitto " +
                                 std::to_string(entry.throwNumber) + ": ";
        EXPECT_EQ(lines[i].rfind(head, 0), 0U) << lines[i];
        const std::string what =
            entry.kind == strategy::AccountEntry::Kind::Holds ? "pidit " : "kirjasit ";
        const bool threwAll = lines[i].find("heitit kaikki uudelleen") != std::string::npos;
        EXPECT_TRUE(lines[i].find(what) != std::string::npos || threwAll) << lines[i];
        EXPECT_NE(lines[i].find("; paras: "), std::string::npos) << lines[i];
        EXPECT_TRUE(lines[i].ends_with(" (" + coach::pointsText(-entry.amount) + ").")) << lines[i];
        // Within the screen's 80 columns: one column a character, not a byte.
        const auto columns = std::count_if(lines[i].begin(), lines[i].end(),
                                           [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LE(columns, 80) << lines[i];
    }
}

TEST(CoachedGame, AChoiceWithinRoundingOfTheBestWasTheBest) {
    // In game 4 under the best play, the second throw of turn 9 shows
    // 2, 5, 5, 6, 6 with the 5, 5, 6, 6 best held; holding the 2 as well
    // is worth the same but for the last bits of the sums (wait 25).
    const auto played = playCoached(player::clockOfGame(4), {}, {{25, 1}});
    ASSERT_EQ(played->exitStatus, 0);
    const std::vector<coach::Decision>& decisions = played->coach.decisions();
    ASSERT_GT(decisions.size(), 25U);
    const coach::Decision& held = decisions[25];
    ASSERT_EQ(held.done, "pidit kaikki");
    ASSERT_GT(held.cost, 0) << "the choice must cost a little, or this shows nothing";
    ASSERT_LT(held.cost, coach::NoCost);

    const std::vector<hosts::headless::ToldAdvice>& advice = played->host.waitAdvice;
    ASSERT_EQ(advice.size(), 46U);
    EXPECT_TRUE(advice[26].text.starts_with("Edellinen valintasi oli paras.\n")) << advice[26].text;
    const std::string& review = advice.back().text;
    EXPECT_NE(review.find("- menetys 0,0.\nJokainen valintasi oli paras: ei menetystä."),
              std::string::npos)
        << review;
}

// The coach as a host may switch it: the game asks nothing of a coach that
// is off, so these calls are the ones it misses, and no advice is told. Waits are counted from 0
// over every game it serves.
class SwitchedCoach : public game::Adviser {
public:
    explicit SwitchedCoach(coach::Coach& coach) : coach_(coach) {}

    // Off during wait `from` (after its advice), on again during wait `to`
    // (before its choice), as the page's switch does it.
    void switchedOffBetween(int from, int to) {
        for (int wait = from; wait < to; ++wait) {
            missedChoices.insert(wait);
            missedAdvice.insert(wait + 1);
        }
    }
    std::set<int> missedAdvice;
    std::set<int> missedChoices;
    // Waits during which the coach is switched off and on again, seeing
    // both the advice and the choice.
    std::set<int> flickeredAt;
    // What the coach told at each wait it saw.
    std::map<int, std::string> told;

    std::optional<game::CoachAdvice> adviseWait(const game::GameState& state,
                                                game::ChoiceAt at) override {
        std::optional<game::CoachAdvice> advice;
        if (!missedAdvice.contains(++wait_)) {
            advice = coach_.adviseWait(state, at);
            told[wait_] = advice.value().text;
        }
        if (flickeredAt.contains(wait_)) {
            coach_.switchedOff();
        }
        return advice;
    }
    void choiceMade(const game::GameState& state, const game::Choice& choice) override {
        if (!missedChoices.contains(wait_)) {
            coach_.choiceMade(state, choice);
        }
    }
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& state) override {
        return coach_.reviewGame(state);
    }

private:
    coach::Coach& coach_;
    int wait_ = -1;
};

TEST(CoachedGame, AReviewOnlyOfAGameWhoseEveryChoiceTheCoachSaw) {
    struct Case {
        const char* name;
        std::function<void(SwitchedCoach&)> switching;
        // Whether each game gets a review.
        std::vector<bool> reviewed;
        // A wait whose advice must not speak of the choice before it, made
        // while the coach was off; -1 for none.
        int freshWait;
        // Why the game without a review has none, as the coach says it.
        const char* why = "";
    };
    const Case cases[] = {
        {"on throughout", [](SwitchedCoach&) {}, {true, true}, -1},
        {"removed and restored before the next wait",
         [](SwitchedCoach& s) { s.missedChoices.insert(20); },
         {false},
         21,
         "opas ei nähnyt jokaista valintaa."},
        {"switched off and on within a wait",
         [](SwitchedCoach& s) { s.flickeredAt.insert(20); },
         {false},
         -1,
         "opas oli välillä pois päältä."},
        {"off and on again",
         [](SwitchedCoach& s) { s.switchedOffBetween(10, 16); },
         {false},
         17,
         "opas ei nähnyt jokaista valintaa."},
        // Turned on in the fourth turn of one game: the next is whole.
        {"joined late, then a whole game",
         [](SwitchedCoach& s) { s.switchedOffBetween(-1, 9); },
         {false, true},
         10,
         "opas tuli mukaan kesken pelin."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coach::Coach coach(builtTable());
        SwitchedCoach switched(coach);
        c.switching(switched);
        for (std::size_t g = 0; g < c.reviewed.size(); ++g) {
            SCOPED_TRACE(testing::Message() << "game " << g);
            FollowingHost host;
            host.endUnadvisedWaits = true;
            host.clockSeconds = player::clockOfGame(40 + g);
            host.addScript("O<Enter>x");
            game::Game played(host);
            played.adviser = &switched;
            EXPECT_THROW(game::runGame(played), hosts::headless::HostExit);
            ASSERT_FALSE(host.advice.empty());
            const std::string& last = host.advice.back().text;
            if (!c.reviewed[g]) {
                // Never the last wait's advice: the end, why no review, and
                // why the game stays out of the top ten.
                const std::string end =
                    "Peli päättyi: " + std::to_string(played.state.rowScore[ScoreRow::GrandTotal]) +
                    " pistettä.\nKoko pelin arviota ei voi antaa: " + c.why +
                    "\nOpastettu peli ei pääse top10-listalle: se on kirjattu pelien arkistoon.";
                EXPECT_TRUE(last.ends_with(end)) << last;
                EXPECT_EQ(last.find("Loppusumma"), std::string::npos) << last;
                EXPECT_TRUE(host.advice.back().keys.empty());
                continue;
            }
            EXPECT_TRUE(host.advice.back().keys.empty());
            const ReviewSum sum = reviewSum(last);
            EXPECT_EQ(sum.score, 10 * played.state.rowScore[ScoreRow::GrandTotal]) << last;
            EXPECT_EQ(sum.score, sum.start + sum.luck - sum.loss) << last;
        }
        if (c.freshWait >= 0) {
            ASSERT_TRUE(switched.told.contains(c.freshWait));
            const std::string& fresh = switched.told[c.freshWait];
            EXPECT_FALSE(fresh.starts_with("Edellinen valintasi")) << fresh;
        }
    }
}

// Runs the same keys with and without the coach.
struct ScriptedGame {
    HeadlessHost host;
    game::Game game{host};
};

// A list of ten entries that no game beats: a game, coached or not, that
// does not enter the top ten sees the phase the same way.
void putFullList(ScriptedGame& run) {
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    game::HighScoreTable table;
    for (game::HighScoreEntry& entry : table.items) {
        entry.name.fill('A');
        entry.score = 375;
    }
    const highscores::HighScoreImage image = highscores::imageOfTable(alphabet, table);
    run.host.fileSystem.files[std::string(highscores::HighScoreFileName)].bytes.assign(
        image.begin(), image.end());
}

void playScripted(ScriptedGame& run, std::string_view script) {
    run.host.clockSeconds = player::clockOfGame(99);
    putFullList(run);
    run.host.addScript(script);
    try {
        game::runGame(run.game);
    } catch (const hosts::headless::HostExit&) {
    }
}

TEST(CoachedGame, ChangesNothingTheGameShowsSaysOrOffers) {
    // Holds of every kind and a category for each turn, then the top-ten
    // phase, which neither game enters: a coached game never does.
    std::string script;
    const std::string menuKeys = "1234567890qwert";
    for (int turn = 0; turn < game::TurnCount; ++turn) {
        script += std::to_string(turn % 5 + 1) + "<Enter>" + "15<Enter>";
        script += menuKeys[static_cast<std::size_t>(turn)];
    }
    script += "x";

    ScriptedGame plain;
    playScripted(plain, script);
    ScriptedGame coached;
    coach::Coach coach(builtTable());
    coached.game.adviser = &coach;
    playScripted(coached, script);

    EXPECT_TRUE(plain.host.advice.empty());
    // Two advices a turn and its menu's, one at each of the turn's three
    // toggles, then the review.
    EXPECT_EQ(coached.host.advice.size(), 91U);
    EXPECT_EQ(coached.host.exitStatus, plain.host.exitStatus);
    EXPECT_EQ(coached.host.presentCount, plain.host.presentCount);
    ASSERT_TRUE(plain.host.lastPresented.has_value());
    EXPECT_TRUE(coached.host.lastPresented == plain.host.lastPresented);
    EXPECT_EQ(coached.host.descriptions, plain.host.descriptions);
    ASSERT_EQ(coached.host.offers.size(), plain.host.offers.size());
    for (std::size_t i = 0; i < plain.host.offers.size(); ++i) {
        EXPECT_EQ(coached.host.offers[i].kind, plain.host.offers[i].kind);
        EXPECT_EQ(coached.host.offers[i].keys.size(), plain.host.offers[i].keys.size());
    }
    ASSERT_EQ(coached.host.fileSystem.files.size(), 1U);
    EXPECT_EQ(coached.host.fileSystem.files.begin()->second.bytes,
              plain.host.fileSystem.files.begin()->second.bytes);
    EXPECT_EQ(coached.game.state.rowScore, plain.game.state.rowScore);
}

// A coach in one mode beside one in Always mode, over the same game: what
// each told at every wait, counted from 0, and what the one in the mode
// answered when asked at the waits of `askAt` and after every choice.
class BesideAlways : public game::Adviser {
public:
    explicit BesideAlways(coach::Mode mode) : tested_(builtTable(), mode) {}

    std::set<int> askAt;
    std::vector<std::optional<std::string>> told;
    std::vector<std::string> always;
    std::map<int, game::CoachAdvice> answered;
    int answeredAfterAChoice = 0;
    std::string review;
    std::string alwaysReview;
    const std::vector<coach::Decision>& decisions() const { return always_.decisions(); }
    const std::vector<coach::Decision>& testedDecisions() const { return tested_.decisions(); }
    // What the coach in the mode told at each toggle, with the wait it
    // came at.
    std::vector<std::pair<int, std::optional<game::CoachAdvice>>> toggled;

    std::optional<game::CoachAdvice> adviseWait(const game::GameState& state,
                                                game::ChoiceAt at) override {
        always.push_back(always_.adviseWait(state, at).value().text);
        std::optional<game::CoachAdvice> advice = tested_.adviseWait(state, at);
        told.push_back(advice ? std::optional(advice->text) : std::nullopt);
        const int wait = static_cast<int>(told.size()) - 1;
        if (askAt.contains(wait)) {
            answered[wait] = tested_.asked().value();
        }
        return advice;
    }
    // Only the coach in the mode hears of the toggles: the one in Always
    // mode shows what the account is without them.
    std::optional<game::CoachAdvice> adviseUpdate(const game::GameState& state,
                                                  game::ChoiceAt at) override {
        std::optional<game::CoachAdvice> advice = tested_.adviseUpdate(state, at);
        toggled.emplace_back(static_cast<int>(told.size()) - 1, advice);
        return advice;
    }
    void choiceMade(const game::GameState& state, const game::Choice& choice) override {
        always_.choiceMade(state, choice);
        tested_.choiceMade(state, choice);
        answeredAfterAChoice += tested_.asked().has_value() ? 1 : 0;
    }
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& state) override {
        alwaysReview = always_.reviewGame(state).value().text;
        std::optional<game::CoachAdvice> reviewed = tested_.reviewGame(state);
        review = reviewed.value().text;
        return reviewed;
    }

private:
    coach::Coach tested_;
    coach::Coach always_{builtTable()};
};

// Holds of every kind and a category for each turn: choices that cost
// nothing, less than a point and more.
std::string everyKindOfChoice() {
    std::string script;
    const std::string menuKeys = "1234567890qwert";
    for (int turn = 0; turn < game::TurnCount; ++turn) {
        script += std::to_string(turn % 5 + 1) + "<Enter>" + "15<Enter>";
        script += menuKeys[static_cast<std::size_t>(turn)];
    }
    return script + "x";
}

TEST(CoachModes, AskedTheCoachTellsOnlyThatWaitsAdvice) {
    ScriptedGame run;
    BesideAlways beside(coach::Mode::Ask);
    beside.askAt = {0, 1, 7, 44};
    run.game.adviser = &beside;
    playScripted(run, everyKindOfChoice());
    ASSERT_EQ(beside.told.size(), 45U);
    for (int wait = 0; wait < 45; ++wait) {
        SCOPED_TRACE(wait);
        // Nothing of its own; the advice asked for at the wait before is
        // cleared.
        if (beside.askAt.contains(wait - 1)) {
            EXPECT_EQ(beside.told[static_cast<std::size_t>(wait)], "");
        } else {
            EXPECT_EQ(beside.told[static_cast<std::size_t>(wait)], std::nullopt);
        }
    }
    for (const auto& [wait, advice] : beside.answered) {
        SCOPED_TRACE(wait);
        EXPECT_EQ(advice.text, beside.always[static_cast<std::size_t>(wait)]);
        EXPECT_FALSE(advice.keys.empty());
    }
    EXPECT_EQ(beside.answered.size(), 4U);
    // Once the choice is made there is nothing to ask for.
    EXPECT_EQ(beside.answeredAfterAChoice, 0);
    EXPECT_EQ(beside.review, beside.alwaysReview);
    // A coached game all the same.
    EXPECT_NE(beside.review.find("Opastettu peli ei pääse top10-listalle"), std::string::npos);
}

TEST(CoachModes, ATutorSpeaksOnlyAfterAChoiceCostingMoreThanAPoint) {
    ScriptedGame run;
    BesideAlways beside(coach::Mode::Tutor);
    run.game.adviser = &beside;
    playScripted(run, everyKindOfChoice());
    ASSERT_EQ(beside.told.size(), 45U);
    ASSERT_EQ(beside.decisions().size(), 45U);
    int spoke = 0;
    int letPass = 0;
    for (std::size_t wait = 0; wait < 45; ++wait) {
        SCOPED_TRACE(wait);
        const std::optional<std::string>& told = beside.told[wait];
        const double cost = wait > 0 ? beside.decisions()[wait - 1].cost : 0;
        if (cost > 1) {
            ++spoke;
            // What it cost and what was best, as the coach in Always mode
            // begins this wait's advice; nothing of this wait's choice.
            ASSERT_TRUE(told.has_value());
            EXPECT_TRUE(told->starts_with("Edellinen valintasi maksoi ")) << *told;
            EXPECT_NE(told->find("(paras: "), std::string::npos) << *told;
            EXPECT_TRUE(beside.always[wait].starts_with(*told + "\n")) << beside.always[wait];
            EXPECT_EQ(told->find("odotettu"), std::string::npos) << *told;
        } else {
            letPass += cost >= coach::NoCost ? 1 : 0;
            // Silent; what it said at the wait before is cleared.
            const bool saidBefore =
                wait > 0 && beside.told[wait - 1].has_value() && !beside.told[wait - 1]->empty();
            EXPECT_EQ(told, saidBefore ? std::optional<std::string>("") : std::nullopt);
        }
    }
    EXPECT_GT(spoke, 0);
    EXPECT_GT(letPass, 0) << "the game must have a choice that costs a point or less";
    // The review is the whole game's; the last choice's cost only past a point.
    const double lastCost = beside.decisions().back().cost;
    const std::string alwaysReview = beside.alwaysReview;
    if (lastCost > 1) {
        EXPECT_EQ(beside.review, alwaysReview);
    } else {
        EXPECT_EQ(beside.review, alwaysReview.substr(alwaysReview.find('\n') + 1));
    }
}

// At each toggle: in Always mode the wait's advice again with what the
// holds chosen are worth, in Ask mode the same only at a wait asked for,
// from a tutor nothing; and in no mode does a toggle count as a choice.
TEST(CoachModes, EachModeAtTheToggles) {
    struct Case {
        coach::Mode mode;
        std::set<int> askAt;
        // The waits whose toggles are told.
        std::set<int> toldAt;
    };
    std::set<int> everyHoldChoice;
    for (int wait = 0; wait < 45; ++wait) {
        if (wait % 3 != 2) {
            everyHoldChoice.insert(wait);
        }
    }
    const Case cases[] = {
        {coach::Mode::Always, {}, everyHoldChoice},
        // Asked at the first two waits, at a menu, and at the second
        // throw of turn 3.
        {coach::Mode::Ask, {0, 1, 5, 7}, {0, 1, 7}},
        {coach::Mode::Tutor, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(coach::modeName(c.mode));
        ScriptedGame run;
        BesideAlways beside(c.mode);
        beside.askAt = c.askAt;
        run.game.adviser = &beside;
        playScripted(run, everyKindOfChoice());
        // One toggle after the first throw, two after the second.
        ASSERT_EQ(beside.toggled.size(), 45U);
        std::set<int> toldAt;
        for (const auto& [wait, advice] : beside.toggled) {
            SCOPED_TRACE(wait);
            if (!advice) {
                continue;
            }
            toldAt.insert(wait);
            const std::string& text = advice->text;
            const std::string& waitText = beside.always[static_cast<std::size_t>(wait)];
            ASSERT_TRUE(text.starts_with(waitText + "\nValitsemasi pito")) << text;
            EXPECT_EQ(text.find('\n', waitText.size() + 1), std::string::npos) << text;
            ASSERT_FALSE(advice->keys.empty());
            EXPECT_EQ(advice->keys.back(), platform::characterKeystroke(13));
        }
        EXPECT_EQ(toldAt, c.toldAt);
        // Every choice costs what it costs without the toggles told.
        ASSERT_EQ(beside.testedDecisions().size(), beside.decisions().size());
        for (std::size_t i = 0; i < beside.decisions().size(); ++i) {
            EXPECT_EQ(beside.testedDecisions()[i].cost, beside.decisions()[i].cost) << i;
            EXPECT_EQ(beside.testedDecisions()[i].done, beside.decisions()[i].done) << i;
        }
        if (c.mode == coach::Mode::Always) {
            EXPECT_EQ(beside.review, beside.alwaysReview);
        }
    }
}

TEST(CoachModes, NamesAndTheKeyToAsk) {
    for (const coach::Mode mode : {coach::Mode::Always, coach::Mode::Ask, coach::Mode::Tutor}) {
        EXPECT_EQ(coach::modeNamed(coach::modeName(mode)), mode);
    }
    EXPECT_EQ(coach::modeNamed("ask"), coach::Mode::Ask);
    for (const char* other : {"", "Ask", "tutor ", "on"}) {
        EXPECT_EQ(coach::modeNamed(other), std::nullopt) << other;
    }
    EXPECT_TRUE(coach::asksForAdvice(platform::characterKeystroke('h')));
    EXPECT_TRUE(coach::asksForAdvice(platform::characterKeystroke('H')));
    // No key of the hold choice or the menu.
    for (const char key : std::string("12345\r1234567890qwertQWERT")) {
        EXPECT_FALSE(
            coach::asksForAdvice(platform::characterKeystroke(static_cast<std::uint8_t>(key))))
            << key;
    }
}

} // namespace
