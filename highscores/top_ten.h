// The phase that ends a whole game: the top-ten list is loaded, a player
// whose total beats the tenth entry types a name, and the list is shown,
// saved and left on the screen until a key is pressed.
#pragma once

#include "state/game.h"
#include "state/state.h"

#include <cstdint>

namespace highscores {

void runHighScores(game::Game& game);

// Whether score ranks above other: a greater score does, and any score
// ranks above a NaN (a damaged list must never lock a player out).
bool ranksAbove(double score, double other);
// Whether a game with finalScore enters the list: it must rank above entry 10.
bool qualifies(const game::HighScoreTable& table, std::int16_t finalScore);

// Puts finalScore with name in place of entry 10, then lets it climb by one
// upward pass of exchanges: past every entry it ranks above, never past one
// with an equal score. Only for a score that qualifies.
void insertHighScore(game::HighScoreTable& table, std::int16_t finalScore,
                     const game::NameField& name);

} // namespace highscores
