// The review of a recorded game against the coach that watched the same
// game live, and a coached game kept out of the top ten.
#include "coach/coach.h"
#include "game/main_sequence.h"
#include "record/recorder.h"
#include "record/review.h"
#include "strategy/account.h"
#include "tests/record/playing_host.h"
#include "value_table.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using record::GameRecord;
using strategy_test::builtTable;

// A random player's game with the coach and the record both on.
struct CoachedRun {
    player::RandomPolicy policy;
    record_test::PlayingHost host{policy};
    game::Game game{host};
    coach::Coach coach{builtTable()};
    std::vector<GameRecord> kept;
    record::GameRecorder recorder{[this](GameRecord& done) { kept.push_back(done); }};

    explicit CoachedRun(std::uint64_t seed) : policy(seed) {
        host.clockSeconds = player::clockOfGame(seed);
        host.watch(game.state);
        // Were a name asked, these would type one.
        host.addScript("Opas<Enter>x");
        game.recorder = &recorder;
        game.adviser = &coach;
        try {
            game::runGame(game);
        } catch (const hosts::headless::HostExit&) {
        }
    }
};

TEST(Review, OfARecordedGameIsTheCoachsAccountOfItPlayedLive) {
    for (const std::uint64_t seed : {11U, 12U}) {
        SCOPED_TRACE(testing::Message() << "game " << seed);
        const CoachedRun run(seed);
        ASSERT_EQ(run.kept.size(), 1U);
        const GameRecord& kept = run.kept.front();
        ASSERT_TRUE(kept.complete());
        EXPECT_TRUE(kept.coached);
        // Read back from its line, as --review does.
        const record::ReadLine read = record::readLine(record::recordLine(kept));
        ASSERT_EQ(read.kind, record::LineKind::Game);
        const record::Review review = record::reviewOf(builtTable(), read.game);

        const std::vector<coach::Decision>& live = run.coach.decisions();
        ASSERT_EQ(review.decisions.size(), 45U);
        ASSERT_EQ(live.size(), 45U);
        for (std::size_t d = 0; d < live.size(); ++d) {
            SCOPED_TRACE(testing::Message() << "decision " << d);
            EXPECT_EQ(review.decisions[d].turn, live[d].turn);
            EXPECT_EQ(review.decisions[d].throwNumber, live[d].throwNumber);
            EXPECT_EQ(review.decisions[d].done, live[d].done);
            EXPECT_EQ(review.decisions[d].best, live[d].best);
            EXPECT_EQ(review.decisions[d].cost, live[d].cost);
        }
        const strategy::GameAccount account =
            strategy::accountGame(builtTable(), run.coach.turns());
        EXPECT_EQ(review.account.luck, account.luck);
        EXPECT_EQ(review.account.loss, account.loss);
        EXPECT_EQ(review.account.score, kept.score);
        // A random player loses points: the review has something to show.
        EXPECT_GT(review.account.loss, 10);

        // The coach's review told live is the printed one's sum, word for word.
        const std::string printed = record::reviewText(read.game, review);
        const std::string& told = run.host.advice.back().text;
        const std::size_t sum = told.find("Loppusumma ");
        ASSERT_NE(sum, std::string::npos) << told;
        const std::string sumLine = told.substr(sum, told.find('\n', sum) - sum);
        EXPECT_NE(printed.find(sumLine + "\n"), std::string::npos) << printed;
    }
}

TEST(Review, ACoachedGameAsksNoNameAndTheCoachSaysWhy) {
    const CoachedRun run(11);
    ASSERT_EQ(run.kept.size(), 1U);
    EXPECT_FALSE(run.kept[0].name.has_value());
    // The list stays as it stood: a first game would otherwise head it.
    for (const game::HighScoreEntry& entry : run.game.state.highScoreTable.items) {
        EXPECT_NE(entry.score, run.kept[0].score);
    }
    EXPECT_TRUE(run.host.advice.back().text.ends_with(
        "Opastettu peli ei pääse top10-listalle: se on kirjattu pelien arkistoon."))
        << run.host.advice.back().text;
}

