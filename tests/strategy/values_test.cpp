#include "strategy/values.h"
#include "value_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using strategy::categoryBit;
using strategy::CategoryMask;
using strategy::ValueTable;
using strategy_test::builtTable;

constexpr int Ones = 0;
constexpr int Sixes = 5;
constexpr int Pair = 6;
constexpr int FullHouse = 10;
constexpr int SmallStraight = 11;
constexpr int LargeStraight = 12;
constexpr int Jatsi = strategy::JatsiCategory;
constexpr int Chance = strategy::ChanceCategory;

TEST(ValueTable, NewGameIsWorthWhatIndependentSolversFind) {
    // Published solvers for these rules give 248.4399894 and 248.4400677.
    const double value = builtTable().value(strategy::AllCategories, 0);
    EXPECT_NEAR(value, 248.440, 0.001);
    EXPECT_NEAR(value, 248.4399894, 1e-6);
}

// Five of a kind within three throws, holding the most common face: the
// chain on the count m of that face. A fresh throw of five gives m = 1..5
// with 5/54 (6*5*4*3*2/6^5 = 720/7776), 25/36 (5400/7776), 125/648
// (1500/7776), 25/1296 (150/7776) and 1/1296 (6/7776). Holding one die of
// an all-different throw and throwing four gives the same spread as
// throwing all five again. Holding m dice and throwing 5 - m:
//   from 2: 5 with 1/216, 4 with 15/216, 3 with 80/216 (three equal of
//           another face count), else 2;
//   from 3: 5 with 1/36, 4 with 10/36, else 3;
//   from 4: 5 with 1/6.
// Two steps from the first throw sum to 347897/7558272 (6^10 / 8 =
// 7558272), about 0.0460286.
constexpr double JatsiProbability = 347897.0 / 7558272.0;
// Chance alone: each die apart. The third throw is worth 3.5; before it a
// die is kept at 4 or more: (4 + 5 + 6) / 6 + 3/6 * 3.5 = 4.25; before the
// second one at 5 or more: (5 + 6) / 6 + 4/6 * 4.25 = 14/3. Five dice: 70/3.
constexpr double ChanceAlone = 70.0 / 3.0;
// Ones alone with the number rows at 62: a single 1 brings the bonus, so
// every 1 is held. Each die misses in three throws with (5/6)^3 = 125/216:
// 5 * 91/216 ones on average, and the bonus unless all fifteen throws of a
// die miss.
const double OnesOneShortOfBonus = 5.0 * 91.0 / 216.0 + 50.0 * (1.0 - std::pow(5.0 / 6.0, 15));

struct EndState {
    const char* name;
    CategoryMask open;
    int upper;
    double value;
};

const std::vector<EndState> EndStates{
    {"Jatsi alone", categoryBit(Jatsi), 0, 50.0 * JatsiProbability},
    {"Jatsi alone, bonus reached", categoryBit(Jatsi), 63, 50.0 * JatsiProbability},
    {"Chance alone", categoryBit(Chance), 40, ChanceAlone},
    {"Ones alone, one short of the bonus", categoryBit(Ones), 62, OnesOneShortOfBonus},
    {"Ones alone, the bonus out of reach", categoryBit(Ones), 57, 5.0 * 91.0 / 216.0},
};

TEST(ValueTable, HandCheckedEndStates) {
    for (const EndState& state : EndStates) {
        SCOPED_TRACE(state.name);
        const ValueTable alone = ValueTable::compute(1, state.open);
        EXPECT_NEAR(alone.value(state.open, state.upper), state.value, 1e-9);
        EXPECT_NEAR(builtTable().value(state.open, state.upper), state.value, 1e-9);
    }
}

