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

// Every value of the compact table next to the full table's, and a check
// that a row's values are what the compact form kept of them.
TEST(CompactTable, BuiltFileIsSmallAndWithinAStepOfTheFullTable) {
    const std::vector<std::uint8_t> file = readFile(STRATEGY_COMPACT);
    // What any web host sends, compressing or not.
    EXPECT_LE(file.size(), 1000000U);
    EXPECT_EQ(file, builtTable().compactBytes());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "JOPA");

    std::size_t reachable = 0;
    double largest = 0;
    for (std::size_t i = 0; i < ValueTable::StateCount; ++i) {
        const auto open = static_cast<strategy::CategoryMask>(i / 64);
        const auto upper = static_cast<int>(i % 64);
        const double full = builtTable().values()[i];
        const double compact = compactTable().value(open, upper);
        ASSERT_EQ(std::isnan(full), std::isnan(compact)) << "state " << i;
        if (!std::isnan(full)) {
            ++reachable;
            largest = std::max(largest, std::abs(full - compact));
            // Whole steps of 1/1024, the nearest one.
            ASSERT_EQ(compact, std::round(full * 1024) / 1024) << "state " << i;
        }
    }
    EXPECT_EQ(reachable, 1430528U);
    EXPECT_LE(largest, 1.0 / 2048 + 1e-9);
    EXPECT_NEAR(compactTable().value(strategy::AllCategories, 0), 248.4399894, 1e-3);
    // Beyond 63 the upper total counts as 63, as in the full table.
    const auto noNumberRows = static_cast<strategy::CategoryMask>(strategy::AllCategories & ~0x3FU);
    EXPECT_EQ(compactTable().value(noNumberRows, 70), compactTable().value(noNumberRows, 63));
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

// Seeded random positions over the whole game: any open categories, any
// upper total they can have, any throw and dice.
std::vector<strategy::Position> randomPositions(std::size_t count) {
    std::mt19937_64 random(28);
    std::vector<strategy::Position> positions;
    while (positions.size() < count) {
        strategy::Position position;
        position.open = static_cast<strategy::CategoryMask>(
            std::uniform_int_distribution<int>(1, strategy::AllCategories)(random));
        position.upperSum = std::uniform_int_distribution<int>(0, 63)(random);
        if (!strategy::isReachable(position.open, position.upperSum)) {
            continue;
        }
        for (auto& die : position.dice) {
            die = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 6)(random));
        }
        std::sort(position.dice.begin(), position.dice.end());
        position.throwNumber = std::uniform_int_distribution<int>(1, 3)(random);
        positions.push_back(position);
    }
    return positions;
}

TEST(CompactTable, AdvisesAsTheFullTable) {
    std::vector<strategy::Position> positions = samplePositions();
    ASSERT_EQ(positions.size(), 900U);
    const std::vector<strategy::Position> random = randomPositions(100000);
    positions.insert(positions.end(), random.begin(), random.end());
    std::size_t sameChoice = 0;
    double farthest = 0;
    for (const strategy::Position& position : positions) {
        SCOPED_TRACE(testing::Message() << "open " << position.open << ", upper "
                                        << position.upperSum << ", throw " << position.throwNumber);
        const strategy::TurnAnalysis full(builtTable(), position.open, position.upperSum);
        const strategy::TurnAnalysis compact(compactTable(), position.open, position.upperSum);
        // A different best choice only where the full table has the two all
        // but equal: within 0.001.
        if (position.throwNumber < 3) {
            const strategy::HoldAdvice a = strategy::adviseHolds(full, position);
            const strategy::HoldAdvice b = strategy::adviseHolds(compact, position);
            farthest = std::max(farthest, std::abs(a.best.value - b.best.value));
            if (a.best.holds == b.best.holds) {
                ++sameChoice;
            } else {
                ASSERT_LT(strategy::holdCost(full, position, b.best.holds), 0.001);
            }
        } else {
            const strategy::CategoryAdvice a = strategy::adviseCategory(full, position);
            const strategy::CategoryAdvice b = strategy::adviseCategory(compact, position);
            farthest = std::max(farthest, std::abs(a.best.value - b.best.value));
            if (a.best.category == b.best.category) {
                ++sameChoice;
            } else {
                ASSERT_LT(strategy::categoryCost(full, position, b.best.category), 0.001);
            }
        }
    }
    EXPECT_LT(farthest, 0.01);
    EXPECT_GT(sameChoice, positions.size() * 99 / 100);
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

void setWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(word >> (8 * i));
    }
}

