// The compact table that the game ships: the same values as the full one to
// well within the tenths the coach shows, the same advice, and every file
// that is not such a table refused with a reason.
#include "strategy/account.h"
#include "strategy/advice.h"
#include "strategy/values.h"
#include "tools/optimal_player/policy_host.h"
#include "value_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using strategy::ValueTable;
using strategy_test::builtTable;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const ValueTable& compactTable() {
    static const ValueTable table = [] {
        std::string error;
        std::optional<ValueTable> loaded =
            ValueTable::fromBytes(readFile(STRATEGY_COMPACT), &error);
        if (!loaded) {
            throw std::runtime_error(error);
        }
        return std::move(*loaded);
    }();
    return table;
}

TEST(CompactTable, BuiltFileIsTheFullTableAsFloats) {
    const std::vector<std::uint8_t> file = readFile(STRATEGY_COMPACT);
    // 20 header bytes and 1 430 528 floats.
    ASSERT_EQ(file.size(), 5722132U);
    EXPECT_EQ(file, builtTable().compactBytes());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "JOPA");

    std::size_t reachable = 0;
    double largest = 0;
    for (std::size_t i = 0; i < ValueTable::StateCount; ++i) {
        const double full = builtTable().values()[i];
        const double compact = compactTable().values()[i];
        ASSERT_EQ(std::isnan(full), std::isnan(compact)) << "state " << i;
        if (!std::isnan(full)) {
            ++reachable;
            largest = std::max(largest, std::abs(full - compact));
            ASSERT_EQ(compact, static_cast<double>(static_cast<float>(full))) << "state " << i;
        }
    }
    EXPECT_EQ(reachable, 1430528U);
    EXPECT_LT(largest, 1e-4);
    EXPECT_NEAR(compactTable().value(strategy::AllCategories, 0), 248.4399894, 1e-4);
}

// Positions of seeded games of a random player: every kind of wait, early
// and late in the game.
std::vector<strategy::Position> samplePositions() {
    std::vector<strategy::Position> positions;
    player::RandomPolicy random(2024);
    for (std::uint64_t game = 0; game < 20; ++game) {
        const player::PlayedGame played = player::playGame(random, player::clockOfGame(game));
        strategy::CategoryMask open = strategy::AllCategories;
        int upper = 0;
        int score = 0;
        for (const strategy::TurnRecord& turn : played.turns) {
            for (int throwNumber = 1; throwNumber <= 3; ++throwNumber) {
                positions.push_back({open, upper,
                                     turn.throws[static_cast<std::size_t>(throwNumber - 1)],
                                     throwNumber, score});
            }
            const strategy::Entry entry =
                strategy::enter(turn.category, strategy::throwIndexOf(turn.throws[2]), upper);
            score += entry.points + entry.bonus;
            upper = entry.upperAfter;
            open =
                static_cast<strategy::CategoryMask>(open & ~strategy::categoryBit(turn.category));
        }
    }
    return positions;
}

TEST(CompactTable, AdvisesAsTheFullTable) {
    const std::vector<strategy::Position> positions = samplePositions();
    ASSERT_EQ(positions.size(), 900U);
    int sameChoice = 0;
    for (const strategy::Position& position : positions) {
        SCOPED_TRACE(testing::Message() << "open " << position.open << ", upper "
                                        << position.upperSum << ", throw " << position.throwNumber);
        const strategy::TurnAnalysis full(builtTable(), position.open, position.upperSum);
        const strategy::TurnAnalysis compact(compactTable(), position.open, position.upperSum);
        if (position.throwNumber < 3) {
            const strategy::HoldAdvice a = strategy::adviseHolds(full, position);
            const strategy::HoldAdvice b = strategy::adviseHolds(compact, position);
            EXPECT_NEAR(a.best.value, b.best.value, 0.01);
            // A different choice only where the two best are all but equal.
            if (a.best.holds == b.best.holds) {
                ++sameChoice;
            } else {
                EXPECT_LT(strategy::holdCost(full, position, b.best.holds), 0.01);
            }
        } else {
            const strategy::CategoryAdvice a = strategy::adviseCategory(full, position);
            const strategy::CategoryAdvice b = strategy::adviseCategory(compact, position);
            EXPECT_NEAR(a.best.value, b.best.value, 0.01);
            if (a.best.category == b.best.category) {
                ++sameChoice;
            } else {
                EXPECT_LT(strategy::categoryCost(full, position, b.best.category), 0.01);
            }
        }
    }
    EXPECT_GT(sameChoice, 890);
}

TEST(CompactTable, AccountOfAGameStillAddsUpExactly) {
    player::GreedyPolicy greedy;
    for (std::uint64_t game : {3U, 500U}) {
        const player::PlayedGame played = player::playGame(greedy, player::clockOfGame(game));
        const strategy::GameAccount account = strategy::accountGame(compactTable(), played.turns);
        EXPECT_EQ(account.score, played.score);
        EXPECT_NEAR(account.startValue + account.luck - account.loss, played.score, 1e-9);
        EXPECT_NEAR(account.loss, strategy::accountGame(builtTable(), played.turns).loss, 0.01);
    }
}

// FNV-1a, as the header's hash is defined, for bytes a test changed.
std::uint32_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t hash = 2166136261U;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619U;
    }
    return hash;
}

void setWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

void rehash(std::vector<std::uint8_t>& bytes) {
    setWord(bytes, 12, fnv1a(bytes.data() + 20, bytes.size() - 20));
}

