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
