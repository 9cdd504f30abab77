// The best choice at each wait of a turn, and what every other choice costs.
// Values are expected final scores: the points already on the sheet plus
// the expected rest of the game under the best play from the choice on.
//
// Every call here takes positions that a game reaches; any other is a broken
// contract and aborts with what was broken (strategy/failure.h). Bad data
// never gets this far: the tables are refused, with a reason, as they load.
#pragma once

#include "strategy/values.h"

#include <memory>
#include <optional>
#include <vector>

namespace strategy {

// Bit p - 1 set: the die at position p of the sorted dice is held, as
// GameState::held numbers the positions.
using HoldMask = std::uint8_t;
constexpr int HoldPatterns = 32;

// A wait within a turn: after throw 1 or 2 the holds are chosen, after
// throw 3 the category.
struct Position {
    CategoryMask open = AllCategories;
    // The sum of the filled number rows; anything from 63 up counts as 63.
    int upperSum = 0;
    Dice dice{};
    int throwNumber = 1;
    // The grand total so far, bonus included.
    int scoreSoFar = 0;
};

struct HoldChoice {
    HoldMask holds = 0;
    double value = 0;
};

struct CategoryChoice {
    int category = 0;
    // What the dice score there, and the bonus that entering them earns.
    int points = 0;
    int bonus = 0;
    double value = 0;
};

// The turn's values for one state, made once and read by every wait of that
// turn.
class TurnAnalysis {
public:
    // The state must be one play reaches, and its successors in the table.
    TurnAnalysis(const ValueTable& table, CategoryMask open, int upperSum);

    CategoryMask open() const { return open_; }
    int upper() const { return upper_; }
    const TurnValues& values() const { return *values_; }
    const ValueTable& table() const { return *table_; }

    // The expected rest of the game from the start of this turn.
    double startValue() const { return values_->start; }

private:
    const ValueTable* table_;
    CategoryMask open_;
    int upper_;
    std::unique_ptr<TurnValues> values_;
};

// The throw index of sorted dice, which must be five sorted values 1..6.
int throwIndexOf(const Dice& dice);
// The keep that holding these positions of the sorted dice leaves.
int keepIndexOf(const Dice& dice, HoldMask holds);

// Every distinct keep of the position (throw 1 or 2), best first, each as
// the hold of the lowest positions that keep it; equal values keep that
// order. The position must be of the analysis's state.
std::vector<HoldChoice> rankHolds(const TurnAnalysis& turn, const Position& position);
// Every open category (throw 3), best first; equal values in menu order.
std::vector<CategoryChoice> rankCategories(const TurnAnalysis& turn, const Position& position);

// The value of one hold or one category, and how much it falls short of
// the best: the expected points a choice loses.
double holdValue(const TurnAnalysis& turn, const Position& position, HoldMask holds);
double categoryValue(const TurnAnalysis& turn, const Position& position, int category);
double holdCost(const TurnAnalysis& turn, const Position& position, HoldMask holds);
double categoryCost(const TurnAnalysis& turn, const Position& position, int category);

struct HoldAdvice {
    HoldChoice best;
    // The best keep other than the best one; none when the dice allow one keep.
    std::optional<HoldChoice> nextBest;
};
struct CategoryAdvice {
    CategoryChoice best;
    std::optional<CategoryChoice> nextBest;
};

// The advice at a wait, from the table alone (the turn analysed anew).
HoldAdvice adviseHolds(const ValueTable& table, const Position& position);
CategoryAdvice adviseCategory(const ValueTable& table, const Position& position);
HoldAdvice adviseHolds(const TurnAnalysis& turn, const Position& position);
CategoryAdvice adviseCategory(const TurnAnalysis& turn, const Position& position);

} // namespace strategy
