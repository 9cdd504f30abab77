// Whole games through the game's own loop on the headless host, each key
// derived from the wait the game offers and the state it shows: the host
// reads the game's state, the game knows nothing of the player.
#pragma once

#include "hosts/headless/headless_host.h"
#include "state/state.h"
#include "strategy/account.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace player {

// What a player does at each wait.
class Policy {
public:
    virtual ~Policy() = default;
    virtual strategy::HoldMask holds(const strategy::Position& position) = 0;
    virtual int category(const strategy::Position& position) = 0;
};

// Always the advice: the best hold and the best category.
class OptimalPolicy : public Policy {
public:
    explicit OptimalPolicy(const strategy::ValueTable& table) : table_(table) {}
    strategy::HoldMask holds(const strategy::Position& position) override;
    int category(const strategy::Position& position) override;

private:
    const strategy::TurnAnalysis& turnOf(const strategy::Position& position);

    const strategy::ValueTable& table_;
    // The three waits of a turn share one analysis.
    std::unique_ptr<strategy::TurnAnalysis> turn_;
};

// For now only: holds the dice of the face it has most of (the higher face
// on a tie) and enters the open category that scores most (the first in
// menu order on a tie).
class GreedyPolicy : public Policy {
public:
    strategy::HoldMask holds(const strategy::Position& position) override;
    int category(const strategy::Position& position) override;
};

// Any holds and any open category, evenly at random.
class RandomPolicy : public Policy {
public:
    explicit RandomPolicy(std::uint64_t seed) : random_(seed) {}
    strategy::HoldMask holds(const strategy::Position& position) override;
    int category(const strategy::Position& position) override;

private:
    std::mt19937_64 random_;
};

// Answers every wait of the turns with the policy's keys, taken from the
// offer, and records the game as the strategy's account reads it.
class PolicyHost : public hosts::headless::HeadlessHost {
public:
    explicit PolicyHost(Policy& policy) : policy_(policy) {}
    // The state of the game this host serves; set before the game starts.
    void watch(const game::GameState& state) { state_ = &state; }
    void offerInput(const platform::InputOffer& offer) override;

    std::vector<strategy::TurnRecord> turns;

private:
    Policy& policy_;
    const game::GameState* state_ = nullptr;
    int turnNumber_ = 0;
    int holdWaits_ = 0;
};

struct PlayedGame {
    // The grand total on the game's own sheet.
    int score = 0;
    std::vector<strategy::TurnRecord> turns;
};

// Start-up and the fifteen turns of one game, its dice seeded from the
// clock reading (seconds since midnight, in hundredths) as a real start
// seeds them; the top-ten phase is left out.
PlayedGame playGame(Policy& policy, float clockSeconds);

// A distinct clock reading for each game number below 8 640 000.
float clockOfGame(std::uint64_t game);

} // namespace player
