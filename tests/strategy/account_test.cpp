// Seeded games through the game's own turns, played by different players,
// taken apart by the account: the sheet's total is the start's value plus
// the luck minus the loss.
#include "strategy/account.h"
#include "tools/optimal_player/policy_host.h"
#include "value_table.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using strategy::AccountEntry;
using strategy_test::builtTable;

struct PlayerCase {
    const char* name;
    std::function<std::unique_ptr<player::Policy>()> make;
    // The least expected loss a whole game of this player shows.
    double leastLoss;
    double mostLoss;
};

const std::vector<PlayerCase> Players{
    {"always the best", [] { return std::make_unique<player::OptimalPolicy>(builtTable()); }, 0,
     1e-9},
    {"greedy", [] { return std::make_unique<player::GreedyPolicy>(); }, 5, 200},
    {"random", [] { return std::make_unique<player::RandomPolicy>(99); }, 60, 400},
};

TEST(AccountGame, SheetTotalIsStartPlusLuckMinusLoss) {
    for (const PlayerCase& playerCase : Players) {
        const std::unique_ptr<player::Policy> policy = playerCase.make();
        for (std::uint64_t seed : {0U, 1U, 4711U, 123456U, 8639999U}) {
            SCOPED_TRACE(testing::Message() << playerCase.name << ", game " << seed);
            const player::PlayedGame played = player::playGame(*policy, player::clockOfGame(seed));
            ASSERT_EQ(played.turns.size(), 15U);
            const strategy::GameAccount account = strategy::accountGame(builtTable(), played.turns);
            EXPECT_EQ(account.score, played.score);
            EXPECT_EQ(account.restValue, 0);
            EXPECT_NEAR(account.startValue, 248.44, 0.001);
            EXPECT_NEAR(account.startValue + account.luck - account.loss, played.score, 1e-9);
            EXPECT_GE(account.loss, playerCase.leastLoss);
            EXPECT_LE(account.loss, playerCase.mostLoss);

            // Three throws and three choices a turn, each summed into its total.
            ASSERT_EQ(account.entries.size(), 90U);
            double luck = 0;
            double loss = 0;
            for (const AccountEntry& entry : account.entries) {
                if (entry.kind == AccountEntry::Kind::Throw) {
                    luck += entry.amount;
                    EXPECT_DOUBLE_EQ(entry.amount, entry.after - entry.before);
                } else {
                    EXPECT_GE(entry.amount, -1e-9);
                    EXPECT_DOUBLE_EQ(entry.amount, entry.best - entry.after);
                    loss += entry.amount;
                }
            }
            EXPECT_NEAR(luck, account.luck, 1e-9);
            EXPECT_NEAR(loss, account.loss, 1e-9);
        }
    }
}

TEST(AccountGame, PartGameEndsWithTheExpectedRest) {
    player::GreedyPolicy greedy;
    const player::PlayedGame played = player::playGame(greedy, player::clockOfGame(31));
    const std::vector<strategy::TurnRecord> firstFive(played.turns.begin(),
                                                      played.turns.begin() + 5);
    const strategy::GameAccount account = strategy::accountGame(builtTable(), firstFive);
    EXPECT_GT(account.restValue, 100);
    EXPECT_NEAR(account.startValue + account.luck - account.loss, account.score + account.restValue,
                1e-9);
}

// A record no game can make is the caller's bug: the account stops the
// program, saying what was broken.
TEST(AccountGameDeathTest, RecordsNoGameCanMakeBreakTheContract) {
    player::RandomPolicy random(5);
    const player::PlayedGame played = player::playGame(random, player::clockOfGame(77));

    std::vector<strategy::TurnRecord> lostDie = played.turns;
    // All five held after the first throw, and different dice after the second.
    lostDie[0].throws[0] = {1, 1, 1, 1, 1};
    lostDie[0].holds[0] = 31;
    lostDie[0].throws[1] = {2, 2, 2, 2, 2};
    EXPECT_DEATH(strategy::accountGame(builtTable(), lostDie), "a throw lost a held die");

    std::vector<strategy::TurnRecord> twice = played.turns;
    twice[1].category = twice[0].category;
    EXPECT_DEATH(strategy::accountGame(builtTable(), twice), "the category is not open");

    std::vector<strategy::TurnRecord> cutEarly = played.turns;
    cutEarly[3].choicesMade = 2;
    EXPECT_DEATH(strategy::accountGame(builtTable(), cutEarly), "only the last turn is cut short");

    std::vector<strategy::TurnRecord> unsorted = played.turns;
    unsorted[2].throws[2] = {6, 5, 4, 3, 2};
    EXPECT_DEATH(strategy::accountGame(builtTable(), unsorted), "dice are five sorted values 1..6");

    std::vector<strategy::TurnRecord> sixteen = played.turns;
    sixteen.push_back(sixteen.back());
    EXPECT_DEATH(strategy::accountGame(builtTable(), sixteen), "a game has fifteen turns");
}

} // namespace
