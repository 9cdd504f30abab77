#include "rules/categories.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace scoring {

using game::ScoreRow;

namespace {

constexpr int SmallStraightScore = 15;
constexpr int LargeStraightScore = 20;
constexpr int FiveOfAKindScore = 50;

void setIfOpen(game::GameState& state, int row, bool condition, int value) {
    if (state.rowUsed[row] == 0 && condition) {
        state.rowScore[row] = static_cast<std::int16_t>(value);
    }
}

} // namespace

void evaluateCategories(game::GameState& state) {
    const auto& d = state.dice; // ascending: d[1] <= ... <= d[5]
    assert(std::is_sorted(d.items.begin(), d.items.end()));
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        assert(state.rowUsed[row] != 0 || state.rowScore[row] == 0);
    }

    // Number rows add to the 0 an open row holds, die by die.
    for (int number = 1; number <= ScoreRow::Sixes; ++number) {
        if (state.rowUsed[number] != 0) {
            continue;
        }
        for (int position = 1; position <= game::DiceCount; ++position) {
            if (d[position] == number) {
                state.rowScore[number] = static_cast<std::int16_t>(state.rowScore[number] + number);
            }
        }
    }

    // The highest pair counts; three or more equal dice count as their pair.
    int pairValue = 0;
    if (d[4] == d[5]) {
        pairValue = 2 * d[5];
    } else if (d[3] == d[4]) {
        pairValue = 2 * d[4];
    } else if (d[2] == d[3]) {
        pairValue = 2 * d[3];
    } else if (d[1] == d[2]) {
        pairValue = 2 * d[2];
    }
    setIfOpen(state, ScoreRow::Pair, pairValue != 0, pairValue);

    // On sorted dice d2 lies in the lower pair and d4 in the higher one; the
    // pairs must differ, so four or five of a kind are no two pairs.
    const bool twoPairs = ((d[1] == d[2] && d[3] == d[4]) || (d[1] == d[2] && d[4] == d[5]) ||
                           (d[2] == d[3] && d[4] == d[5])) &&
                          d[2] != d[4];
    setIfOpen(state, ScoreRow::TwoPairs, twoPairs, 2 * d[2] + 2 * d[4]);

    // d3 belongs to every run of three (or four) equal sorted dice.
    setIfOpen(state, ScoreRow::ThreeOfAKind, d[1] == d[3] || d[2] == d[4] || d[3] == d[5],
              3 * d[3]);
    setIfOpen(state, ScoreRow::FourOfAKind, d[1] == d[4] || d[2] == d[5], 4 * d[3]);

    const int sum = d[1] + d[2] + d[3] + d[4] + d[5];
    const bool fullHouse =
        ((d[1] == d[2] && d[3] == d[5]) || (d[1] == d[3] && d[4] == d[5])) && d[2] != d[4];
    setIfOpen(state, ScoreRow::FullHouse, fullHouse, sum);

    setIfOpen(state, ScoreRow::SmallStraight,
              d[1] == 1 && d[2] == 2 && d[3] == 3 && d[4] == 4 && d[5] == 5, SmallStraightScore);
    setIfOpen(state, ScoreRow::LargeStraight,
              d[1] == 2 && d[2] == 3 && d[3] == 4 && d[4] == 5 && d[5] == 6, LargeStraightScore);
    setIfOpen(state, ScoreRow::FiveOfAKind, d[1] == d[5], FiveOfAKindScore);
    setIfOpen(state, ScoreRow::Chance, true, sum);
}

} // namespace scoring
