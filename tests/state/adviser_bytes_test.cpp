// The coach's calls and answers as bytes between the game and a coach that
// runs apart from it: every state a game reaches goes across whole, and
// bytes that are no call or no answer are refused without touching the
// coach's copy of the state.
#include "state/adviser_bytes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::AdviserCall;
using game::GameState;
using game::ScoreRow;

struct Carried {
    std::vector<std::int16_t> dice, held, rowUsed, rowScore;
};

Carried carried(const GameState& state) {
    const auto list = [](const auto& values) {
        return std::vector<std::int16_t>(values.items.begin(), values.items.end());
    };
    return {list(state.dice), list(state.held), list(state.rowUsed), list(state.rowScore)};
}

bool operator==(const Carried& a, const Carried& b) {
    return a.dice == b.dice && a.held == b.held && a.rowUsed == b.rowUsed &&
           a.rowScore == b.rowScore;
}

// A game's state before its first throw, as the main sequence leaves it.
GameState fresh() {
    GameState state;
    for (const int row : {ScoreRow::UpperTotal, ScoreRow::Bonus, ScoreRow::GrandTotal}) {
        state.rowUsed[row] = 1;
    }
    return state;
}

GameState thrown(std::vector<std::int16_t> dice, std::vector<std::int16_t> held = {0, 0, 0, 0, 0}) {
    GameState state = fresh();
    for (int die = 1; die <= game::DiceCount; ++die) {
        state.dice[die] = dice[static_cast<std::size_t>(die - 1)];
        state.held[die] = held[static_cast<std::size_t>(die - 1)];
    }
    return state;
}

// The last turn's menu: every row filled but Chance, the bonus reached,
// and the open row holding what the dice would score there.
GameState lastMenu() {
    GameState state = thrown({6, 6, 6, 6, 6}, {1, 1, 1, 1, 1});
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        state.rowUsed[row] = row == ScoreRow::Chance ? 0 : 1;
        state.rowScore[row] = static_cast<std::int16_t>(row * 5);
    }
    state.rowScore[ScoreRow::Chance] = 30;
    state.rowScore[ScoreRow::Bonus] = 50;
    state.rowScore[ScoreRow::GrandTotal] = 344;
    return state;
}

struct RequestCase {
    const char* name;
    AdviserCall call;
    GameState state;
    game::Choice choice;
    std::uint8_t setting = 0;
};

TEST(AdviserBytes, EveryCallGoesAcrossWithWhatTheCoachReads) {
    GameState huge = lastMenu();
    huge.rowScore[ScoreRow::GrandTotal] = INT16_MAX;
    const RequestCase cases[] = {
        {"the first wait", AdviserCall::AdviseWait, thrown({1, 2, 3, 4, 5}), {{1, 1}, 0, 0}},
        {"every die held",
         AdviserCall::ChoiceMade,
         thrown({6, 6, 6, 6, 6}, {1, 1, 1, 1, 1}),
         {{15, 2}, 0x1F, 0}},
        {"the last row entered",
         AdviserCall::ChoiceMade,
         lastMenu(),
         {{15, 3}, 0, ScoreRow::Chance}},
        {"the review of a huge score", AdviserCall::ReviewGame, huge, {}},
        {"switched off before a throw", AdviserCall::SwitchedOff, fresh(), {}},
        {"asked", AdviserCall::Asked, thrown({2, 2, 5, 1, 3}, {1, 1, 0, 0, 0}), {}},
        {"a mode set", AdviserCall::SetMode, fresh(), {}, 2},
        {"a hold toggled",
         AdviserCall::AdviseUpdate,
         thrown({6, 6, 2, 6, 1}, {1, 1, 0, 1, 0}),
         {{4, 2}, 0, 0}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes =
            game::writeAdviserRequest(c.call, c.state, c.choice, c.setting);
        GameState far;
        far.turnNumber = 9;
        far.randomState = 4711;
        const std::optional<game::AdviserRequest> read = game::readAdviserRequest(bytes, far);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->call, c.call);
        EXPECT_EQ(read->choice.at, c.choice.at);
        EXPECT_EQ(read->choice.holds, c.choice.holds);
        EXPECT_EQ(read->choice.row, c.choice.row);
        EXPECT_EQ(read->setting, c.setting);
        EXPECT_TRUE(carried(far) == carried(c.state));
        // What the coach does not read stays the coach's own.
        EXPECT_EQ(far.turnNumber, 9);
        EXPECT_EQ(far.randomState, 4711U);
    }
}

