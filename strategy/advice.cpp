/*
 * Prices the choices of one turn as expected final scores: the score so far, the points a choice
 * brings, and the expected rest. A TurnAnalysis works out the values once for a set of open
 * categories and an upper sum, and each Position is checked against it before use. Holds are
 * looked up in those values by the dice they keep, while categories are priced from the entry and
 * the value table. The rankings sort these prices best first, and the costs and advice read from
 * the top of them.
 */
#include "strategy/advice.h"

#include "strategy/failure.h"

#include <algorithm>
#include <cmath>

namespace strategy {

namespace {

// The analysis stores its upper sum capped at BonusReached, so the position's sum is capped the
// same way before comparing; otherwise a sum above the cap would never match.
void checkPosition(const TurnAnalysis& turn, const Position& position, bool forHolds) {
    JATSI_EXPECTS(position.open == turn.open() &&
                      std::min(position.upperSum, BonusReached) == turn.upper(),
                  "the position is not of the analysed state");
    if (forHolds) {
        JATSI_EXPECTS(position.throwNumber == 1 || position.throwNumber == 2,
                      "holds are chosen after throw 1 or 2");
    } else {
        JATSI_EXPECTS(position.throwNumber == 3, "the category is chosen after throw 3");
    }
}

// Bit 0 of holds is the first die, and face 1 is counted at index 0. Dice 1 4 4 5 6 with holds
// binary 00110 give a count of 2 at index 3 and 0 elsewhere.
FaceCounts countsOf(const Dice& dice, HoldMask holds) {
    FaceCounts counts{};
    for (std::size_t position = 0; position < dice.size(); ++position) {
        if ((holds >> position & 1U) != 0) {
            ++counts[static_cast<std::size_t>(dice[position] - 1)];
        }
    }
    return counts;
}

} // namespace

// Keeps a pointer to the table, not a copy, so the table must outlive the analysis.
TurnAnalysis::TurnAnalysis(const ValueTable& table, CategoryMask open, int upperSum)
    : table_(&table), open_(open), upper_(std::min(upperSum, BonusReached)),
      values_(std::make_unique<TurnValues>()) {
    JATSI_EXPECTS(open != 0 && isReachable(open, upper_), "no turn is played from this state");
    // NaN marks a state the table has no value for. Caught here, it cannot spread into the prices,
    // where it would also break the ordering the sorts depend on.
    JATSI_EXPECTS(!std::isnan(table.value(open, upper_)),
                  "the value table does not hold this state");
    analyseTurn(table, open, upper_, *values_);
}

int throwIndexOf(const Dice& dice) {
    // Sorted order lets the checks on the first and last die bound all five.
    JATSI_EXPECTS(std::is_sorted(dice.begin(), dice.end()) && dice.front() >= 1 && dice.back() <= 6,
                  "dice are five sorted values 1..6");
    // HoldPatterns - 1 has every position's bit set, so a throw is indexed as the keep of all its
    // dice. Throws and keeps thus share one numbering, which accountGame relies on to compare
    // them.
    return diceSets().keepOf(countsOf(dice, HoldPatterns - 1));
}

int keepIndexOf(const Dice& dice, HoldMask holds) {
    (void)throwIndexOf(dice);
    JATSI_EXPECTS(holds < HoldPatterns, "holds name positions 1..5");
    return diceSets().keepOf(countsOf(dice, holds));
}

double holdValue(const TurnAnalysis& turn, const Position& position, HoldMask holds) {
    checkPosition(turn, position, true);
    // Throw numbers count from 1 and the keep tables from 0: the holds after throw 1 are in
    // keep[0], those after throw 2 in keep[1].
    const auto& keeps = turn.values().keep[static_cast<std::size_t>(position.throwNumber - 1)];
    return position.scoreSoFar + keeps[static_cast<std::size_t>(keepIndexOf(position.dice, holds))];
}

double categoryValue(const TurnAnalysis& turn, const Position& position, int category) {
    checkPosition(turn, position, false);
    JATSI_EXPECTS(category >= 0 && category < CategoryCount &&
                      (turn.open() & categoryBit(category)) != 0,
                  "the category is not open");
    // The bonus is counted apart from the points, and the rest is looked up with this category
    // closed and the upper sum as the entry leaves it.
    const Entry entry = enter(category, throwIndexOf(position.dice), turn.upper());
    const auto rest = static_cast<CategoryMask>(turn.open() & ~categoryBit(category));
    return position.scoreSoFar + entry.points + entry.bonus +
           turn.table().value(rest, entry.upperAfter);
}

std::vector<HoldChoice> rankHolds(const TurnAnalysis& turn, const Position& position) {
    checkPosition(turn, position, true);
    const auto& keeps = turn.values().keep[static_cast<std::size_t>(position.throwNumber - 1)];
    // Different holds can keep the same dice: with 2 3 3 5 6, holding position 2 or position 3
    // keeps a single 3. Only the lowest mask is listed, here the one for position 2. Five equal
    // dice give six choices, from none kept to all five.
    std::array<bool, KeepCount> seen{};
    std::vector<HoldChoice> choices;
    for (unsigned holds = 0; holds < HoldPatterns; ++holds) {
        const int keep = keepIndexOf(position.dice, static_cast<HoldMask>(holds));
        if (seen[static_cast<std::size_t>(keep)]) {
            continue;
        }
        seen[static_cast<std::size_t>(keep)] = true;
        choices.push_back({static_cast<HoldMask>(holds),
                           position.scoreSoFar + keeps[static_cast<std::size_t>(keep)]});
    }
    // The stable sort leaves equal values in mask order, so the same position gives the same
    // advice each time.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const HoldChoice& a, const HoldChoice& b) { return a.value > b.value; });
    return choices;
}

std::vector<CategoryChoice> rankCategories(const TurnAnalysis& turn, const Position& position) {
    checkPosition(turn, position, false);
    const int throwIndex = throwIndexOf(position.dice);
    std::vector<CategoryChoice> choices;
    for (int category = 0; category < CategoryCount; ++category) {
        if ((turn.open() & categoryBit(category)) == 0) {
            continue;
        }
        const Entry entry = enter(category, throwIndex, turn.upper());
        const auto rest = static_cast<CategoryMask>(turn.open() & ~categoryBit(category));
        choices.push_back({category, entry.points, entry.bonus,
                           position.scoreSoFar + entry.points + entry.bonus +
                               turn.table().value(rest, entry.upperAfter)});
    }
    // Of categories with equal values, the one with the lower number stays first.
    std::stable_sort(
        choices.begin(), choices.end(),
        [](const CategoryChoice& a, const CategoryChoice& b) { return a.value > b.value; });
    return choices;
}

// Measured against the best hold, whose own cost is 0. A mask left out of the ranking as a
// duplicate can still be priced, since holdValue goes by the dice it keeps.
double holdCost(const TurnAnalysis& turn, const Position& position, HoldMask holds) {
    return rankHolds(turn, position).front().value - holdValue(turn, position, holds);
}

double categoryCost(const TurnAnalysis& turn, const Position& position, int category) {
    return rankCategories(turn, position).front().value - categoryValue(turn, position, category);
}

HoldAdvice adviseHolds(const TurnAnalysis& turn, const Position& position) {
    const std::vector<HoldChoice> ranked = rankHolds(turn, position);
    HoldAdvice advice{ranked.front(), std::nullopt};
    if (ranked.size() > 1) {
        advice.nextBest = ranked[1];
    }
    return advice;
}

CategoryAdvice adviseCategory(const TurnAnalysis& turn, const Position& position) {
    // There is at least one entry, because TurnAnalysis refuses a state with nothing open. With a
    // single category left, nextBest stays empty.
    const std::vector<CategoryChoice> ranked = rankCategories(turn, position);
    CategoryAdvice advice{ranked.front(), std::nullopt};
    if (ranked.size() > 1) {
        advice.nextBest = ranked[1];
    }
    return advice;
}

// Analyses the whole turn for this one answer. To price several positions with the same open
// categories and upper sum, build one TurnAnalysis and use the overload that takes it.
HoldAdvice adviseHolds(const ValueTable& table, const Position& position) {
    return adviseHolds(TurnAnalysis(table, position.open, position.upperSum), position);
}

CategoryAdvice adviseCategory(const ValueTable& table, const Position& position) {
    return adviseCategory(TurnAnalysis(table, position.open, position.upperSum), position);
}

} // namespace strategy
