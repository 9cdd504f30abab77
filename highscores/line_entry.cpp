#include "highscores/line_entry.h"

#include "display/display.h"
#include "platform/host.h"
#include "platform/scan_codes.h"
#include "screen/failure.h"
#include "screen/services.h"
#include "speech/descriptions.h"
#include "speech/mirror.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace highscores {

namespace {

namespace keys = platform::keys;

constexpr std::string_view RedoText = "Redo from start";
constexpr std::string_view BreakText = "*Break*";
// Tab fills the line with blanks up to the next multiple of this many characters.
constexpr std::size_t TabWidth = 8;
constexpr char Blank = ' ';
constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr std::uint8_t FirstPrintable = 32;

// The line being edited: its characters, the cursor as a position in them
// (0 to the length, the length being just after the last), and whether typed
// characters are inserted rather than put over the one under the cursor.
struct EditedLine {
    std::string text;
    std::size_t cursor = 0;
    bool inserting = false;
};

enum class KeyOutcome { Edited, Refused, Entered, Break };

// A typed character goes over the one under the cursor, or in front of it
// when inserting; at the end of the line it is appended either way.
KeyOutcome typeCharacter(EditedLine& line, char character) {
    if (line.inserting || line.cursor == line.text.size()) {
        if (line.text.size() >= MaxLineLength) {
            return KeyOutcome::Refused;
        }
        line.text.insert(line.cursor, 1, character);
    } else {
        line.text[line.cursor] = character;
    }
    ++line.cursor;
    return KeyOutcome::Edited;
}

// Blanks up to the next multiple of the tab width, counted in line positions,
// always inserted. All of them fit, or the line stays as it is.
KeyOutcome insertTab(EditedLine& line) {
    const std::size_t blanks = TabWidth - line.cursor % TabWidth;
    if (line.text.size() + blanks > MaxLineLength) {
        return KeyOutcome::Refused;
    }
    line.text.insert(line.cursor, blanks, Blank);
    line.cursor += blanks;
    return KeyOutcome::Edited;
}

// A cursor key ends inserting, even where the cursor cannot move any further.
KeyOutcome moveCursor(EditedLine& line, std::size_t position) {
    line.inserting = false;
    line.cursor = position;
    return KeyOutcome::Edited;
}

KeyOutcome applyScanCode(EditedLine& line, std::uint8_t scanCode) {
    switch (scanCode) {
    case keys::ScanInsert:
        // Only a cursor move goes back to overtyping, not a second Insert.
        line.inserting = true;
        return KeyOutcome::Edited;
    case keys::ScanDelete:
        if (line.cursor < line.text.size()) {
            line.text.erase(line.cursor, 1);
        }
        return KeyOutcome::Edited;
    case keys::ScanLeft:
        return moveCursor(line, line.cursor > 0 ? line.cursor - 1 : 0);
    case keys::ScanRight:
        return moveCursor(line, std::min(line.cursor + 1, line.text.size()));
    case keys::ScanHome:
        return moveCursor(line, 0);
    case keys::ScanEnd:
        return moveCursor(line, line.text.size());
    default:
        return KeyOutcome::Refused;
    }
}

KeyOutcome applyKey(EditedLine& line, platform::Keystroke key) {
    if (key.character == 0) {
        return applyScanCode(line, key.scanCode);
    }
    switch (key.character) {
    case keys::Enter:
        return KeyOutcome::Entered;
    case keys::ControlC:
        return KeyOutcome::Break;
    case keys::Backspace:
        if (line.cursor > 0) {
            --line.cursor;
            line.text.erase(line.cursor, 1);
        }
        return KeyOutcome::Edited;
    case keys::Escape:
        line = EditedLine{};
        return KeyOutcome::Edited;
    case keys::Tab:
        return insertTab(line);
    default:
        if (key.character < FirstPrintable) {
            return KeyOutcome::Refused;
        }
        return typeCharacter(line, static_cast<char>(key.character));
    }
}

// Cells counted in reading order from row 1, column 1 (cell 0), so that a
// line wraps from column 80 to column 1 of the next row; column 81, past the
// end of a row, is the cell of column 1 below it.
int cellOf(int textRow, int textColumn) {
    return (textRow - 1) * screen::TextColumns + (textColumn - 1);
}
int rowOf(int cell) {
    return cell / screen::TextColumns + 1;
}
int columnOf(int cell) {
    return cell % screen::TextColumns + 1;
}

// The edited line on the screen: where the cursor stood when editing began
// (column 81 when the prompt filled its row), which is where the first
// character goes, and the characters its cells show now.
struct LineOnScreen {
    int startRow = 0;
    int startColumn = 0;
    std::string shown;