// FNV-1a, as the header's hash is defined, for bytes a test changed.
void rehash(std::vector<std::uint8_t>& bytes) {
    std::uint32_t hash = 2166136261U;
    for (std::size_t i = 20; i < bytes.size(); ++i) {
        hash = (hash ^ bytes[i]) * 16777619U;
    }
    setWord(bytes, 12, hash);
}

// The built table's values with some changed, coded as the tool codes them.
using Values = std::vector<double>;
std::vector<std::uint8_t> codedWith(const std::function<void(Values&)>& change) {
    Values values(builtTable().values().begin(), builtTable().values().end());
    change(values);
    return strategy::compactBytesOf(values);
}

double& at(Values& values, strategy::CategoryMask open, int upper) {
    return values[ValueTable::index(open, upper)];
}

// States whose largest possible rest is plain: chance alone scores at most
// 30; the sixes alone 30, and the bonus too from 33 up, never from 32.
const strategy::CategoryMask ChanceAlone = strategy::categoryBit(strategy::ChanceCategory);
const strategy::CategoryMask SixesAlone = strategy::categoryBit(5);
// Ones and chance open: a row whose value rises with the upper total.
const strategy::CategoryMask OnesAndChance = strategy::categoryBit(0) | ChanceAlone;

struct BadFile {
    const char* name;
    std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> spoil;
    // A word of the reason given.
    const char* reason;
};

using Bytes = std::vector<std::uint8_t>;

TEST(CompactTable, RefusesWhatIsNoSuchTable) {
    const std::vector<BadFile> cases{
        {"empty", [](Bytes) { return Bytes{}; }, "too short"},
        {"header cut short", [](Bytes b) { return b.resize(19), b; }, "too short"},
        {"the full table's first bytes",
         [](Bytes b) { return std::fill(b.begin(), b.begin() + 8, 0), b; }, "magic"},
        {"another version", [](Bytes b) { return setWord(b, 4, 1), b; }, "version 1"},
        {"another count", [](Bytes b) { return setWord(b, 8, 1430527), b; }, "1430527 values"},
        {"the word after the hash", [](Bytes b) { return setWord(b, 16, 1), b; },
         "reserved header word is 1, not 0"},
        {"a byte short", [](Bytes b) { return b.pop_back(), b; }, "damaged"},
        {"a byte too many", [](Bytes b) { return b.push_back(0), b; }, "damaged"},
        {"a changed byte", [](Bytes b) { return b[1000] ^= 0x10, b; }, "damaged"},
        {"more than a table may take", [](Bytes b) { return b.resize(1000001), rehash(b), b; },
         "too long (1000001 bytes"},
        // Rehashed, so that only the coding itself shows the fault.
        {"values cut short, rehashed", [](Bytes b) { return b.resize(b.size() / 2), rehash(b), b; },
         "cut short"},
        {"a byte too many, rehashed", [](Bytes b) { return b.push_back(0), rehash(b), b; },
         "too long"},
        {"a negative value",
         [](Bytes) { return codedWith([](Values& v) { at(v, ChanceAlone, 5) = -1; }); },
         "impossible value"},
        // The end of the game is worth nothing.
        {"points after the end",
         [](Bytes) { return codedWith([](Values& v) { at(v, 0, 0) = 1; }); }, "impossible value"},
        {"more than chance can score",
         [](Bytes) { return codedWith([](Values& v) { at(v, ChanceAlone, 63) = 30.5; }); },
         "impossible value"},
        {"the bonus where it can no longer come",
         [](Bytes) { return codedWith([](Values& v) { at(v, SixesAlone, 32) = 31; }); },
         "impossible value"},
        {"more than the sixes and the bonus",
         [](Bytes) { return codedWith([](Values& v) { at(v, SixesAlone, 33) = 80.5; }); },
         "impossible value"},
        {"less at a higher upper total",
         [](Bytes) {
             return codedWith(
                 [](Values& v) { at(v, OnesAndChance, 60) = at(v, OnesAndChance, 0) - 1; });
         },
         "impossible value"},
        {"far above the first value of its row",
         [](Bytes) {
             return codedWith([](Values& v) {
                 for (int upper = 0; upper < 63; ++upper) {
                     at(v, strategy::AllCategories & ~0x3FU, upper) = 10;
                 }
                 at(v, strategy::AllCategories & ~0x3FU, 63) = 61;
             });
         },
         "impossible value"},
        {"another start",
         [](Bytes) {
             return codedWith([](Values& v) { at(v, strategy::AllCategories, 0) = 250; });
         },
         "start"},
    };
    const Bytes good = builtTable().compactBytes();
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const Bytes bytes = bad.spoil(good);
        std::string error;
        EXPECT_FALSE(ValueTable::fromBytes(bytes, &error).has_value());
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
        EXPECT_FALSE(ValueTable::fromBytes(bytes).has_value());
    }
    // The same bytes unspoilt load, and values that can be ones do too: up
    // to the most each state's rest can score.
    EXPECT_TRUE(ValueTable::fromBytes(good).has_value());
    std::string error;
    const Bytes possible = codedWith([](Values& v) {
        at(v, ChanceAlone, 63) = 30;
        // A row rises by the bonus at most; from 63 the bonus is had.
        for (int upper = 0; upper < 64; ++upper) {
            at(v, SixesAlone, upper) = upper >= 33 && upper < 63 ? 80 : 30;
        }
    });
    const std::optional<ValueTable> changed = ValueTable::fromBytes(possible, &error);
    ASSERT_TRUE(changed.has_value()) << error;
    EXPECT_EQ(changed->value(SixesAlone, 33), 80);
}

