// A played game taken apart the way a backgammon analyser does it: each
// throw's luck (how much it moved the expected final score) and each
// choice's loss (how far it fell below the best choice). From the value of
// the start, the points on the sheet after the last turn recorded plus the
// expected rest are start + luck - loss, up to rounding.
#pragma once

#include "strategy/advice.h"

#include <span>
#include <vector>

namespace strategy {

struct TurnRecord {
    // The sorted dice after each throw.
    std::array<Dice, 3> throws{};
    // The holds chosen after throws 1 and 2.
    std::array<HoldMask, 2> holds{};
    int category = 0;
    // How far the turn got: the throws seen and the choices made after them
    // (the holds, then the category). Only a game's last turn, the one it
    // was ended in, stops short of three of each.
    int throwsSeen = 3;
    int choicesMade = 3;
};

struct AccountEntry {
    enum class Kind { Throw, Holds, Category };
    int turn = 1;
    Kind kind = Kind::Throw;
    int throwNumber = 1;
    // The expected final score before and after the throw or the choice.
    double before = 0;
    double after = 0;
    // For a choice: the value of the best one, and after - best is -loss.
    double best = 0;
    // A throw's luck (after - before), or a choice's loss (best - after).
    double amount = 0;
};

struct GameAccount {
    double startValue = 0;
    double luck = 0;
    double loss = 0;
    // The grand total after the turns recorded, as the sheet adds it up.
    int score = 0;
    // The expected rest of the game after them: 0 once all fifteen are played.
    double restValue = 0;
    std::vector<AccountEntry> entries;
};

// A game ended in its last turn is accounted up to its last choice made:
// the rest is then the expected rest from there.
//
// The record must be one a game can make, or the call aborts as a broken
// contract (strategy/failure.h): no keep that the next throw does not show,
// no category filled twice, at most fifteen turns.
GameAccount accountGame(const ValueTable& table, std::span<const TurnRecord> turns);

} // namespace strategy