    int startCell() const { return cellOf(startRow, startColumn); }
};

struct TextPosition {
    int row = 0;
    int column = 0;
};

// Where the cursor stands for a position in a line of length characters: on
// the character at that position, or, at the end, just after the last
// character, in column 81 when that one is in column 80, as after any
// printed character. An empty line ends where editing began.
TextPosition cursorPosition(const LineOnScreen& onScreen, std::size_t position,
                            std::size_t length) {
    if (position == length) {
        if (length == 0) {
            return {onScreen.startRow, onScreen.startColumn};
        }
        const int lastCell = onScreen.startCell() + static_cast<int>(length) - 1;
        return {rowOf(lastCell), columnOf(lastCell) + 1};
    }
    const int cell = onScreen.startCell() + static_cast<int>(position);
    return {rowOf(cell), columnOf(cell)};
}

// Brings the screen up to date with the line: scrolls the text window until
// the line's last character lies in rows 1-29, repaints the cells that
// changed, blanks the ones a shorter line left, and puts the cursor and the
// caret on the editing position. A line that ends in column 80 of row 29
// scrolls only once a character goes past it, or at Enter.
void showLine(screen::Display& display, LineOnScreen& onScreen, const EditedLine& line) {
    if (!line.text.empty()) {
        const int lastCell = onScreen.startCell() + static_cast<int>(line.text.size()) - 1;
        for (int row = rowOf(lastCell); row > screen::ScrollingRows; --row) {
            // The line is never longer than a few rows, so its start stays on
            // the screen; the cells it already shows move up with the window.
            display.scrollTextWindow();
            --onScreen.startRow;
        }
    }

    const std::size_t cells = std::max(line.text.size(), onScreen.shown.size());
    for (std::size_t k = 0; k < cells; ++k) {
        const char wanted = k < line.text.size() ? line.text[k] : Blank;
        if (k < onScreen.shown.size() && onScreen.shown[k] == wanted) {
            continue;
        }
        const int cell = onScreen.startCell() + static_cast<int>(k);
        display.drawCharacter(rowOf(cell), columnOf(cell), static_cast<std::uint8_t>(wanted));
    }
    onScreen.shown = line.text;

    const TextPosition cursor = cursorPosition(onScreen, line.cursor, line.text.size());
    display.textRow = cursor.row;
    display.textColumn = cursor.column;
    display.caret = line.inserting ? screen::Caret::LowerHalf : screen::Caret::Underline;
}

// After Enter (and before *Break*) the cursor goes to column 1 of the row
// after the line's last row, by the display's own newline rule from just
// after the last character, so a line on row 29 scrolls the window.
void endLineOnScreen(game::Game& game, const LineOnScreen& onScreen) {
    screen::Display& display = game.display;
    display.caret = screen::Caret::Hidden;
    const TextPosition end = cursorPosition(onScreen, onScreen.shown.size(), onScreen.shown.size());
    display.textRow = end.row;
    display.textColumn = end.column;
    // An empty item with the newline ending is the newline alone.
    screen::printString(game, "", screen::Ending::Newline);
}

platform::Keystroke nextKey(game::Game& game) {
    for (;;) {
        if (const std::optional<platform::Keystroke> key = game.host.console.nextKeystroke()) {
            return *key;
        }
        // Waiting for the player: waitForInput shows the line and the caret,
        // then sleeps until something happens.
        screen::waitForInput(game);
    }
}

// A listening player hears a typed character itself, the line after any
// other change to it, and the character under the cursor after a move;
// Insert, and a key that changed nothing, say nothing.
void describeEdit(game::Game& game, const EditedLine& before, const EditedLine& after,
                  platform::Keystroke key) {
    const platform::ScreenMirror* mirror =
        after.text != before.text ? &speech::mirrorTyped(game, after.text) : nullptr;
    if (key.character >= FirstPrintable) {
        // Typed over the same character, the line stays as it was.
        game::updateWait(
            game, {speech::changeDescription(speech::typedText(static_cast<char>(key.character))),
                   mirror});
    } else if (mirror != nullptr) {
        game::updateWait(game, {speech::changeDescription(speech::lineText(after.text)), mirror});
    } else if (after.cursor != before.cursor) {
        game::updateWait(game,
                         {speech::changeDescription(speech::cursorText(after.text, after.cursor))});
    }
}

// One edited line, echoed from the cursor, until Enter. Control+C ends the
// program from here.
std::string editLine(game::Game& game) {
    screen::Display& display = game.display;
    LineOnScreen onScreen{display.textRow, display.textColumn, {}};
    EditedLine line;
    showLine(display, onScreen, line);
    for (;;) {
        const EditedLine before = line;
        const platform::Keystroke key = nextKey(game);
        switch (applyKey(line, key)) {
        case KeyOutcome::Edited:
            showLine(display, onScreen, line);
            describeEdit(game, before, line, key);
            break;
        case KeyOutcome::Refused:
            game.host.console.soundBell();
            break;
        case KeyOutcome::Entered:
            endLineOnScreen(game, onScreen);
            return line.text;
        case KeyOutcome::Break:
            endLineOnScreen(game, onScreen);
            screen::printString(game, BreakText, screen::Ending::None);
            screen::presentIfChanged(game);
            game::updateWait(game,
                             {speech::changeDescription(speech::breakText(BreakText)), nullptr});
            screen::endProgram(game, screen::BreakExitStatus);
        }
    }
}

bool onlyBlanks(std::string_view text) {
    return text.find_first_not_of(Blank) == std::string_view::npos;
}

} // namespace