// Bytes changed inside the coding and rehashed, as a forger would: each
// is refused with a reason, or gives a table the checks let through, and
// none reads outside the bytes or the tables (the sanitizers' builds see
// that). In each part of the payload: the frequencies, the symbols, the raw
// bits.
TEST(CompactTable, ForgedCodingIsRefusedOrStaysWithinBounds) {
    const Bytes good = builtTable().compactBytes();
    const std::size_t frequencies = 24;
    const std::size_t symbols = frequencies + 18 * 49 * 2;
    const std::size_t raw = symbols + (good[20] | good[21] << 8 | good[22] << 16);
    std::mt19937 random(7);
    std::size_t refused = 0;
    for (const auto& [from, to] :
         {std::pair{std::size_t{20}, frequencies}, std::pair{frequencies, symbols},
          std::pair{symbols, raw}, std::pair{raw, good.size()}}) {
        for (int trial = 0; trial < 12; ++trial) {
            Bytes bytes = good;
            const std::size_t at = std::uniform_int_distribution<std::size_t>(from, to - 1)(random);
            bytes[at] = static_cast<std::uint8_t>(
                bytes[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
            rehash(bytes);
            SCOPED_TRACE(testing::Message() << "byte " << at);
            std::string error;
            const std::optional<ValueTable> table = ValueTable::fromBytes(bytes, &error);
            if (!table) {
                ++refused;
                EXPECT_NE(error.find("the value table "), std::string::npos) << error;
            } else {
                EXPECT_NEAR(table->value(strategy::AllCategories, 0), 248.4399894, 1e-3);
            }
        }
    }
    // Nearly every change shows: a raw bit may move a value and no more.
    EXPECT_GT(refused, 30U);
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

    // A file longer than any table: it is read one byte past the limit.
    std::vector<std::uint8_t> longer = readFile(STRATEGY_COMPACT);
    longer.resize(ValueTable::CompactFileLimit + 1);
    const std::string path = testing::TempDir() + "jatsi-longer-table.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(longer.data()),
               static_cast<std::streamsize>(longer.size()));
    error.clear();
    EXPECT_FALSE(ValueTable::loadCompact(path, &error).has_value());
    EXPECT_NE(error.find("is too long (1000001 bytes"), std::string::npos) << error;
    std::remove(path.c_str());
}

} // namespace
