/*
 * Plays a game by answering the input offers its loop makes. playGame ties a PolicyHost to a new
 * game; at each wait the host turns the watched state into a position, asks its Policy for a hold
 * mask or a category, and queues the matching keys from the offer in typedAhead. The same answers
 * go into one record for each turn, which playGame returns with the grand total. The host must be
 * watching the state before the first offer arrives, and any wait other than for holds or a
 * category ends the game with an exception.
 */
#include "tools/optimal_player/policy_host.h"

#include "coach/coach.h"
#include "game/main_sequence.h"
#include "state/game.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace player {

using game::ScoreRow;

// Keeps the analysis while the open categories and the upper sum stay the same, so it is built at
// a turn's first wait and reused at the later ones. The sum is capped at BonusReached before
// comparing, so sums past it count as equal. The returned reference lasts until the next rebuild.
const strategy::TurnAnalysis& OptimalPolicy::turnOf(const strategy::Position& position) {
    if (!turn_ || turn_->open() != position.open ||
        turn_->upper() != std::min(position.upperSum, strategy::BonusReached)) {
        turn_ = std::make_unique<strategy::TurnAnalysis>(table_, position.open, position.upperSum);
    }
    return *turn_;
}

strategy::HoldMask OptimalPolicy::holds(const strategy::Position& position) {
    return strategy::adviseHolds(turnOf(position), position).best.holds;
}

int OptimalPolicy::category(const strategy::Position& position) {
    return strategy::adviseCategory(turnOf(position), position).best.category;
}

strategy::HoldMask GreedyPolicy::holds(const strategy::Position& position) {
    std::array<int, 7> count{};
    for (const int die : position.dice) {
        ++count[static_cast<std::size_t>(die)];
    }
    // Starting at 6 and replacing only on a strictly larger count lets the higher face win a tie.
    // Dice 2 2 5 5 6 move from 6 to 5, and 2 cannot displace 5; positions 2 and 3 are then held,
    // mask 0b01100.
    int face = 6;
    for (int f = 5; f >= 1; --f) {
        if (count[static_cast<std::size_t>(f)] > count[static_cast<std::size_t>(face)]) {
            face = f;
        }
    }
    strategy::HoldMask holds = 0;
    for (std::size_t p = 0; p < position.dice.size(); ++p) {
        if (position.dice[p] == face) {
            holds = static_cast<strategy::HoldMask>(holds | 1U << p);
        }
    }
    return holds;
}

int GreedyPolicy::category(const strategy::Position& position) {
    const int throwIndex = strategy::throwIndexOf(position.dice);
    int best = -1;
    // Below any score, so that an open category worth 0 points can still be chosen when nothing
    // better is open.
    int bestPoints = -1;
    for (int c = 0; c < strategy::CategoryCount; ++c) {
        if ((position.open & strategy::categoryBit(c)) == 0) {
            continue;
        }
        const int points =
            strategy::categoryPoints()
                .points[static_cast<std::size_t>(c)][static_cast<std::size_t>(throwIndex)];
        if (points > bestPoints) {
            best = c;
            bestPoints = points;
        }
    }
    return best;
}

strategy::HoldMask RandomPolicy::holds(const strategy::Position&) {
    return static_cast<strategy::HoldMask>(
        std::uniform_int_distribution<int>(0, strategy::HoldPatterns - 1)(random_));
}

int RandomPolicy::category(const strategy::Position& position) {
    const int open = std::popcount(position.open);
    int pick = std::uniform_int_distribution<int>(0, open - 1)(random_);
    for (int c = 0; c < strategy::CategoryCount; ++c) {
        // The test for an open category comes first, so closed ones do not use up pick. With 0, 3
        // and 7 open and pick 1, category 0 lowers pick to 0 and category 3 is returned.
        if ((position.open & strategy::categoryBit(c)) != 0 && pick-- == 0) {
            return c;
        }
    }
    throw std::logic_error("no open category");
}

void PolicyHost::offerInput(const platform::InputOffer& offer) {
    HeadlessHost::offerInput(offer);
    if (state_ == nullptr) {
        throw std::logic_error("the policy host watches no game");
    }
    // A changed turn number marks the first wait of a turn. turnNumber_ starts at 0, so turn 1
    // adds its record before turns.back() is used.
    if (state_->turnNumber != turnNumber_) {
        turnNumber_ = state_->turnNumber;
        holdWaits_ = 0;
        turns.emplace_back();
    }
    strategy::TurnRecord& record = turns.back();
    switch (offer.kind) {
    case platform::WaitKind::Holds: {
        // The dice keys 1..5 in order, then Enter.
        if (offer.keys.size() != game::DiceCount + 1 || holdWaits_ >= 2) {
            throw std::logic_error("a hold choice the turn does not have");
        }
        // The count is raised first, so the position gets throw 1 or 2, while the record's arrays
        // use one less.
        const strategy::Position position = coach::positionOf(*state_, ++holdWaits_);
        const strategy::HoldMask holds = policy_.holds(position);
        record.throws[static_cast<std::size_t>(holdWaits_ - 1)] = position.dice;
        record.holds[static_cast<std::size_t>(holdWaits_ - 1)] = holds;
        for (std::size_t p = 0; p < game::DiceCount; ++p) {
            if ((holds >> p & 1U) != 0) {
                typedAhead.push_back(offer.keys[p].key);
            }
        }
        typedAhead.push_back(offer.keys.back().key);
        return;
    }
    case platform::WaitKind::Category: {
        const strategy::Position position = coach::positionOf(*state_, 3);
        const int category = policy_.category(position);
        record.throws[2] = position.dice;
        record.category = category;
        // The offer lists the open categories in menu order.
        if (offer.keys.size() != static_cast<std::size_t>(std::popcount(position.open))) {
            throw std::logic_error("the menu does not list the open categories");
        }
        // Counts the open categories below the chosen one to find its menu line. With open 0b10110
        // and category 4, the bits below are 0b00110, so line is 2 and the third key is typed.
        const int line = std::popcount(static_cast<unsigned>(position.open) &
                                       (strategy::categoryBit(category) - 1U));
        typedAhead.push_back(offer.keys[static_cast<std::size_t>(line)].key);
        return;
    }
    case platform::WaitKind::Line:
    case platform::WaitKind::AnyKey:
        break;
    }
    throw std::logic_error("a wait the turns do not have");
}

PlayedGame playGame(Policy& policy, float clockSeconds) {
    PolicyHost host(policy);
    // Has to be set before startGame, which seeds the dice from this reading.
    host.clockSeconds = clockSeconds;
    const auto game = std::make_unique<game::Game>(host);
    host.watch(game->state);
    game::startGame(*game);
    for (std::int16_t turn = 1; turn <= game::TurnCount; ++turn) {
        game::playGameTurn(*game, turn);
    }
    return {game->state.rowScore[ScoreRow::GrandTotal], std::move(host.turns)};
}

// Game 8639999 is 86399.99 s; the nearest float is 86399.9921875, which still rounds to 8639999
// hundredths.
float clockOfGame(std::uint64_t game) {
    // Floats near a day's end are 1/128 s apart, finer than a hundredth, so
    // the seeding's rounding to hundredths gives back the game number.
    return static_cast<float>(static_cast<double>(game % 8640000U) / 100.0);
}

} // namespace player
