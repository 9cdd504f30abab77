#include "hosts/sdl/table_coach.h"
#include "state/state.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> builtBytes() {
    std::ifstream in(STRATEGY_COMPACT, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<strategy::ValueTable> tableOf(const std::vector<std::uint8_t>& bytes) {
    std::string error;
    std::optional<strategy::ValueTable> table = strategy::ValueTable::fromBytes(bytes, &error);
    EXPECT_TRUE(table) << error;
    return table ? std::make_unique<strategy::ValueTable>(std::move(*table)) : nullptr;
}

// The built table coded again with one value changed: its header,
// directory and start sound, so that only reading that value's block shows
// the change.
std::vector<std::uint8_t> forgedAt(strategy::CategoryMask open, int upper, double value) {
    const std::optional<strategy::ValueTable> built = strategy::ValueTable::fromBytes(
        builtBytes(), nullptr, strategy::ValueTable::CompactBlockCount);
    std::vector<double> values(strategy::ValueTable::StateCount,
                               std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = built->value(static_cast<strategy::CategoryMask>(i / strategy::UpperStates),
                                 static_cast<int>(i % strategy::UpperStates));
    }
    values[strategy::ValueTable::index(open, upper)] = value;
    return strategy::compactBytesOf(values);
}

// A coach over table, with the lines it refuses with.
struct Coached {
    explicit Coached(std::unique_ptr<strategy::ValueTable> table)
        : coach(std::move(table), "built/values32.bin",
                [this](const std::string& problem) { refusals.push_back(problem); }) {}

    std::vector<std::string> refusals;
    hosts::sdl::TableCoach coach;
};

game::GameState firstThrow(std::array<std::int16_t, 5> dice) {
    game::GameState state;
    state.turnNumber = 1;
    for (int p = 1; p <= game::DiceCount; ++p) {
        state.dice[p] = dice[static_cast<std::size_t>(p - 1)];
    }
    return state;
}

TEST(TableCoach, OnASoundTableAdvisesAsTheCoachDoes) {
    const std::vector<std::uint8_t> bytes = builtBytes();
    const std::unique_ptr<strategy::ValueTable> table = tableOf(bytes);
    ASSERT_NE(table, nullptr);
    coach::Coach plain(*table);
    Coached checked(tableOf(bytes));
    const game::GameState state = firstThrow({1, 2, 2, 5, 6});
    const std::optional<game::CoachAdvice> expected = plain.adviseWait(state, {1, 1});
    const std::optional<game::CoachAdvice> told = checked.coach.adviseWait(state, {1, 1});
    ASSERT_TRUE(expected && told);
    EXPECT_EQ(told->text, expected->text);
    // A toggle within the wait, and the mode set between waits, reach the
    // coach as they reach a plain one.
    game::GameState toggled = state;
    toggled.held[2] = 1;
    const std::optional<game::CoachAdvice> plainToggle = plain.adviseUpdate(toggled, {1, 1});
    const std::optional<game::CoachAdvice> toldToggle = checked.coach.adviseUpdate(toggled, {1, 1});
    ASSERT_TRUE(plainToggle && toldToggle);
    EXPECT_EQ(toldToggle->text, plainToggle->text);
    EXPECT_NE(toldToggle->text.find("Valitsemasi pito"), std::string::npos) << toldToggle->text;
    checked.coach.setMode(coach::Mode::Tutor);
    EXPECT_EQ(checked.coach.mode(), coach::Mode::Tutor);
    EXPECT_EQ(checked.coach.coach()->mode(), coach::Mode::Tutor);
    EXPECT_NE(checked.coach.table(), nullptr);
    EXPECT_NE(checked.coach.coach(), nullptr);
    EXPECT_TRUE(checked.refusals.empty());
}

// More than a game can score, at the state with only the ones and twos
// filled: its block is not read at the start of the game, and read first
// once the ones are filled.
TEST(TableCoach, ABlockRefusedMidGameIsSaidInOneLineAndTheCoachSaysNoMore) {
    const auto onesAndTwosFilled =
        static_cast<strategy::CategoryMask>(strategy::AllCategories & ~0x3U);
    Coached forged(tableOf(forgedAt(onesAndTwosFilled, 0, 400)));
    ASSERT_NE(forged.coach.coach(), nullptr);
    game::GameState state = firstThrow({1, 2, 2, 5, 6});
    EXPECT_TRUE(forged.coach.adviseWait(state, {1, 1}));
    EXPECT_TRUE(forged.refusals.empty());

    state.rowUsed[game::ScoreRow::Ones] = 1;
    state.turnNumber = 2;
    // The first wait's advice is cleared from the strip.
    const std::optional<game::CoachAdvice> cleared = forged.coach.adviseWait(state, {2, 1});
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->text.empty());
    EXPECT_TRUE(cleared->keys.empty());
    ASSERT_EQ(forged.refusals.size(), 1U);
    EXPECT_EQ(forged.refusals[0],
              "the coach's table cannot be used: built/values32.bin: the value table holds an "
              "impossible value at state " +
                  std::to_string(strategy::ValueTable::index(onesAndTwosFilled, 0)));
    EXPECT_EQ(forged.coach.coach(), nullptr);
    // Nothing more from the coach, and the line is not said again.
    forged.coach.choiceMade(state, {{2, 1}, {}, 0});
    EXPECT_FALSE(forged.coach.adviseWait(state, {2, 2}));
    EXPECT_FALSE(forged.coach.reviewGame(state));
    EXPECT_EQ(forged.refusals.size(), 1U);
}

} // namespace
