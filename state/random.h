// The dice's random numbers: SplitMix64, seeded from the time of day.
#pragma once

#include "state/game.h"
#include "state/state.h"

namespace game {

// Seeds from the host's clock, in hundredths of a second since midnight.
void seedRandom(Game& game);
// Starts the sequence from a given clock reading (what seedRandom does with it).
void seedRandomFrom(GameState& state, float secondsSinceMidnight);
// The next number u, 0 <= u < 1, a whole multiple of 2^-24.
float randomUnit(GameState& state);
// 1 + floor(6u), computed exactly: in single precision 6u can round up to 6.
std::int16_t dieFromUnit(float unit);
// A die thrown with the next number of the sequence.
std::int16_t throwDie(GameState& state);

} // namespace game
