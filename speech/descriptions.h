// What the game says about itself, for a player who listens to a screen
// reader rather than looks at the screen. Each wait tells, in short Finnish
// sentences with numbers as digits, what has happened since the last wait
// and what the screen offers now; a hold toggled and an edit of the typed
// line are told at once, briefly. Every sentence the game says is worded in
// descriptions.cpp; the screen's own texts come from the steps that show them.
#pragma once

#include "state/game.h"
#include "state/state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace speech {

// The description of a wait that begins, in UTF-8 for the host: the news
// kept since the last wait and then standing, what this wait shows (the
// menu, a prompt, the list). The news is told only once. Empty when there is
// nothing to say.
std::string waitDescription(game::Game& game, std::string_view standing = {});
// A short sentence told at once, within a wait, in UTF-8 for the host.
std::string changeDescription(std::string_view text);
// Keeps a sentence for the next wait's description.
void addNews(game::Game& game, std::string_view text);

// The sentences, in code page 437 like the screen's texts.

// A throw: its caption ("Heitto1") and the dice from left to right.
std::string throwText(std::string_view caption, const game::GameState& state);
// How the choice of holds works, told at the first one of a game;
// throwKeyCaption is what a host writes on its key for Enter.
std::string holdKeysText(std::string_view throwKeyCaption);
// The die at position after its hold was toggled: held or let go, and its value.
std::string holdToggleText(int position, const game::GameState& state);

// One line of the category menu: its key as the menu shows it, the
// category's name and the value it offers. The menu tells the lines that
// offer something in order, then together the ones that offer 0.
struct MenuLine {
    char key;
    std::string_view name;
    std::int16_t value;
};
std::string categoryMenuText(std::span<const MenuLine> lines);
// The category just entered with its value and the grand total; after a
// number row the upper total too, and a sentence of its own when that row
// reached the bonus.
std::string enteredText(int row, const game::GameState& state);

// The typed line after an edit, and the character under the cursor after a
// move that left the line as it was.
std::string lineText(std::string_view line);
std::string cursorText(std::string_view line, std::size_t cursor);
// A character just typed: itself, or the word for a blank.
std::string typedText(char character);
// Why the game ended at once: Escape in the menu, and Control+C in the name
// entry after the screen showed shown ("*Break*").
std::string escapeText();
std::string breakText(std::string_view shown);
// A text of the screen (a prompt, the congratulation) as a sentence, and a
// rejected line's answer with the prompt again.
std::string screenSentence(std::string_view text);
std::string rejectedText(std::string_view rejection, std::string_view prompt);

// The place that a new entry of name and finalScore holds in the list, or
// nothing when the game has no name or the entry is not there. Of equal
// entries the new one is the lowest: an older equal score keeps its place.
std::optional<int> rankOf(const game::HighScoreTable& table,
                          const std::optional<game::NameField>& name, std::int16_t finalScore);
// The end of the game: whether the player entered the list and at which
// place, the list under its heading (the empty places at its end told in
// one sentence), and the wait for a key.
std::string finalListText(std::string_view heading, const game::HighScoreTable& table,
                          std::optional<int> rank);

} // namespace speech
