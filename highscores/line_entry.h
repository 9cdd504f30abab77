// The two keyboard services of the end of a game: the prompted entry of one
// line of text, and the wait for a key press.
#pragma once

#include "state/game.h"
#include "state/state.h"
#include "state/wait.h"

#include <optional>
#include <string>
#include <string_view>

namespace highscores {

// The longest line the editor holds.
constexpr std::size_t MaxLineLength = 255;

// Prints prompt at the cursor, lets the player type and edit one line, and
// stores its one item in field (cut to the field's width, blank-padded). A
// line that holds more than one item is answered with "Redo from start" and
// the prompt again. Returns only with an accepted line: Control+C prints
// "*Break*" and ends the program at once.
void readLine(game::Game& game, std::string_view prompt, game::NameField& field);

// The one item of an entered line, or nothing when the line must be typed
// again: leading blanks skipped; a quoted item runs to the next double quote
// (or the end) and only blanks may follow it; an unquoted one runs to the
// first comma or the end, without its trailing blanks, and may not be
// followed by a comma.
std::optional<std::string> takeItem(std::string_view line);

// text in a fixed-width field: its first characters when it is longer,
// padded with blanks when it is shorter.
void storeInField(std::string_view text, game::NameField& field);
// The field's twelve characters, trailing blanks included.
std::string_view nameText(const game::NameField& field);

// Begins the wait, an any-key wait (by default one that says and mirrors
// nothing), and blocks until a key is pressed after the call began, a
// modifier alone included; the key itself stays in the keyboard queue.
void waitForKey(game::Game& game, const game::Wait& wait = {});

} // namespace highscores