void setFloat(std::vector<std::uint8_t>& bytes, std::size_t value, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    setWord(bytes, 20 + 4 * value, bits);
    rehash(bytes);
}

// Where the value of a state lies among the file's values: the reachable
// states come in index order.
std::size_t valueOf(strategy::CategoryMask open, int upper) {
    std::size_t before = 0;
    for (std::size_t i = 0; i < ValueTable::index(open, upper); ++i) {
        before += strategy::isReachable(static_cast<strategy::CategoryMask>(i / 64),
                                        static_cast<int>(i % 64))
                      ? 1
                      : 0;
    }
    return before;
}

// States whose largest possible rest is plain: chance alone scores at most
// 30; the sixes alone 30, and the bonus too from 33 up, never from 32.
const strategy::CategoryMask ChanceAlone = strategy::categoryBit(strategy::ChanceCategory);
const strategy::CategoryMask SixesAlone = strategy::categoryBit(5);

struct BadFile {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
    // A word of the reason given.
    const char* reason;
};

TEST(CompactTable, RefusesWhatIsNoSuchTable) {
    const std::vector<BadFile> cases{
        {"empty", [](auto& b) { b.clear(); }, "too short"},
        {"header cut short", [](auto& b) { b.resize(19); }, "too short"},
        {"the full table's first bytes", [](auto& b) { std::fill(b.begin(), b.begin() + 8, 0); },
         "magic"},
        {"a later version", [](auto& b) { setWord(b, 4, 2); }, "version 2"},
        {"another count", [](auto& b) { setWord(b, 8, 1430527); }, "1430527 values"},
        {"the word after the hash", [](auto& b) { setWord(b, 16, 1); },
         "reserved header word is 1, not 0"},
        {"values cut short", [](auto& b) { b.pop_back(); }, "cut short"},
        {"half the values", [](auto& b) { b.resize(b.size() / 2); }, "cut short"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, "too long"},
        {"a changed byte", [](auto& b) { b[1000] ^= 0x10; }, "damaged"},
        {"a NaN", [](auto& b) { setFloat(b, 5000, std::nanf("")); }, "impossible value"},
        {"an infinity", [](auto& b) { setFloat(b, 5000, INFINITY); }, "impossible value"},
        {"a negative value", [](auto& b) { setFloat(b, 9000, -1); }, "impossible value"},
        // The first value is the game's end, which is worth nothing.
        {"points after the end", [](auto& b) { setFloat(b, 0, 1); }, "impossible value"},
        {"a forged 1e20", [](auto& b) { setFloat(b, 9000, 1e20F); }, "impossible value"},
        {"more than chance can score",
         [](auto& b) { setFloat(b, valueOf(ChanceAlone, 63), 30.5F); }, "impossible value"},
        {"the bonus where it can no longer come",
         [](auto& b) { setFloat(b, valueOf(SixesAlone, 32), 31); }, "impossible value"},
        {"more than the sixes and the bonus",
         [](auto& b) { setFloat(b, valueOf(SixesAlone, 33), 80.5F); }, "impossible value"},
        {"another start", [](auto& b) { setFloat(b, valueOf(strategy::AllCategories, 0), 250); },
         "start"},
    };
    const std::vector<std::uint8_t> good = builtTable().compactBytes();
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        std::vector<std::uint8_t> bytes = good;
        bad.spoil(bytes);
        std::string error;
        EXPECT_FALSE(ValueTable::fromBytes(bytes, &error).has_value());
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
        EXPECT_FALSE(ValueTable::fromBytes(bytes).has_value());
    }
    // The same bytes unspoilt load, and rehashed values that can be ones
    // too: up to the most each state's rest can score.
    EXPECT_TRUE(ValueTable::fromBytes(good).has_value());
    std::vector<std::uint8_t> changed = good;
    setFloat(changed, 9000, 12.5F);
    setFloat(changed, valueOf(ChanceAlone, 63), 30);
    setFloat(changed, valueOf(SixesAlone, 32), 30);
    setFloat(changed, valueOf(SixesAlone, 33), 80);
    std::string error;
    EXPECT_TRUE(ValueTable::fromBytes(changed, &error).has_value()) << error;
}

TEST(CompactTable, LoadsFromAFileAndRefusesWhatIsNone) {
    std::string error;
    const std::optional<ValueTable> loaded = ValueTable::loadCompact(STRATEGY_COMPACT, &error);
    ASSERT_TRUE(loaded.has_value()) << error;
    EXPECT_EQ(loaded->value(strategy::AllCategories, 0),
              compactTable().value(strategy::AllCategories, 0));

    const struct {
        const char* path;
        const char* reason;
    } cases[]{
        {"/nonexistent/values32.bin", "cannot open"},
        // A file that never ends is read no further than a table's size.
        {"/dev/zero", "magic"},
        {STRATEGY_VALUES, "magic"},
        {"/", "cannot read"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.path);
        error.clear();
        EXPECT_FALSE(ValueTable::loadCompact(bad.path, &error).has_value());
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }

    // The table and one byte more: the file is read past the table's size.
    std::vector<std::uint8_t> longer = readFile(STRATEGY_COMPACT);
    longer.push_back(0);
    const std::string path = testing::TempDir() + "jatsi-longer-table.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(longer.data()),
               static_cast<std::streamsize>(longer.size()));
    error.clear();
    EXPECT_FALSE(ValueTable::loadCompact(path, &error).has_value());
    EXPECT_NE(error.find("is too long (5722133 bytes"), std::string::npos) << error;
    std::remove(path.c_str());
}

} // namespace
