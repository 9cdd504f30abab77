// Records of whole games made by hand, for the tests of the record file,
// the review and the statistics.
#pragma once

#include "record/game_record.h"

#include <array>

namespace record_test {

// The fifteen rows in menu order.
inline constexpr std::array<int, 15> MenuRows{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// A complete game: each turn throws 1, 2, 3, 4, 5 three times, holding
// nothing, and enters the next row in menu order; the Jatsi row (16) gets
// jatsiPoints, the rows share the rest of the score so that they add up.
inline record::GameRecord sampleGame(int score, int bonus = 0, int jatsiPoints = 0) {
    record::GameRecord game;
    game.gameVersion = "0.1.0";
    game.ended = "2025-06-14T18:03:22+03:00";
    game.name = "Matti";
    game.score = score;
    game.bonus = bonus;
    int rest = score - bonus - jatsiPoints;
    for (const int row : MenuRows) {
        record::RecordedTurn turn;
        for (auto& thrown : turn.throws) {
            thrown = {1, 2, 3, 4, 5};
        }
        turn.throwsSeen = 3;
        turn.holdsChosen = 2;
        turn.row = row;
        turn.points = row == 16 ? jatsiPoints : std::min(rest, 30);
        if (row != 16) {
            rest -= turn.points;
        }
        game.turns.push_back(turn);
    }
    return game;
}

} // namespace record_test
