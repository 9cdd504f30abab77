#include "speech/descriptions.h"

#include "rules/categories.h"
#include "screen/cp437.h"
#include "screen/number_text.h"
#include "screen/score_sheet.h"
#include "screen/services.h"

#include <string>

namespace speech {

using game::ScoreRow;
using namespace screen::literals;

namespace {

// The words of the sentences; the rest of each sentence is the screen's own.
constexpr std::string_view DiceSeparator = ", ";
// A range's dash, like a minus sign, is dropped by a Finnish voice: the
// range is said in words.
constexpr std::string_view HoldKeys = "Näppäimet yhdestä viiteen pitävät nopan. Enter: "_cp437;
constexpr std::string_view Die = "Noppa "_cp437;
constexpr std::string_view Held = " pidetty: "_cp437;
constexpr std::string_view LetGo = " vapautettu: "_cp437;
constexpr std::string_view ChooseRow = "Valitse rivi."_cp437;
// The rows that would score nothing, told together after the others by
// their names alone: their keys are the menu's fixed ones.
constexpr std::string_view ForZero = "Nollaksi: "_cp437;
constexpr std::string_view Entered = "Kirjattu: "_cp437;
// The sheet calls both totals "Yhteensä"; heard without the sheet's places,
// the upper one needs a name of its own.
constexpr std::string_view UpperTotal = "Välisumma"_cp437;
constexpr std::string_view BonusReached = "Bonus saavutettu: "_cp437;
constexpr std::string_view Points = " pistettä."_cp437;
constexpr std::string_view EmptyLine = "Tyhjä rivi."_cp437;
constexpr std::string_view BlankCharacter = "Välilyönti."_cp437;
constexpr std::string_view EndOfLine = "Rivin loppu."_cp437;
constexpr std::string_view NotInList = "Et päässyt top10-listalle."_cp437;
constexpr std::string_view Rank = "Sijasi on "_cp437;
constexpr std::string_view NoName = "Ei nimeä"_cp437;
// The places at the end of the list that no game has taken yet.
constexpr std::string_view AllPlacesEmpty = "Kaikki sijat tyhjät."_cp437;
constexpr std::string_view OtherPlacesEmpty = "Muut sijat tyhjät."_cp437;
constexpr std::string_view LastPlaceEmpty = "Sija 10 tyhjä."_cp437;
constexpr std::string_view EscapeEnds = "Esc: peli lopetettu kesken."_cp437;
constexpr std::string_view BreakEnds = ": nimeä ei tallennettu, peli lopetettu."_cp437;
constexpr std::string_view AnyKey = "Paina jotain näppäintä."_cp437;

constexpr char Blank = ' ';
// The name of a place no game has taken, as the list's file holds it.
constexpr std::string_view DefaultName = "Ei tulosta  ";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blank);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blank) - first + 1);
}

// A text of the screen as a sentence: without its blanks at either end, and
// with a full stop unless it ends in punctuation already.
std::string sentence(std::string_view text) {
    std::string result(trimmed(text));
    if (!result.empty() && result.back() != '.' && result.back() != ':' && result.back() != '!' &&
        result.back() != '?') {
        result += '.';
    }
    return result;
}

void appendSentence(std::string& text, std::string_view next) {
    if (next.empty()) {
        return;
    }
    if (!text.empty()) {
        text += Blank;
    }
    text += next;
}

std::string_view sheetLabel(int row) {
    return screen::ScoreSheetLabels[static_cast<std::size_t>(row - 1)];
}

// "Bonus 50." from the sheet's label and value.
std::string rowSentence(std::string_view label, std::int16_t value) {
    return std::string(label) + Blank + std::to_string(value) + '.';
}

// An entry as a list without games holds it: the default name, score 0.
bool isEmptyPlace(const game::HighScoreEntry& entry) {
    return entry.score == 0 &&
           std::string_view(entry.name.data(), entry.name.size()) == DefaultName;
}

} // namespace

std::string waitDescription(game::Game& game, std::string_view standing) {
    std::string text = std::move(game.news);
    game.news.clear();
    appendSentence(text, standing);
    return screen::cp437ToUtf8(text);
}

std::string changeDescription(std::string_view text) {
    return screen::cp437ToUtf8(text);
}

void addNews(game::Game& game, std::string_view text) {
    appendSentence(game.news, text);
}

std::string throwText(std::string_view caption, const game::GameState& state) {
    std::string text(caption);
    text += ": ";
    for (int position = 1; position <= game::DiceCount; ++position) {
        if (position > 1) {
            text += DiceSeparator;
        }
        text += std::to_string(state.dice[position]);
    }
    return text + '.';
}

