#include "hosts/sdl/late_coach.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

hosts::sdl::CoachTableBytes builtTable() {
    std::ifstream in(STRATEGY_COMPACT, std::ios::binary);
    return {"built/values32.bin",
            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

// The advice told to the strip.
struct Strip : platform::Outputs {
    void advise(const platform::Advice& advice) override { told.emplace_back(advice.text); }
    std::vector<std::string> told;
};

// A late coach over table, counting its wakes and the lines it refuses with.
struct Late {
    explicit Late(hosts::sdl::CoachTableBytes table)
        : coach(
              std::move(table), strip,
              [this] {
                  ++wakes;
                  return true;
              },
              [this](const std::string& problem) { refusals.push_back(problem); }) {}

    // True once the decoding thread woke the game, within a limit no machine
    // needs; then tells the wake, as the window's events do.
    bool wokenInTime() {
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (wakes.load() == 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(1ms);
        }
        coach.woken();
        return wakes.load() == 1;
    }

    Strip strip;
    std::atomic<int> wakes{0};
    std::vector<std::string> refusals;
    hosts::sdl::LateCoach coach;
};

// The first throw of a game.
game::GameState firstThrow(std::array<std::int16_t, 5> dice) {
    game::GameState state;
    state.turnNumber = 1;
    for (int p = 1; p <= game::DiceCount; ++p) {
        state.dice[p] = dice[static_cast<std::size_t>(p - 1)];
    }
    return state;
}

// The advice for the first wait, asked before the table is ready, comes to
// the strip once it is: the same as a coach with its table from the start
// tells at once.
TEST(LateCoach, TheFirstWaitsAdviceComesToTheStripOnceTheTableIsReady) {
    const game::GameState state = firstThrow({1, 2, 2, 5, 6});
    const game::ChoiceAt at{1, 1};
    std::string problem;
    const auto table = hosts::sdl::decodeCoachTable(builtTable(), problem);
    ASSERT_NE(table, nullptr) << problem;
    coach::Coach atOnce(*table);
    const std::optional<game::CoachAdvice> expected = atOnce.adviseWait(state, at);
    ASSERT_TRUE(expected);

    Late late(builtTable());
    const std::optional<game::CoachAdvice> first = late.coach.adviseWait(state, at);
    if (first) {
        // The thread was done before the wait asked: told at once.
        EXPECT_EQ(first->text, expected->text);
    } else {
        EXPECT_TRUE(late.strip.told.empty());
        ASSERT_TRUE(late.wokenInTime());
        EXPECT_EQ(late.strip.told, std::vector<std::string>{expected->text});
        // A wake that comes again (the bell's, a signal's) tells nothing more.
        late.coach.woken();
        EXPECT_EQ(late.strip.told.size(), 1U);
    }
    EXPECT_TRUE(late.refusals.empty());
}

// A choice made before the table is ready waits for it: the coach sees the
// wait and the choice, and the next wait tells what the choice cost, as a
// coach with its table from the start does.
TEST(LateCoach, AChoiceBeforeTheTableWaitsForItAndTheCoachSeesTheWholeGame) {
    game::GameState state = firstThrow({1, 2, 2, 5, 6});
    const game::ChoiceAt at{1, 1};
    const game::ChoiceAt next{1, 2};
    // Holding the 1 alone, far from the best.
    const game::Choice choice{at, {1}, 0};
    std::string problem;
    const auto table = hosts::sdl::decodeCoachTable(builtTable(), problem);
    ASSERT_NE(table, nullptr) << problem;
    coach::Coach atOnce(*table);
    ASSERT_TRUE(atOnce.adviseWait(state, at));
    Late late(builtTable());
    static_cast<void>(late.coach.adviseWait(state, at));

    state.held[1] = 1;
    atOnce.choiceMade(state, choice);
    late.coach.choiceMade(state, choice);
    ASSERT_NE(late.coach.coach(), nullptr);
    state.held = {};
    state.dice = firstThrow({1, 3, 4, 4, 6}).dice;
    const std::optional<game::CoachAdvice> expected = atOnce.adviseWait(state, next);
    const std::optional<game::CoachAdvice> told = late.coach.adviseWait(state, next);
    ASSERT_TRUE(expected && told);
    EXPECT_EQ(told->text, expected->text);
    EXPECT_EQ(late.coach.coach()->decisions().size(), atOnce.decisions().size());
    // The advice of a wait that is over never reaches the strip.
    EXPECT_TRUE(late.strip.told.empty());
}

// A toggle before the table is ready waits for it: the wait's advice goes
// to the strip first, then the toggle's is told, as a coach with its table
// from the start tells it.
TEST(LateCoach, AToggleBeforeTheTableWaitsForItAfterTheWaitsAdvice) {
    game::GameState state = firstThrow({1, 2, 2, 5, 6});
    const game::ChoiceAt at{1, 1};
    std::string problem;
    const auto table = hosts::sdl::decodeCoachTable(builtTable(), problem);
    ASSERT_NE(table, nullptr) << problem;
    coach::Coach atOnce(*table);
    const std::optional<game::CoachAdvice> expected = atOnce.adviseWait(state, at);
    ASSERT_TRUE(expected);
    Late late(builtTable());
    const std::optional<game::CoachAdvice> first = late.coach.adviseWait(state, at);

    state.held[5] = 1;
    const std::optional<game::CoachAdvice> toggled = atOnce.adviseUpdate(state, at);
    const std::optional<game::CoachAdvice> told = late.coach.adviseUpdate(state, at);
    ASSERT_TRUE(toggled && told);
    EXPECT_EQ(told->text, toggled->text);
    EXPECT_EQ(told->keys, toggled->keys);
    EXPECT_EQ(late.strip.told,
              first ? std::vector<std::string>{} : std::vector<std::string>{expected->text});
    EXPECT_TRUE(late.refusals.empty());
}

// A table whose header and hash are sound but whose values are cut short
// (rehashed, as a forger would) is refused in one line once decoded, and
// the game goes on without the coach.
TEST(LateCoach, ATableRefusedLateIsSaidInOneLineAndTheCoachSaysNothing) {
    hosts::sdl::CoachTableBytes forged = builtTable();
    forged.bytes.resize(forged.bytes.size() / 2);
    std::uint32_t hash = 2166136261U;
    for (std::size_t i = 20; i < forged.bytes.size(); ++i) {
        hash = (hash ^ forged.bytes[i]) * 16777619U;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        forged.bytes[12 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    }
    std::string problem;
    ASSERT_TRUE(strategy::ValueTable::compactHeaderSound(forged.bytes, &problem)) << problem;

    Late late(forged);
    const game::GameState state = firstThrow({1, 2, 2, 5, 6});
    const std::optional<game::CoachAdvice> first = late.coach.adviseWait(state, {1, 1});
    if (!first) {
        ASSERT_TRUE(late.wokenInTime());
    }
    EXPECT_FALSE(first);
    ASSERT_EQ(late.refusals.size(), 1U);
    EXPECT_TRUE(late.refusals[0].starts_with(
        "the coach's table cannot be used: built/values32.bin: the value table is cut short"))
        << late.refusals[0];
    EXPECT_EQ(late.refusals[0].find('\n'), std::string::npos);
    late.coach.choiceMade(state, {{1, 1}, {}, 0});
    EXPECT_FALSE(late.coach.adviseWait(state, {1, 2}));
    EXPECT_FALSE(late.coach.reviewGame(state));
    EXPECT_TRUE(late.strip.told.empty());
    EXPECT_EQ(late.refusals.size(), 1U);
}

} // namespace
