/*
 * Checks the game's random numbers: draws from a seeded state lie on a grid in [0, 1), they map to
 * die faces in six equal bands, and equal clock seeds repeat a sequence while close ones do not.
 */
#include "state/random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(RandomUnit, WholeMultiplesOfTwoToTheMinus24InTheUnitInterval) {
    game::GameState state;
    game::seedRandomFrom(state, 45296.17F);
    std::set<int> faces;
    for (int i = 0; i < 10000; ++i) {
        const float unit = game::randomUnit(state);
        ASSERT_GE(unit, 0.0F);
        ASSERT_LT(unit, 1.0F);
        // 16777216 is 2 to the 24th; scaling by a power of two is exact in a double, so a
        // fractional part left here can only come from the draw.
        const double scaled = static_cast<double>(unit) * 16777216.0;
        ASSERT_EQ(scaled, std::floor(scaled));
        faces.insert(game::dieFromUnit(unit));
    }
    EXPECT_EQ(faces, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST(DieFromUnit, SixEqualBandsWithTheTopUnitStillSix) {
    EXPECT_EQ(game::dieFromUnit(0.0F), 1);
    EXPECT_EQ(game::dieFromUnit(1.0F / 6.0F - 0x1p-24F), 1);
    // 6 * 0.5 is exactly 3, the lower edge of the fourth band.
    EXPECT_EQ(game::dieFromUnit(0.5F), 4);
    // 6u rounds to 6.0 in single precision for the largest u; the die must stay 6.
    EXPECT_EQ(game::dieFromUnit(1.0F - 0x1p-24F), 6);
}

TEST(SeedRandom, ClockReadingsAHundredthApartGiveDifferentSequences) {
    game::GameState first;
    game::GameState second;
    game::GameState again;
    game::seedRandomFrom(first, 3600.00F);
    game::seedRandomFrom(second, 3600.01F);
    game::seedRandomFrom(again, 3600.00F);
    std::vector<float> a;
    std::vector<float> b;
    std::vector<float> c;
    for (int i = 0; i < 8; ++i) {
        a.push_back(game::randomUnit(first));
        b.push_back(game::randomUnit(second));
        c.push_back(game::randomUnit(again));
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
}

} // namespace