TEST(ValueTable, ComputedInProcessAgreesWithTheBuiltFile) {
    const CategoryMask within = categoryBit(Ones) | categoryBit(Sixes) | categoryBit(Pair) |
                                categoryBit(FullHouse) | categoryBit(SmallStraight) |
                                categoryBit(LargeStraight);
    const ValueTable computed = ValueTable::compute(3, within);
    int compared = 0;
    for (unsigned open = 0; open <= strategy::AllCategories; ++open) {
        for (int upper = 0; upper < strategy::UpperStates; ++upper) {
            const double value = computed.value(static_cast<CategoryMask>(open), upper);
            if ((open & ~static_cast<unsigned>(within)) != 0) {
                ASSERT_TRUE(std::isnan(value));
                continue;
            }
            const double built = builtTable().value(static_cast<CategoryMask>(open), upper);
            ASSERT_EQ(std::isnan(value), std::isnan(built)) << open << " " << upper;
            if (!std::isnan(value)) {
                ASSERT_NEAR(value, built, 1e-12) << open << " " << upper;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 64 * 4);
}

TEST(ValueTable, ValuesGrowWithEveryOpenCategory) {
    // An open category can always take a 0, so opening one more never costs.
    const ValueTable& table = builtTable();
    int compared = 0;
    for (unsigned open = 1; open <= strategy::AllCategories; open += 97) {
        for (int upper = 0; upper < strategy::UpperStates; upper += 7) {
            for (int c = 6; c < strategy::CategoryCount; ++c) {
                const auto fewer = static_cast<CategoryMask>(open & ~categoryBit(c));
                if (fewer == open ||
                    !strategy::isReachable(static_cast<CategoryMask>(open), upper)) {
                    continue;
                }
                EXPECT_GE(table.value(static_cast<CategoryMask>(open), upper),
                          table.value(fewer, upper));
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(IsReachable, UpperTotalsTheFilledRowsCanMake) {
    struct Case {
        const char* name;
        CategoryMask open;
        int upper;
        bool reachable;
    };
    const CategoryMask upperOpen = 0x3F;
    const std::vector<Case> cases{
        {"a new game", strategy::AllCategories, 0, true},
        {"a new game with points", strategy::AllCategories, 1, false},
        {"only sixes filled: 12",
         static_cast<CategoryMask>(strategy::AllCategories & ~categoryBit(Sixes)), 12, true},
        {"only sixes filled: 13",
         static_cast<CategoryMask>(strategy::AllCategories & ~categoryBit(Sixes)), 13, false},
        {"only sixes filled: 31",
         static_cast<CategoryMask>(strategy::AllCategories & ~categoryBit(Sixes)), 31, false},
        {"ones and twos filled: 15", static_cast<CategoryMask>(strategy::AllCategories & ~3U), 15,
         true},
        {"ones and twos filled: 16", static_cast<CategoryMask>(strategy::AllCategories & ~3U), 16,
         false},
        {"number rows filled: 63 and over",
         static_cast<CategoryMask>(strategy::AllCategories & ~upperOpen), 63, true},
        {"fours to sixes filled: bonus",
         static_cast<CategoryMask>(strategy::AllCategories & ~0x38U), 63, true},
        {"ones to threes filled: no bonus",
         static_cast<CategoryMask>(strategy::AllCategories & ~0x07U), 63, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strategy::isReachable(c.open, c.upper), c.reachable);
    }
}

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class ValueFile : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path.c_str()); }
    void write(const std::vector<char>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // load refuses the file at `file`, and says why.
    static void expectRefused(const std::string& file, const std::string& reason) {
        std::string error;
        EXPECT_FALSE(ValueTable::load(file, &error).has_value());
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // A file of this test's own: the tests run side by side, and other
    // checkouts' may run at the same time.
    std::string path = ::testing::TempDir() + "strategy_values_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                       std::to_string(getpid()) + ".bin";
};

TEST_F(ValueFile, SaveWritesTheBytesItLoaded) {
    ASSERT_TRUE(builtTable().save(path));
    const std::vector<char> expected = fileBytes(STRATEGY_VALUES);
    const std::vector<char> actual = fileBytes(path);
    EXPECT_EQ(actual.size(), std::size_t{16777216});
    EXPECT_TRUE(actual == expected);
}

TEST_F(ValueFile, TableOfSomeCategoriesIsNoTableForPlay) {
    // Its states beyond the two categories are NaN where play reaches them.
    const ValueTable small = ValueTable::compute(2, categoryBit(Chance) | categoryBit(Jatsi));
    ASSERT_TRUE(small.save(path));
    expectRefused(path, "does not hold the states that play can reach");
}

TEST_F(ValueFile, SaveWhereNoFileCanBeSaysWhy) {
    const std::string nowhere = path + ".missing/values.bin";
    std::string error;
    EXPECT_FALSE(builtTable().save(nowhere, &error));
    EXPECT_EQ(error, "cannot write " + nowhere + ".part");
}

TEST_F(ValueFile, LoadRefusesWrongSizesAndMissingValues) {
    expectRefused(path + ".missing", "cannot open the value table " + path + ".missing");
    const std::vector<char> bytes = fileBytes(STRATEGY_VALUES);
    ASSERT_EQ(bytes.size(), ValueTable::FileSize);

    write(std::vector<char>(bytes.begin(), bytes.end() - 8));
    expectRefused(path, "is not 16777216 bytes");
    std::vector<char> longer = bytes;
    longer.push_back(0);
    write(longer);
    expectRefused(path, "is not 16777216 bytes");

    // The new game's value made NaN (little-endian 0x7FF8000000000000).
    std::vector<char> hole = bytes;
    const std::size_t at = ValueTable::index(strategy::AllCategories, 0) * 8;
    for (int i = 0; i < 8; ++i) {
        hole[at + static_cast<std::size_t>(i)] = 0;
    }
    hole[at + 6] = static_cast<char>(0xF8);
    hole[at + 7] = 0x7F;
    write(hole);
    expectRefused(path, "does not hold the states that play can reach");

    write(bytes);
    const std::optional<ValueTable> loaded = ValueTable::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_NEAR(loaded->value(strategy::AllCategories, 0), 248.44, 0.001);
}

TEST_F(ValueFile, StoresLittleEndianDoubles) {
    // Chance alone at an upper total of 0 is 70/3, whatever the machine.
    std::ifstream in(STRATEGY_VALUES, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(ValueTable::index(categoryBit(Chance), 0) * 8));
    unsigned char bytes[8] = {};
    in.read(reinterpret_cast<char*>(bytes), 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = bits << 8 | bytes[i];
    }
    double value = 0;
    std::memcpy(&value, &bits, 8);
    EXPECT_NEAR(value, ChanceAlone, 1e-9);
}

} // namespace
