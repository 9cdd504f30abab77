#include "state/random.h"

#include <cmath>

namespace game {

namespace {

// SplitMix64: one addition and a mix per number, every seed a full sequence.
std::uint64_t nextRandomBits(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr int UnitBits = 24;

} // namespace

void seedRandom(Game& game) {
    seedRandomFrom(game.state, game.host.process.secondsSinceMidnight());
}

void seedRandomFrom(GameState& state, float secondsSinceMidnight) {
    // Clock readings a hundredth apart give different sequences.
    const long long hundredths = std::llround(static_cast<double>(secondsSinceMidnight) * 100.0);
    state.randomState = static_cast<std::uint64_t>(hundredths);
}

float randomUnit(GameState& state) {
    const std::uint64_t top = nextRandomBits(state.randomState) >> (64 - UnitBits);
    return static_cast<float>(top) / static_cast<float>(1U << UnitBits);
}

std::int16_t dieFromUnit(float unit) {
    return static_cast<std::int16_t>(1 +
                                     static_cast<int>(std::floor(6.0 * static_cast<double>(unit))));
}

std::int16_t throwDie(GameState& state) {
    return dieFromUnit(randomUnit(state));
}

} // namespace game
