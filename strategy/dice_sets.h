// The dice as the strategy counts them: a throw is the five sorted dice, a
// keep the dice held before a throw (none to all five), both as multisets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace strategy {

constexpr int FaceCount = 6;
// Multisets of five dice of six faces, and of none to five of them.
constexpr int ThrowCount = 252;
constexpr int KeepCount = 462;

// How many dice show each face, face 1 first.
using FaceCounts = std::array<std::uint8_t, FaceCount>;

// The five dice ascending, values 1..6, as GameState::dice holds them.
using Dice = std::array<int, 5>;

// Keeps are numbered by size from five dice down, so the throws come first
// (keep k < ThrowCount is throw k) and a keep with one more die always has a
// smaller number than the keep itself; the empty keep is the last.
struct DiceSets {
    std::array<FaceCounts, KeepCount> counts{};
    std::array<std::uint8_t, KeepCount> size{};
    // The keep with one more die showing face f + 1; only for keeps of fewer
    // than five dice.
    std::array<std::array<std::uint16_t, FaceCount>, KeepCount> withFace{};
    // Every distinct keep that can be held from throw t, as the slice
    // subKeeps[subKeepBegin[t] .. subKeepBegin[t + 1]).
    std::array<std::uint16_t, ThrowCount + 1> subKeepBegin{};
    std::vector<std::uint16_t> subKeeps;
    // The sorted dice of each throw.
    std::array<Dice, ThrowCount> dice{};

    static constexpr int EmptyKeep = KeepCount - 1;

    // The number of the keep with these counts; at most five dice in all.
    // Found by adding the dice one by one from the empty keep: no index of
    // every counts vector is kept.
    int keepOf(const FaceCounts& faces) const;
};

// Built once; constant afterwards.
const DiceSets& diceSets();

} // namespace strategy
