#include "strategy/values.h"

#include "rules/categories.h"
#include "state/state.h"
#include "strategy/failure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace strategy {

namespace {

using game::ScoreRow;

// clang-format off
constexpr std::array<int, CategoryCount> CategoryRows{
    ScoreRow::Ones, 2, 3, 4, 5, ScoreRow::Sixes,
    ScoreRow::Pair, ScoreRow::TwoPairs, ScoreRow::ThreeOfAKind, ScoreRow::FourOfAKind,
    ScoreRow::FullHouse, ScoreRow::SmallStraight, ScoreRow::LargeStraight,
    ScoreRow::FiveOfAKind, ScoreRow::Chance};
// clang-format on

CategoryPoints evaluateAllThrows() {
    // The game's evaluation works on a GameState: every row open and 0, as
    // between turns, and the dice of each throw in turn.
    const auto scratch = std::make_unique<game::GameState>();
    CategoryPoints table;
    const DiceSets& sets = diceSets();
    for (std::size_t t = 0; t < ThrowCount; ++t) {
        scratch->rowUsed = {};
        scratch->rowScore = {};
        for (int position = 1; position <= game::DiceCount; ++position) {
            scratch->dice[position] =
                static_cast<std::int16_t>(sets.dice[t][static_cast<std::size_t>(position - 1)]);
        }
        scoring::evaluateCategories(*scratch);
        for (std::size_t c = 0; c < CategoryCount; ++c) {
            table.points[c][t] = static_cast<std::uint8_t>(scratch->rowScore[CategoryRows[c]]);
        }
    }
    return table;
}

// Bit u of entry s: upper total u is reachable when the number rows filled
// are those of bit set s (bit f: the row of face f + 1).
std::array<std::uint64_t, 64> reachableUpperTotals() {
    std::array<std::uint64_t, 64> reachable{};
    for (unsigned filled = 0; filled < 64; ++filled) {
        std::uint64_t totals = 1; // nothing filled: 0
        for (int face = 1; face <= UpperCategoryCount; ++face) {
            if ((filled & (1U << (face - 1))) == 0) {
                continue;
            }
            std::uint64_t next = 0;
            for (int upper = 0; upper < UpperStates; ++upper) {
                if ((totals >> upper & 1U) == 0) {
                    continue;
                }
                for (int count = 0; count <= 5; ++count) {
                    next |= std::uint64_t{1} << std::min(BonusReached, upper + face * count);
                }
            }
            totals = next;
        }
        reachable[filled] = totals;
    }
    return reachable;
}

// Before a throw: a keep of fewer than five dice is worth the mean, over the
// faces of one more die, of the keep with that die; a full keep is the throw.
void valueKeeps(const std::array<double, ThrowCount>& throws,
                std::array<double, KeepCount>& keeps) {
    const DiceSets& sets = diceSets();
    std::copy(throws.begin(), throws.end(), keeps.begin());
    for (std::size_t k = ThrowCount; k < KeepCount; ++k) {
        const auto& next = sets.withFace[k];
        double sum = 0;
        for (const std::uint16_t more : next) {
            sum += keeps[more];
        }
        keeps[k] = sum / FaceCount;
    }
}

// After a throw with a hold still to choose: the best keep it allows.
void bestKeeps(const std::array<double, KeepCount>& keeps, std::array<double, ThrowCount>& throws) {
    const DiceSets& sets = diceSets();
    for (std::size_t t = 0; t < ThrowCount; ++t) {
        double best = -std::numeric_limits<double>::infinity();
        for (std::size_t i = sets.subKeepBegin[t]; i < sets.subKeepBegin[t + 1]; ++i) {
            best = std::max(best, keeps[sets.subKeeps[i]]);
        }
        throws[t] = best;
    }
}

} // namespace

int categoryRow(int category) {
    JATSI_EXPECTS(category >= 0 && category < CategoryCount, "no such category");
    return CategoryRows[static_cast<std::size_t>(category)];
}

const CategoryPoints& categoryPoints() {
    static const CategoryPoints table = evaluateAllThrows();
    return table;
}

Entry enterPoints(int category, int points, int upper) {
    if (category >= UpperCategoryCount) {
        return {points, 0, upper};
    }
    // The bonus comes with the turn in which the upper total first reaches it.
    const bool bonus = upper < scoring::BonusThreshold && upper + points >= scoring::BonusThreshold;
    return {points, bonus ? scoring::BonusValue : 0, std::min(BonusReached, upper + points)};
}

Entry enter(int category, int throwIndex, int upper) {
    return enterPoints(category,
                       categoryPoints().points[static_cast<std::size_t>(category)]
                                              [static_cast<std::size_t>(throwIndex)],
                       upper);
}

std::uint64_t reachableUppers(CategoryMask open) {
    static const std::array<std::uint64_t, 64> reachable = reachableUpperTotals();
    const unsigned filledUpper = ~static_cast<unsigned>(open) & 0x3FU;
    return (open & ~AllCategories) != 0 ? 0 : reachable[filledUpper];
}

bool isReachable(CategoryMask open, int upper) {
    if (upper < 0 || upper >= UpperStates) {
        return false;
    }
    return (reachableUppers(open) >> upper & 1U) != 0;
}

double ValueTable::value(CategoryMask open, int upper) const {
    const int capped = std::min(upper, BonusReached);
    if (!values_.empty()) {
        return values_[index(open, capped)];
    }
    return compactValue(open, capped);
}

void analyseTurn(const ValueTable& table, CategoryMask open, int upper, TurnValues& turn) {
    const CategoryPoints& points = categoryPoints();
    auto& last = turn.afterThrow[2];
    last.fill(-std::numeric_limits<double>::infinity());
    for (int c = 0; c < CategoryCount; ++c) {
        if ((open & categoryBit(c)) == 0) {
            continue;
        }
        const auto rest = static_cast<CategoryMask>(open & ~categoryBit(c));
        const auto& scored = points.points[static_cast<std::size_t>(c)];
        if (c >= UpperCategoryCount) {
            const double after = table.value(rest, upper);
            for (std::size_t t = 0; t < ThrowCount; ++t) {
                last[t] = std::max(last[t], scored[t] + after);
            }
            continue;
        }
        // A number row scores the face times 0..5; each total has its own future.
        std::array<double, 31> after{};
        for (int count = 0; count <= 5; ++count) {
            const Entry entry = enterPoints(c, (c + 1) * count, upper);
            after[static_cast<std::size_t>(entry.points)] =
                entry.points + entry.bonus + table.value(rest, entry.upperAfter);
        }
        for (std::size_t t = 0; t < ThrowCount; ++t) {
            last[t] = std::max(last[t], after[scored[t]]);
        }
    }
    valueKeeps(turn.afterThrow[2], turn.keep[1]);
    bestKeeps(turn.keep[1], turn.afterThrow[1]);
    valueKeeps(turn.afterThrow[1], turn.keep[0]);
    bestKeeps(turn.keep[0], turn.afterThrow[0]);
    // The first throw is a keep of nothing.
    std::array<double, KeepCount> first{};
    valueKeeps(turn.afterThrow[0], first);
    turn.start = first[DiceSets::EmptyKeep];
}

} // namespace strategy
