// What a listening player may ask to hear again at any time, with a key of
// its own: the last wait's description, the dice, the open rows and what
// each would score with the dice shown, and the totals with what the bonus
// still needs. The texts are made from what the last wait keeps (its
// description, the screen as data) and the state; asking changes nothing.
// The keys are F2, F3, F4 and F8, without Control, Alt or a system key:
// the game's rules give them no task, the browsers none that a page cannot
// keep (F3's search), and the common screen readers use them only with
// their own modifier. With the coach, F9 too: its advice as told last, the
// toggle's line and the whole review included.
#pragma once

#include "platform/keystroke.h"
#include "state/game.h"

#include <optional>
#include <string>

namespace speech {

enum class HearAgain {
    Description, // F2: what the last wait said as it began
    Dice,        // F3: the dice shown, from left to right, and which are held
    Rows,        // F4: the open rows, and what they would score now
    Totals,      // F8: the totals, and the points the bonus still needs
    Advice,      // F9, with the coach: its advice, or its review, as told last
};

// What a keystroke asks to hear again, or nothing for any other keystroke;
// F9 only where the game is coached (game::Game::adviser), and is no key to
// hear again elsewhere. A host asks only for a key pressed without Control,
// Alt or a system key.
std::optional<HearAgain> hearAgainOf(platform::Keystroke keystroke, bool coached = false);

// The text to say, UTF-8; empty when there is nothing to say yet.
std::string hearAgainText(const game::Game& game, HearAgain what);

// The game in a few words, with its keys to hear again, UTF-8: said once
// as a page with the game opens, before the first wait's description.
std::string introduction();

} // namespace speech