std::string holdKeysText(std::string_view throwKeyCaption) {
    return std::string(HoldKeys) + sentence(throwKeyCaption);
}

std::string holdToggleText(int position, const game::GameState& state) {
    return std::string(Die) + std::to_string(position) +
           std::string(state.held[position] != 0 ? Held : LetGo) +
           std::to_string(state.dice[position]) + '.';
}

std::string categoryMenuText(std::span<const MenuLine> lines) {
    std::string text(ChooseRow);
    std::string zeros;
    for (const MenuLine& line : lines) {
        if (line.value == 0) {
            zeros += zeros.empty() ? ForZero : DiceSeparator;
            zeros += line.name;
            continue;
        }
        text += Blank;
        text += line.key;
        text += ": ";
        text += line.name;
        text += Blank;
        text += std::to_string(line.value);
        text += '.';
    }
    if (!zeros.empty()) {
        appendSentence(text, zeros + '.');
    }
    return text;
}

std::string enteredText(int row, const game::GameState& state) {
    std::string text = std::string(Entered) + rowSentence(sheetLabel(row), state.rowScore[row]);
    appendSentence(
        text, rowSentence(sheetLabel(ScoreRow::GrandTotal), state.rowScore[ScoreRow::GrandTotal]));
    // Only a number row moves the upper total, and only once can it reach
    // the bonus; the sheet keeps showing both.
    if (row <= game::ScoreRow::Sixes) {
        appendSentence(text, rowSentence(UpperTotal, state.rowScore[ScoreRow::UpperTotal]));
        const int before = state.rowScore[ScoreRow::UpperTotal] - state.rowScore[row];
        if (state.rowScore[ScoreRow::Bonus] != 0 && before < scoring::BonusThreshold) {
            appendSentence(text, std::string(BonusReached) +
                                     std::to_string(state.rowScore[ScoreRow::Bonus]) +
                                     std::string(Points));
        }
    }
    return text;
}

std::string lineText(std::string_view line) {
    // Blanks alone store an empty name, and a reader would say nothing.
    if (trimmed(line).empty()) {
        return std::string(EmptyLine);
    }
    return std::string(line);
}

std::string cursorText(std::string_view line, std::size_t cursor) {
    if (cursor >= line.size()) {
        return std::string(EndOfLine);
    }
    return typedText(line[cursor]);
}

std::string typedText(char character) {
    // A reader says nothing for a blank alone.
    if (character == Blank) {
        return std::string(BlankCharacter);
    }
    return std::string(1, character);
}

std::string escapeText() {
    return std::string(EscapeEnds);
}

std::string breakText(std::string_view shown) {
    return std::string(shown) + std::string(BreakEnds);
}

std::string screenSentence(std::string_view text) {
    return sentence(text);
}

std::string rejectedText(std::string_view rejection, std::string_view prompt) {
    std::string text = sentence(rejection);
    appendSentence(text, sentence(prompt));
    return text;
}

std::optional<int> rankOf(const game::HighScoreTable& table,
                          const std::optional<game::NameField>& name, std::int16_t finalScore) {
    if (!name) {
        return std::nullopt;
    }
    std::optional<int> rank;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        if (table[position].name == *name && table[position].score == finalScore) {
            rank = position;
        }
    }
    return rank;
}

std::string finalListText(std::string_view heading, const game::HighScoreTable& table,
                          std::optional<int> rank) {
    std::string text =
        rank ? std::string(Rank) + std::to_string(*rank) + '.' : std::string(NotInList);
    appendSentence(text, sentence(heading));
    // The places from firstEmpty on hold only the list's filling.
    int firstEmpty = game::HighScoreCount + 1;
    while (firstEmpty > 1 && isEmptyPlace(table[firstEmpty - 1])) {
        --firstEmpty;
    }
    for (int position = 1; position < firstEmpty; ++position) {
        const game::HighScoreEntry& entry = table[position];
        const std::string_view name =
            trimmed(std::string_view(entry.name.data(), entry.name.size()));
        appendSentence(text, std::to_string(position) + ". " +
                                 std::string(name.empty() ? NoName : name) + ", " +
                                 std::string(trimmed(screen::numberText(entry.score))) + '.');
    }
    if (firstEmpty == 1) {
        appendSentence(text, AllPlacesEmpty);
    } else if (firstEmpty == game::HighScoreCount) {
        appendSentence(text, LastPlaceEmpty);
    } else if (firstEmpty < game::HighScoreCount) {
        appendSentence(text, OtherPlacesEmpty);
    }
    appendSentence(text, AnyKey);
    return text;
}

} // namespace speech