TEST(AdviserBytes, BytesThatAreNoCallOfAGameAreRefused) {
    const GameState state = thrown({3, 3, 4, 5, 6}, {0, 1, 0, 0, 1});
    const std::vector<std::uint8_t> good =
        game::writeAdviserRequest(AdviserCall::ChoiceMade, state, {{7, 2}, 0x12, 0});
    // Offsets: 0 version, 1 call, 2 turn, 3 throw, 4 holds, 5 row, 6 the
    // setting, then the words of the dice (7), the holds (17), the rows used
    // (27) and their scores (63).
    struct Damage {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    const Damage damages[] = {
        {"the version before", 0, 1},
        {"no call", 1, 0},
        {"an unknown call", 1, 8},
        {"the sixteenth turn", 2, 16},
        {"no turn", 2, 0},
        {"a fourth throw", 3, 4},
        {"no throw", 3, 0},
        {"a sixth place held", 4, 0x20},
        {"a row beyond the sheet", 5, 19},
        {"a die of seven", 7, 7},
        {"an unthrown die", 9, 0},
        {"a hold of two", 17, 2},
        {"a row used of two", 27, 2},
        {"a negative score", 64, 0xFF},
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> refused;
    for (const Damage& damage : damages) {
        std::vector<std::uint8_t> bytes = good;
        bytes.at(damage.at) = damage.value;
        refused.emplace_back(damage.name, bytes);
    }
    refused.emplace_back("none", std::vector<std::uint8_t>{});
    refused.emplace_back("one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1));
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    refused.emplace_back("one byte more", longer);
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        GameState far = lastMenu();
        EXPECT_EQ(game::readAdviserRequest(bytes, far), std::nullopt);
        EXPECT_TRUE(carried(far) == carried(lastMenu())) << "the coach's copy untouched";
    }
    // Before the first throw a die may be 0, but only where no choice stands.
    GameState far;
    EXPECT_TRUE(
        game::readAdviserRequest(game::writeAdviserRequest(AdviserCall::ReviewGame, fresh()), far)
            .has_value());
    EXPECT_FALSE(
        game::readAdviserRequest(
            game::writeAdviserRequest(AdviserCall::AdviseWait, fresh(), {{1, 1}, 0, 0}), far)
            .has_value());
}

TEST(AdviserBytes, AnAnswerTellsNothingAClearingOrItsAdvice) {
    const std::vector<std::optional<game::CoachAdvice>> answers{
        std::nullopt,
        // Distinct from nothing: it clears what the last wait told.
        game::CoachAdvice{},
        game::CoachAdvice{"Pidä noppa 3 ja 4: 5, 5\ntuuri miinus 7,1 – ä ö",
                          {{'3', 0}, {'4', 0}, {13, 0}, {0, 0x48}}},
        game::CoachAdvice{std::string(70'000, 'x'), {}},
        // The review, with what a voice says of it.
        game::CoachAdvice{"Peli päättyi: 200 pistettä.\nKalleimmat päätökset:",
                          {},
                          "Peli päättyi: 200 pistettä.\nArvosana: Hyvä."},
    };
    for (std::size_t a = 0; a < answers.size(); ++a) {
        SCOPED_TRACE(a);
        std::optional<game::CoachAdvice> read{game::CoachAdvice{"stale", {{'1', 0}}}};
        ASSERT_TRUE(game::readAdviserAnswer(game::writeAdviserAnswer(answers[a]), read));
        ASSERT_EQ(read.has_value(), answers[a].has_value());
        if (read) {
            EXPECT_EQ(read->text, answers[a]->text);
            EXPECT_EQ(read->keys, answers[a]->keys);
            EXPECT_EQ(read->spoken, answers[a]->spoken);
        }
    }
    const std::vector<std::uint8_t> good =
        game::writeAdviserAnswer(game::CoachAdvice{"Heitä", {{13, 0}}});
    const auto with = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes.at(at) = value;
        return bytes;
    };
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    const std::vector<std::vector<std::uint8_t>> refused{
        {},
        {game::AdviserBytesVersion},
        {game::AdviserBytesVersion, 0, 0},
        // The layout before the voice's text.
        with(0, 1),
        with(1, 2),
        // A text longer than the bytes, more keys than they hold, and a
        // voice's text longer than the bytes.
        with(2, 0xFF),
        with(good.size() - 7, 2),
        with(good.size() - 4, 1),
        std::vector<std::uint8_t>(good.begin(), good.end() - 1),
        longer,
    };
    for (std::size_t r = 0; r < refused.size(); ++r) {
        SCOPED_TRACE(r);
        std::optional<game::CoachAdvice> read;
        EXPECT_FALSE(game::readAdviserAnswer(refused[r], read));
    }
}

TEST(AdviserBytes, AnAnswerThatCannotBeReadTellsNothingAndIsCounted) {
    std::vector<std::uint8_t> reply;
    game::AdviserOverBytes near([&](std::span<const std::uint8_t>) { return reply; });
    const GameState state = thrown({1, 1, 2, 3, 4});
    EXPECT_EQ(near.adviseWait(state, {1, 1}), std::nullopt);
    EXPECT_EQ(near.unreadAnswers(), 1);
    reply = game::writeAdviserAnswer(game::CoachAdvice{"Pidä 1, 1", {{'1', 0}}});
    const std::optional<game::CoachAdvice> told = near.adviseWait(state, {1, 1});
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->text, "Pidä 1, 1");
    EXPECT_EQ(near.unreadAnswers(), 1);
}

} // namespace
