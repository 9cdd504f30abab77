#include "scoring/choice.h"

#include "display/display.h"
#include "platform/keystroke.h"
#include "platform/scan_codes.h"
#include "rules/categories.h"
#include "screen/cp437.h"
#include "screen/failure.h"
#include "screen/score_sheet.h"
#include "screen/services.h"
#include "speech/descriptions.h"
#include "speech/mirror.h"
#include "state/wait.h"

#include <array>
#include <cassert>
#include <string>
#include <string_view>
#include <vector>

namespace scoring {

using game::ScoreRow;
using namespace screen::literals;

namespace {

struct MenuEntry {
    int row;
    std::string_view label;
    char key;
    char otherCaseKey; // the same letter in the other case, or the key again
};

// The menu lines in order; a key is tested against the entries in this order.
const std::array<MenuEntry, 15> CategoryMenu{{
    {ScoreRow::Ones, "1) Ykköset ("_cp437, '1', '1'},
    {2, "2) Kakkoset ("_cp437, '2', '2'},
    {3, "3) Kolmoset ("_cp437, '3', '3'},
    {4, "4) Neloset ("_cp437, '4', '4'},
    {5, "5) Viitoset ("_cp437, '5', '5'},
    {ScoreRow::Sixes, "6) Kuutoset ("_cp437, '6', '6'},
    {ScoreRow::Pair, "7) Pari ("_cp437, '7', '7'},
    {ScoreRow::TwoPairs, "8) Kaksi paria ("_cp437, '8', '8'},
    {ScoreRow::ThreeOfAKind, "9) Kolme samaa ("_cp437, '9', '9'},
    {ScoreRow::FourOfAKind, "0) Neljä samaa ("_cp437, '0', '0'},
    {ScoreRow::FullHouse, "Q) Täyskäsi ("_cp437, 'q', 'Q'},
    {ScoreRow::SmallStraight, "W) Pieni suora ("_cp437, 'w', 'W'},
    {ScoreRow::LargeStraight, "E) Iso suora ("_cp437, 'e', 'E'},
    {ScoreRow::FiveOfAKind, "R) Jatsi ("_cp437, 'r', 'R'},
    {ScoreRow::Chance, "T) Sattuma ("_cp437, 't', 'T'},
}};

// The menu's lines follow one another down from its first cell.
constexpr int MenuTopRow = 1;
constexpr int MenuColumn = 1;
// A label is the key, ") ", the name and " (", which the value completes.
constexpr std::size_t LabelKeyPart = 3;
constexpr std::size_t LabelValuePart = 2;

// The menu is blanked as 20 lines of 25 columns, more than it can ever use.
constexpr int MenuClearLines = 20;
constexpr std::string_view MenuClearLine = "                         ";
static_assert(MenuClearLine.size() == 25);

const MenuEntry* entryForKey(const std::string& key) {
    if (key.size() != 1) {
        return nullptr;
    }
    for (const MenuEntry& entry : CategoryMenu) {
        if (key[0] == entry.key || key[0] == entry.otherCaseKey) {
            return &entry;
        }
    }
    return nullptr;
}

const MenuEntry& entryForRow(int row) {
    for (const MenuEntry& entry : CategoryMenu) {
        if (entry.row == row) {
            return entry;
        }
    }
    assert(false && "a row the menu does not list");
    return CategoryMenu.front();
}

std::string_view nameOf(const MenuEntry& entry) {
    return entry.label.substr(LabelKeyPart, entry.label.size() - LabelKeyPart - LabelValuePart);
}

// Values are never negative, so the digits go without a sign place.
std::string valueText(const game::GameState& state, const MenuEntry& entry) {
    return std::to_string(state.rowScore[entry.row]);
}

// The open categories' keys, and their lines on the screen as
// showCategoryMenu draws them: from the first cell of its row to the ")".
platform::InputOffer categoryOffer(const game::GameState& state) {
    platform::InputOffer offer{platform::WaitKind::Category, {}, {}};
    int row = MenuTopRow;
    for (const MenuEntry& entry : CategoryMenu) {
        if (state.rowUsed[entry.row] != 0) {
            continue;
        }
        const std::string value = valueText(state, entry);
        const platform::Keystroke key =
            platform::characterKeystroke(static_cast<std::uint8_t>(entry.key));
        offer.keys.push_back({key, std::string(1, entry.label.front()),
                              std::string(entry.label.substr(LabelKeyPart)) + value + ")"});
        const int length = static_cast<int>(entry.label.size() + value.size() + 1);
        const int left = (MenuColumn - 1) * screen::CellWidth;
        const int top = (row - 1) * screen::CellHeight;
        offer.places.push_back(
            {left, top, left + length * screen::CellWidth - 1, top + screen::CellHeight - 1, key});
        ++row;
    }
    return offer;
}

// The menu as a listening player hears it and walks it: the lines
// showCategoryMenu draws, key, name and value.
std::vector<speech::MenuLine> menuLines(const game::GameState& state) {
    std::vector<speech::MenuLine> lines;
    for (const MenuEntry& entry : CategoryMenu) {
        if (state.rowUsed[entry.row] == 0) {
            lines.push_back({entry.label.front(), nameOf(entry), state.rowScore[entry.row]});
        }
    }
    return lines;
}

} // namespace

std::string_view menuName(int row) {
    return nameOf(entryForRow(row));
}

char menuKey(int row) {
    return entryForRow(row).key;
}

void scoreTurn(game::Game& game) {
    evaluateCategories(game.state);
    showCategoryMenu(game);
    const auto usedBefore = game.state.rowUsed;
    readCategoryChoice(game);
    resetOpenRows(game.state);
    updateTotals(game.state);
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        if (game.state.rowUsed[row] != usedBefore[row]) {
            speech::addNews(game, speech::enteredText(row, game.state));
        }
    }
    screen::drawScoreSheet(game);
    clearCategoryMenu(game);
}

