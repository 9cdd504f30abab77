// The screen at each wait as data (platform::ScreenMirror), for a host that
// lets a player walk through it with a screen reader: kept in the game as
// the steps change the screen, and handed to the wait (game::beginWait) as it
// stands at each wait and when a hold or the typed line changes. Each
// function below but keepThrow returns the whole mirror as it now stands.
// The names of the mirror's parts are worded in mirror.cpp; every other
// text is the screen's own.
#pragma once

#include "speech/descriptions.h"
#include "state/game.h"
#include "state/state.h"

#include <span>
#include <string_view>

namespace speech {

// A throw drawn under its caption: the dice the next waits show.
void keepThrow(game::Game& game, std::string_view caption);
// The choice of holds: the dice of the last throw and the sheet.
const platform::ScreenMirror& mirrorHolds(game::Game& game);
// A hold toggled within the choice.
const platform::ScreenMirror& mirrorHeld(game::Game& game);
// The category menu beside the dice and the sheet.
const platform::ScreenMirror& mirrorMenu(game::Game& game, std::span<const MenuLine> lines);
// The name entry on the cleared screen with the sheet: the prompt and an
// empty line.
const platform::ScreenMirror& mirrorLine(game::Game& game, std::string_view prompt);
// The line after an edit.
const platform::ScreenMirror& mirrorTyped(game::Game& game, std::string_view line);
// The final list under its heading, beside the sheet.
const platform::ScreenMirror& mirrorList(game::Game& game, std::string_view heading,
                                         const game::HighScoreTable& table);

} // namespace speech