// A random player's game ended by Escape at the category menu of a turn.
class EscapingHost : public record_test::PlayingHost {
public:
    EscapingHost(player::Policy& policy, int turn) : PlayingHost(policy), escapeIn_(turn) {}
    void offerInput(const platform::InputOffer& offer) override {
        if (offer.kind == platform::WaitKind::Category && ++menus_ == escapeIn_) {
            addScript("<Esc>");
            HeadlessHost::offerInput(offer);
            return;
        }
        PlayingHost::offerInput(offer);
    }

private:
    int escapeIn_;
    int menus_ = 0;
};

// The same seed's dice and choices as CoachedRun's, without the coach.
GameRecord escapedIn(int turn, std::uint64_t seed) {
    player::RandomPolicy policy(seed);
    EscapingHost host(policy, turn);
    host.clockSeconds = player::clockOfGame(seed);
    game::Game game(host);
    host.watch(game.state);
    std::vector<GameRecord> kept;
    record::GameRecorder recorder([&](GameRecord& done) { kept.push_back(done); });
    game.recorder = &recorder;
    try {
        game::runGame(game);
    } catch (const hosts::headless::HostExit&) {
    }
    EXPECT_EQ(kept.size(), 1U);
    return kept.empty() ? GameRecord{} : kept.front();
}

// The number of tenths a "12,3" or "-4,5" of the text stands for.
long long tenthsIn(const std::string& text, std::size_t at) {
    const bool negative = text[at] == '-';
    const std::size_t comma = text.find(',', at);
    const long long whole = std::stoll(text.substr(at, comma - at));
    const long long tenth = text[comma + 1] - '0';
    return whole * 10 + (negative ? -tenth : tenth);
}