void showCategoryMenu(game::Game& game) {
    screen::locate(game, MenuTopRow, MenuColumn);
    for (const MenuEntry& entry : CategoryMenu) {
        if (game.state.rowUsed[entry.row] != 0) {
            continue;
        }
        const std::string value = valueText(game.state, entry);
        screen::printString(game, entry.label, screen::Ending::None);
        screen::printString(game, value, screen::Ending::None);
        screen::printString(game, ")", screen::Ending::Newline);
    }
}

void readCategoryChoice(game::Game& game) {
    const std::vector<speech::MenuLine> lines = menuLines(game.state);
    const game::ChoiceAt at{game.state.turnNumber, 3};
    game::beginWait(game, {categoryOffer(game.state),
                           speech::waitDescription(game, speech::categoryMenuText(lines)),
                           &speech::mirrorMenu(game, lines), at});
    for (;;) {
        const std::string key = screen::pollKey(game);
        if (key.empty()) {
            screen::waitForInput(game);
            continue;
        }
        if (const MenuEntry* entry = entryForKey(key)) {
            // The key of a filled category is ignored like any other.
            if (game.state.rowUsed[entry->row] == 0) {
                game.state.rowUsed[entry->row] = 1;
                game::choiceMade(game, {at, 0, entry->row});
                return;
            }
            continue;
        }
        if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) == platform::keys::Escape) {
            game::updateWait(game, {speech::changeDescription(speech::escapeText()), nullptr});
            game::gameEnded(game, {std::nullopt, true});
            screen::endProgram(game);
        }
    }
}

void resetOpenRows(game::GameState& state) {
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        if (state.rowUsed[row] == 0) {
            state.rowScore[row] = 0;
        }
    }
}

void updateTotals(game::GameState& state) {
    int upper = 0;
    for (int row = ScoreRow::Ones; row <= ScoreRow::Sixes; ++row) {
        upper += state.rowScore[row];
    }
    state.rowScore[ScoreRow::UpperTotal] = static_cast<std::int16_t>(upper);
    // Once given, the bonus stays: it is never reset and the upper total never falls.
    if (upper >= BonusThreshold) {
        state.rowScore[ScoreRow::Bonus] = static_cast<std::int16_t>(BonusValue);
    }
    int grand = 0;
    for (int row = ScoreRow::UpperTotal; row <= ScoreRow::Chance; ++row) {
        grand += state.rowScore[row];
    }
    state.rowScore[ScoreRow::GrandTotal] = static_cast<std::int16_t>(grand);
}

void clearCategoryMenu(game::Game& game) {
    screen::locate(game, MenuTopRow, MenuColumn);
    for (int line = 0; line < MenuClearLines; ++line) {
        screen::printString(game, MenuClearLine, screen::Ending::Newline);
    }
}

} // namespace scoring
