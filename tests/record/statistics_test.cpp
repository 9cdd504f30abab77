// The statistics of a record: a fixed record whose figures were worked out
// by hand, and the luck and loss of the latest played games.
#include "game/main_sequence.h"
#include "record/recorder.h"
#include "record/statistics.h"
#include "strategy/account.h"
#include "tests/record/playing_host.h"
#include "tests/record/sample_records.h"
#include "value_table.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using record::GameRecord;

TEST(Statistics, OfAFixedRecordAsWorkedOutByHand) {
    // Out of score order, so the median must come from sorted scores: the middle one as listed
    // would be 180. Two of the five finished games have a bonus and one has Jatsi points, hence
    // the 40,0 % and 20,0 %.
    std::vector<GameRecord> games{
        record_test::sampleGame(200, 50), record_test::sampleGame(250),
        record_test::sampleGame(180),     record_test::sampleGame(300, 50, 50),
        record_test::sampleGame(250),     record_test::sampleGame(90),
    };
    // A coached game still counts in the figures: its 250 is part of the 1180.
    games[4].coached = true;
    // Ended by Escape in its third turn: counted apart, in no figure.
    games[5].escaped = true;
    // Its score stays 90, which would pull the mean down to 211,7 if it were counted.
    games[5].turns.resize(3);
    games[5].turns[2].row = 0;
    // With no value table, luck and loss can't be worked out, and the text ends by saying so.
    const record::Statistics statistics = record::statisticsOf(games, nullptr);
    // Scores 180, 200, 250, 250, 300: mean 1180 / 5; squares about it
    // 1296 + 196 + 3136 + 4096 + 196 = 8920, over 4, root of 2230.
    EXPECT_EQ(record::statisticsText(statistics),
              "Pelattuja pelejä: 5 (opas päällä 1)\n"
              "Keskeytettyjä pelejä: 1\n"
              "Keskiarvo: 236,0\n"
              "Mediaani: 250,0\n"
              "Paras: 300\n"
              "Keskihajonta: 47,2\n"
              "Bonus: 40,0 % peleistä\n"
              "Jatsi: 20,0 % peleistä\n"
              "Loppusummat:\n"
              "  175-199 | #################### 1\n"
              "  200-224 | #################### 1\n"
              "  225-249 | 0\n"
              "  250-274 | ######################################## 2\n"
              "  275-299 | 0\n"
              "  300-324 | #################### 1\n"
              "Tuuri ja menetys: oppaan taulukkoa ei löytynyt.\n");
    // An even number of games: the median halfway between the middle two.
    games.pop_back();
    games.pop_back();
    // Both the escaped and the coached game are gone by now, leaving 180, 200, 250 and 300: (200 +
    // 250) / 2.
    EXPECT_EQ(record::statisticsOf(games, nullptr).median, 225.0);
    // An empty record gives the count alone, without means or bars.
    EXPECT_EQ(record::statisticsText(record::statisticsOf({}, nullptr)), "Pelattuja pelejä: 0\n");
}

TEST(Statistics, LuckAndLossAreTheMeansOfTheLatestGames) {
    std::vector<GameRecord> games;
    std::vector<strategy::GameAccount> accounts;
    // Twelve games are more than ten and fewer than a hundred, so one mean must drop the oldest
    // two and the other must take what there is.
    for (std::uint64_t seed = 0; seed < 12; ++seed) {
        player::RandomPolicy policy(seed);
        record_test::PlayingHost host(policy);
        game::Game played(host);
        host.clockSeconds = player::clockOfGame(seed);
        host.watch(played.state);
        host.addScript("x<Enter>x");
        record::GameRecorder recorder([&](GameRecord& done) { games.push_back(done); });
        played.recorder = &recorder;
        EXPECT_THROW(game::runGame(played), hosts::headless::HostExit);
        // Accounted from the turns the host saw, not from the record, so the statistics are held
        // against a separate path. One account follows each kept game, so both lists share their
        // indexes.
        accounts.push_back(strategy::accountGame(strategy_test::builtTable(), host.turns));
    }
    ASSERT_EQ(games.size(), 12U);
    const record::Statistics statistics = record::statisticsOf(games, &strategy_test::builtTable());
    ASSERT_TRUE(statistics.last10 && statistics.last100);
    double luck = 0;
    double loss = 0;
    // The last ten of twelve are indexes 2 to 11.
    for (std::size_t g = 2; g < 12; ++g) {
        luck += accounts[g].luck;
        loss += accounts[g].loss;
    }
    EXPECT_EQ(statistics.last10->games, 10);
    EXPECT_NEAR(statistics.last10->luck, luck / 10, 1e-9);
    EXPECT_NEAR(statistics.last10->loss, loss / 10, 1e-9);
    EXPECT_EQ(statistics.last100->games, 12);
    // The oldest two are added back, and the divisor is the 12 games present, not 100.
    EXPECT_NEAR(statistics.last100->loss, (loss + accounts[0].loss + accounts[1].loss) / 12, 1e-9);
    // And each game's own, oldest first, for the page's line of the loss.
    ASSERT_EQ(statistics.losses.size(), 12U);
    for (std::size_t g = 0; g < 12; ++g) {
        // Compared exactly: no summing over games comes between.
        EXPECT_EQ(statistics.losses[g], accounts[g].loss);
    }
}

TEST(Statistics, TheTrendComparesTheLast10WithTheLast100) {
    const auto trend = [](double last10, double last100) {
        return std::string(record::trendWord({10, 0, last10}, {100, 0, last100}));
    };
    // Less loss is better. A difference of 0.6 changes the word and one of 0.4 doesn't, in either
    // direction.
    EXPECT_EQ(trend(3.0, 3.6), "paranee");
    EXPECT_EQ(trend(3.0, 3.4), "ennallaan");
    EXPECT_EQ(trend(3.4, 3.0), "ennallaan");
    EXPECT_EQ(trend(4.2, 3.6), "heikkenee");
}

} // namespace
