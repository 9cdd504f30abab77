/*
 * Keeps the screen as UTF-8 data in the game, so that a wait can hand it to the host. keepThrow
 * stores a throw's caption and dice, the functions that begin a wait set its kind and content, and
 * standing then adds the sheet and the names and returns the mirror. They all write to the same
 * game.mirror, so a reference returned earlier shows later changes too. What a function does not
 * set stays from before; clearScreen drops the old content when a step starts on an empty screen.
 */
#include "speech/mirror.h"

#include "screen/cp437.h"
#include "screen/number_text.h"
#include "screen/score_sheet.h"

#include <string>

namespace speech {

using namespace screen::literals;

namespace {

// What the parts of the mirror and their columns are called.
constexpr std::string_view SheetName = "Pöytäkirja"_cp437;
constexpr std::string_view RowName = "Rivi"_cp437;
constexpr std::string_view ScoreName = "Pisteet"_cp437;
constexpr std::string_view HeldName = "pidetty"_cp437;
constexpr std::string_view MenuName = "Valitse rivi"_cp437;
constexpr std::string_view KeyName = "Näppäin"_cp437;
constexpr std::string_view PlaceName = "Sija"_cp437;
constexpr std::string_view NameName = "Nimi"_cp437;

constexpr char Blank = ' ';

// Filled by position, so the order must match the members of platform::MirrorNames: the values are
// of one type, and two swapped ones would still compile.
platform::MirrorNames names() {
    using screen::cp437ToUtf8;
    return {cp437ToUtf8(SheetName), cp437ToUtf8(RowName),  cp437ToUtf8(ScoreName),
            cp437ToUtf8(HeldName),  cp437ToUtf8(MenuName), cp437ToUtf8(KeyName),
            cp437ToUtf8(PlaceName), cp437ToUtf8(NameName)};
}

// The sheet as drawScoreSheet draws it: every label, and the score of each
// used row.
std::vector<platform::MirrorRow> sheetOf(const game::GameState& state) {
    std::vector<platform::MirrorRow> rows;
    for (int row = 1; row <= game::ScoreRow::Count; ++row) {
        platform::MirrorRow shown{
            screen::cp437ToUtf8(screen::ScoreSheetLabels[static_cast<std::size_t>(row - 1)]), {}};
        // Tests the used mark, not the score: a row filled with 0 gets its score, while an open
        // row keeps the empty initial value.
        if (state.rowUsed[row] != 0) {
            shown.score = state.rowScore[row];
        }
        rows.push_back(std::move(shown));
    }
    return rows;
}

std::vector<platform::MirrorDie> diceOf(const game::GameState& state) {
    std::vector<platform::MirrorDie> dice;
    for (int position = 1; position <= game::DiceCount; ++position) {
        dice.push_back({state.dice[position], state.held[position] != 0});
    }
    return dice;
}

// Cuts blanks at both ends and returns a view into text, not a copy. For "  ab " first is 2 and
// the last non-blank is 3, so the length is 2. Once first is found, the search from the end must
// succeed too.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blank);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blank) - first + 1);
}

// The screen was cleared: no dice, no menu, no line, no list.
void clearScreen(platform::ScreenMirror& mirror) {
    // The kind, the sheet and the names are left alone: the callers set the kind next, and
    // standing rebuilds the other two.
    mirror.throwCaption.clear();
    mirror.dice.clear();
    mirror.menu.clear();
    mirror.listHeading.clear();
    mirror.list.clear();
    mirror.prompt.clear();
    mirror.typed.clear();
}

// The mirror completed with the sheet and the names, as a wait shows it.
const platform::ScreenMirror& standing(game::Game& game) {
    // Built from the state at each call, so a score just entered shows without a step having to
    // report it.
    game.mirror.sheet = sheetOf(game.state);
    game.mirror.names = names();
    return game.mirror;
}

} // namespace

// Copies the dice, so the throw must already be in the state when this is called.
void keepThrow(game::Game& game, std::string_view caption) {
    game.mirror.throwCaption = screen::cp437ToUtf8(caption);
    game.mirror.dice = diceOf(game.state);
}

const platform::ScreenMirror& mirrorHolds(game::Game& game) {
    game.mirror.kind = platform::WaitKind::Holds;
    // Read again because the holds may have changed since keepThrow; the caption of the throw
    // stays.
    game.mirror.dice = diceOf(game.state);
    game.mirror.menu.clear();
    return standing(game);
}

const platform::ScreenMirror& mirrorHeld(game::Game& game) {
    game.mirror.dice = diceOf(game.state);
    return standing(game);
}

const platform::ScreenMirror& mirrorMenu(game::Game& game, std::span<const MenuLine> lines) {
    game.mirror.kind = platform::WaitKind::Category;
    game.mirror.dice = diceOf(game.state);
    game.mirror.menu.clear();
    for (const MenuLine& line : lines) {
        // The key is one code page 437 character, viewed as a text of length 1 for the conversion.
        game.mirror.menu.push_back({screen::cp437ToUtf8(std::string_view(&line.key, 1)),
                                    screen::cp437ToUtf8(line.name), line.value});
    }
    return standing(game);
}

const platform::ScreenMirror& mirrorLine(game::Game& game, std::string_view prompt) {
    // Must come first, or it would wipe the prompt set below. The dice go too, so asking for them
    // in the name entry is answered with "Ei noppia."
    clearScreen(game.mirror);
    game.mirror.kind = platform::WaitKind::Line;
    game.mirror.prompt = screen::cp437ToUtf8(trimmed(prompt));
    return standing(game);
}

const platform::ScreenMirror& mirrorTyped(game::Game& game, std::string_view line) {
    // Not trimmed, unlike the prompt: blanks the player typed belong to the line.
    game.mirror.typed = screen::cp437ToUtf8(line);
    return standing(game);
}

const platform::ScreenMirror& mirrorList(game::Game& game, std::string_view heading,
                                         const game::HighScoreTable& table) {
    clearScreen(game.mirror);
    game.mirror.kind = platform::WaitKind::AnyKey;
    game.mirror.listHeading = screen::cp437ToUtf8(heading);
    for (int place = 1; place <= game::HighScoreCount; ++place) {
        const game::HighScoreEntry& entry = table[place];
        // Empty places are added too, so the list has HighScoreCount entries. The trimmed number
        // is copied into a string at once, because the view must not outlive what numberText
        // returned.
        game.mirror.list.push_back(
            {place,
             screen::cp437ToUtf8(trimmed(std::string_view(entry.name.data(), entry.name.size()))),
             std::string(trimmed(screen::numberText(entry.score)))});
    }
    return standing(game);
}

} // namespace speech
