// Numbers with fixed decimals, written with whole numbers only, against the
// texts printf's "%.Nf" gives: a pinned table of the edges (ties to even on
// the exact value, values a multiplication by 10^N would round the wrong
// way, negatives and zeros, huge and tiny values, NaN and infinities), and
// the C library itself over many random doubles of every magnitude.
#include "strategy/decimals.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

using strategy::fixedDecimals;

struct Case {
    double value;
    int decimals;
    const char* text;
};

TEST(FixedDecimals, WritesWhatPrintfWrites) {
    const Case cases[] = {
        {0.0, 2, "0.00"},
        {-0.0, 2, "-0.00"},
        {-0.0001, 3, "-0.000"},
        {0.125, 2, "0.12"}, // a tie, exact in binary: to the even digit
        {0.375, 2, "0.38"},
        {-0.125, 2, "-0.12"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {1.005, 2, "1.00"}, // 1.00499999999999989...: down, though 1.005 * 100 is 100.5
        {0.615, 2, "0.61"}, // 0.61499999999999999...
        {2.675, 2, "2.67"},
        {1.0005, 3, "1.000"}, // 1.000499999999999945...
        {254.58964, 4, "254.5896"},
        {254.58965, 4, "254.5897"},
        {-7.05, 2, "-7.05"},
        {-12.3456, 3, "-12.346"},
        {0.0005, 3, "0.001"}, // 0.000500000000000000010...: up
        {0.00049999, 3, "0.000"},
        {99.995, 2, "100.00"}, // 99.995000000000000995...: up to the next hundred
        {1575.0, 3, "1575.000"},
        {9007199254740993.0, 1, "9007199254740992.0"},
        {1e20, 2, "100000000000000000000.00"},
        {std::ldexp(1.0, 100), 0, "1267650600228229401496703205376"},
        {std::numeric_limits<double>::denorm_min(), 4, "0.0000"},
        {-std::numeric_limits<double>::denorm_min(), 4, "-0.0000"},
        {std::numeric_limits<double>::infinity(), 2, "inf"},
        {-std::numeric_limits<double>::infinity(), 3, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), 2, "-nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.text)
            << "%." << c.decimals << "f of " << c.value;
    }
}

TEST(FixedDecimals, AgreesWithTheCLibraryAtRandom) {
    std::mt19937_64 random(27);
    std::array<char, 400> written{};
    int compared = 0;
    for (int i = 0; i < 200'000; ++i) {
        // Every finite double is as likely as any other bit pattern; half of
        // them points a game's values can reach, with ties among them.
        double value = std::bit_cast<double>(random());
        if (i % 2 == 0) {
            value = static_cast<double>(static_cast<std::int64_t>(random() % 400'000) - 200'000) /
                    static_cast<double>(std::array{8, 16, 100, 1000}[random() % 4]);
        }
        if (!std::isfinite(value)) {
            continue;
        }
        const int decimals = static_cast<int>(random() % 5);
        std::snprintf(written.data(), written.size(), "%.*f", decimals, value);
        ASSERT_EQ(fixedDecimals(value, decimals), written.data())
            << "bits " << std::bit_cast<std::uint64_t>(value);
        ++compared;
    }
    EXPECT_GT(compared, 150'000);
}

} // namespace