void readLine(game::Game& game, std::string_view prompt, game::NameField& field) {
    game::beginWait(game, {{platform::WaitKind::Line, {}, {}},
                           speech::waitDescription(game, speech::screenSentence(prompt)),
                           &speech::mirrorLine(game, prompt),
                           std::nullopt});
    screen::printString(game, prompt, screen::Ending::None);
    for (;;) {
        const std::string line = editLine(game);
        if (const std::optional<std::string> item = takeItem(line)) {
            storeInField(*item, field);
            return;
        }
        // Enter has left the cursor at the start of a fresh row.
        screen::printString(game, RedoText, screen::Ending::Newline);
        screen::printString(game, prompt, screen::Ending::None);
        // The same wait asks again: its offer stands.
        game::updateWait(game,
                         {speech::waitDescription(game, speech::rejectedText(RedoText, prompt)),
                          &speech::mirrorLine(game, prompt)});
    }
}

std::optional<std::string> takeItem(std::string_view line) {
    const std::size_t first = line.find_first_not_of(Blank);
    if (first == std::string_view::npos) {
        return std::string{};
    }
    const std::string_view rest = line.substr(first);

    if (rest.front() == Quote) {
        const std::size_t closing = rest.find(Quote, 1);
        if (closing == std::string_view::npos) {
            // An unclosed quote runs to the end of the line.
            return std::string(rest.substr(1));
        }
        if (!onlyBlanks(rest.substr(closing + 1))) {
            return std::nullopt;
        }
        return std::string(rest.substr(1, closing - 1));
    }

    // A comma ends an unquoted item, and nothing may follow one: the line
    // would hold a second item.
    if (rest.find(Comma) != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(rest.substr(0, rest.find_last_not_of(Blank) + 1));
}

void storeInField(std::string_view text, game::NameField& field) {
    field.fill(Blank);
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
}

std::string_view nameText(const game::NameField& field) {
    return {field.data(), field.size()};
}

void waitForKey(game::Game& game, const game::Wait& wait) {
    assert(wait.offer.kind == platform::WaitKind::AnyKey);
    game::beginWait(game, wait);
    screen::presentIfChanged(game);
    game.host.console.waitForKeyPress();
}

} // namespace highscores