// A game Escape ended is reviewed up to its last choice: each decision and
// each throw's luck as in the same game played on to its end.
TEST(Review, OfAGameEscapeEndedCoversTheDecisionsMadeSoFar) {
    const CoachedRun whole(11);
    ASSERT_EQ(whole.kept.size(), 1U);
    const record::Review full = record::reviewOf(builtTable(), whole.kept.front());
    for (const int turn : {1, 7, 15}) {
        SCOPED_TRACE(testing::Message() << "ended in turn " << turn);
        const GameRecord escaped = escapedIn(turn, 11);
        ASSERT_TRUE(escaped.escaped);
        const record::ReadLine read = record::readLine(record::recordLine(escaped));
        ASSERT_EQ(read.kind, record::LineKind::Game);
        const record::Review review = record::reviewOf(builtTable(), read.game);
        EXPECT_EQ(review.stoppedInTurn, turn);
        // Three decisions a turn entered, and the two holds of the last.
        const std::size_t made = static_cast<std::size_t>(turn - 1) * 3 + 2;
        ASSERT_EQ(review.decisions.size(), made);
        for (std::size_t d = 0; d < made; ++d) {
            SCOPED_TRACE(testing::Message() << "decision " << d);
            EXPECT_EQ(review.decisions[d].turn, full.decisions[d].turn);
            EXPECT_EQ(review.decisions[d].done, full.decisions[d].done);
            EXPECT_EQ(review.decisions[d].best, full.decisions[d].best);
            EXPECT_EQ(review.decisions[d].cost, full.decisions[d].cost);
        }
        // The luck of every throw seen, the last menu's included, and the
        // loss of every choice made.
        double luck = 0;
        double loss = 0;
        const std::size_t entries = static_cast<std::size_t>(turn - 1) * 6 + 5;
        for (std::size_t e = 0; e < entries; ++e) {
            const strategy::AccountEntry& entry = full.account.entries[e];
            (entry.kind == strategy::AccountEntry::Kind::Throw ? luck : loss) += entry.amount;
        }
        EXPECT_EQ(review.account.entries.size(), entries);
        EXPECT_DOUBLE_EQ(review.account.luck, luck);
        EXPECT_DOUBLE_EQ(review.account.loss, loss);
        EXPECT_EQ(review.account.score, escaped.score);
        EXPECT_NEAR(review.account.startValue + review.account.luck - review.account.loss,
                    review.account.score + review.account.restValue, 1e-9);

        // Printed: marked unfinished, no rating, and a sum that adds up.
        const std::string text = record::reviewText(read.game, review);
        EXPECT_NE(text.find("Peli keskeytettiin vuorossa " + std::to_string(turn) +
                            ": arvio kattaa " + std::to_string(made) + " päätöstä.\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("Arvosana: ei arvosanaa, peli jäi kesken.\n"), std::string::npos);
        EXPECT_EQ(text.find("Peli päättyi"), std::string::npos) << text;
        const std::size_t sum = text.find("odotettu loppusumma ");
        ASSERT_NE(sum, std::string::npos) << text;
        const std::size_t start = text.find("alku ", sum);
        const std::size_t lucky = text.find("tuuri ", sum);
        const std::size_t lost = text.find("menetys ", sum);
        ASSERT_NE(lost, std::string::npos) << text;
        const long long sign = text[lucky - 2] == '-' ? -1 : 1;
        EXPECT_EQ(tenthsIn(text, sum + 20), tenthsIn(text, start + 5) +
                                                sign * tenthsIn(text, lucky + 6) -
                                                tenthsIn(text, lost + 8))
            << text.substr(sum, text.find('\n', sum) - sum);
        std::size_t lines = 0;
        for (std::size_t at = text.find("\n  Vuoro "); at != std::string::npos;
             at = text.find("\n  Vuoro ", at + 1)) {
            ++lines;
        }
        // The decisions, and the luckiest and unluckiest throws.
        EXPECT_EQ(lines, made + 6);
    }
}

TEST(Review, MarksAndRatesByFixedBounds) {
    struct Case {
        double loss;
        std::string_view mark;
        std::string_view word;
    };
    const Case cases[] = {
        {0.0, "", "Mestari"},         {0.99, "", "Mestari"},       {1.0, "", "Erinomainen"},
        {1.01, "?", "Erinomainen"},   {5.0, "?", "Hyvä"},          {5.01, "??", "Hyvä"},
        {19.99, "??", "Kohtalainen"}, {20.0, "??", "Aloittelija"}, {40.0, "??", "Harjoittelija"},
        {1e6, "??", "Harjoittelija"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loss);
        EXPECT_EQ(record::lossMark(c.loss), c.mark);
        EXPECT_EQ(record::ratingWord(c.loss), c.word);
    }
}

} // namespace

// The time a game ended as the review's heading shows it, read as scanf's
// "%4d-%2d-%2dT%2d:%2d" reads it (blanks before a number, a sign within its
// width, a literal that must follow at once, anything after the minute left)
// and shown as "%d.%d.%d klo %d.%02d"; any other text as it stands.
TEST(Review, ShowsTheTimeAGameEndedAsItIsRead) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"2024-01-15T12:34:56+02:00", "15.1.2024 klo 12.34"},
        {"2024-1-5T7:5", "5.1.2024 klo 7.05"},
        {" 2024- 01-\t15T 12:\n34", "15.1.2024 klo 12.34"},
        {"+202-01-15T12:34", "15.1.202 klo 12.34"},
        {"-999-01-01T00:00", "1.1.-999 klo 0.00"},
        {"2024-01-15T12:-5", "15.1.2024 klo 12.-5"},
        {"2024-01-15T12:+5", "15.1.2024 klo 12.05"},
        {"2024-01-15T12:3x", "15.1.2024 klo 12.03"},
        {"2024-01-15T12:345", "15.1.2024 klo 12.34"},
        {"2024-01-15T12:34\0tail"s, "15.1.2024 klo 12.34"},
        {"+2024-01-15T12:34", "+2024-01-15T12:34"},
        {"20240-01-15T12:34", "20240-01-15T12:34"},
        {"2024-01-15 12:34", "2024-01-15 12:34"},
        {"2024-01-15T12:-", "2024-01-15T12:-"},
        {"2024-01-15T12", "2024-01-15T12"},
        {"2024-01\0-15T12:34"s, "2024-01\0-15T12:34"s},
        {"", ""},
    };
    for (const auto& [ended, shown] : cases) {
        EXPECT_EQ(record::whenText(ended), shown) << ended;
    }
}
