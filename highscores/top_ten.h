// The phase that ends a whole game: the top-ten list is loaded, a player
// whose total beats the tenth entry types a name, and the list is shown,
// saved and left on the screen until a key is pressed.
#pragma once

#include "game/game.h"
#include "game/state.h"

#include <cstdint>

namespace highscores {

void runHighScores(game::Game& game);

// Puts finalScore with name in place of entry 10, then lets it climb by one
// upward pass of exchanges: past every entry with a lower score, never past
// one with an equal score. Only for a score above entry 10's.
void insertHighScore(game::HighScoreTable& table, std::int16_t finalScore,
                     const game::NameField& name);

} // namespace highscores
