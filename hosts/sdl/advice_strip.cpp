/*
 * Turns the coach's advice, menu, dice and mode line into rows of code page 437 text, and those
 * rows into coloured cells or pixels. adviceGrid settles the geometry, stripRows assigns text to
 * its rows, stripCells places and colours the characters, and drawAdviceStrip paints them.
 * stripSpot uses the same grid and rows to go from a pixel back to what stands there, so it needs
 * the content and size that were drawn. No state is kept between calls.
 */
#include "hosts/sdl/advice_strip.h"

#include "display/font.h"
#include "screen/cp437.h"

#include <algorithm>
#include <optional>

namespace hosts::sdl {

namespace {

// Characters that Finnish text in Unicode uses and the code page lacks.
std::string lookAlike(char32_t character) {
    // Reached only for characters that unicodeToCp437 has no code for. The ellipsis becomes three
    // characters, which is one reason why lines are measured and broken after conversion.
    switch (character) {
    case U'\u2212': // minus sign
    case U'\u2010': // hyphen
    case U'\u2011': // non-breaking hyphen
    case U'\u2012': // figure dash
    case U'\u2013': // en dash
    case U'\u2014': // em dash
        return "-";
    case U'\u2018':
    case U'\u2019':
        return "'";
    case U'\u201C':
    case U'\u201D':
    case U'\u201E':
        return "\"";
    case U'\u2026':
        return "...";
    // The font draws the arrows at codes below the printable ones.
    case U'\u2191':
        return "\x18";
    case U'\u2193':
        return "\x19";
    case U'\u00D7':
        return "x";
    case U'\u2009': // thin space
    case U'\u202F': // narrow no-break space
    case U'\t':
        return " ";
    default:
        return "?";
    }
}

// The result has one byte per character cell, so its size is a width in columns; breakLine and cut
// count on that. The loop has no step of its own: decodeUtf8 has to move position on even when it
// returns nothing.
std::string toCp437(std::string_view utf8) {
    std::string text;
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> character = screen::decodeUtf8(utf8, position);
        if (!character) {
            text += '?';
        } else if (const std::optional<std::uint8_t> code = screen::unicodeToCp437(*character)) {
            text.push_back(static_cast<char>(*code));
        } else {
            text += lookAlike(*character);
        }
    }
    return text;
}

// One line broken between words into rows of at most width characters.
void breakLine(std::string_view line, std::size_t width, std::vector<std::string>& rows) {
    while (line.size() > width) {
        // The search includes index width, so a word that exactly fills the row stays whole: at
        // width 5, "abcde fg" is cut at 5 into "abcde" and "fg". With no blank, or only one at
        // index 0, the row is cut hard at width. That needs a width above zero, which adviceRows
        // ensures; at zero the line would never get shorter.
        std::size_t cut = line.rfind(' ', width);
        const bool atBlank = cut != std::string_view::npos && cut > 0;
        if (!atBlank) {
            cut = width;
        }
        rows.emplace_back(line.substr(0, cut));
        line.remove_prefix(atBlank ? cut + 1 : cut);
        // The blanks the break falls among start no row.
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        // Only blanks followed the break, so they add no empty last row.
        if (line.empty()) {
            return;
        }
    }
    // An empty line skips the loop and gives one empty row, which keeps blank lines in the advice.
    rows.emplace_back(line);
}

} // namespace

AdviceGrid adviceGrid(int width, int height) {
    AdviceGrid grid;
    const int cells = std::max(0, width) / 8;
    // At least one block, so the division below has a divisor. A width of 1280 is 160 cells: two
    // blocks of 80, each 640 pixels wide with 78 columns. A width of 800 is 100 cells, still one
    // block, with 98 columns.
    grid.blocks = std::max(1, cells / AdviceBlockCells);
    const int blockCells = cells / grid.blocks;
    grid.blockWidth = blockCells * 8;
    grid.columns = std::max(0, blockCells - 2);
    // A strip as tall as the one below the game at its tallest, or taller,
    // keeps a margin above and below its rows; a lower one has rows only.
    const int room = std::max(0, height);
    // At height 164 this is (164 - 4) / 16 = 10 rows, and top becomes 2. At 163 it is 163 / 16,
    // also 10 rows, with 3 pixels over and top at 1.
    grid.rows = room >= AdviceStripHeight ? (room - 2 * AdviceMarginTop) / 16 : room / 16;
    // What the rows leave goes half above them, at most a character's width.
    grid.top = std::min(AdviceLeft, (room - grid.rows * 16) / 2);
    return grid;
}

std::vector<std::string> adviceRows(std::string_view utf8, int columns, int maxRows) {
    std::vector<std::string> rows;
    if (utf8.empty() || columns <= 0 || maxRows <= 0) {
        return rows;
    }
    std::string_view rest = utf8;
    for (;;) {
        const std::size_t end = rest.find('\n');
        const std::string line = toCp437(rest.substr(0, end));
        // Each line is broken on its own, so a line break in the text always starts a new row.
        breakLine(line, static_cast<std::size_t>(columns), rows);
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    // A text ending in a line break ends its last line; it adds no row.
    if (!utf8.empty() && utf8.back() == '\n' && !rows.empty() && rows.back().empty()) {
        // "a\n" gives "a" and an empty row, which goes; "a\n\n" keeps one empty row.
        rows.pop_back();
    }
    // Trimming comes last: done earlier, it could leave a real blank row at the end, and the step
    // above would then take that for the one after the final line break.
    if (rows.size() > static_cast<std::size_t>(maxRows)) {
        rows.resize(static_cast<std::size_t>(maxRows));
    }
    return rows;
}

namespace {

constexpr std::string_view MenuTitle = "Oppaan tapa (nuolet ja Enter, Esc sulkee):";
// As long as MenuIndent, so that chosen and other items line up.
constexpr std::string_view MenuPointer = "> ";
// The menu's words for a voice, UTF-8.
constexpr std::string_view MenuHeardTitle = "Oppaan tapa: ";
constexpr std::string_view MenuInForce = ", valittuna";
constexpr std::string_view MenuHeardKeys = "Nuolet valitsevat, Enter hyväksyy, Esc sulkee.";
constexpr std::string_view MenuHeardClosed = "Valikko suljettu.";
constexpr std::string_view ModeHeard = "Opas: ";
constexpr std::string_view CoachKeysHeard = "F9 toistaa oppaan neuvon, F10 vaihtaa oppaan tapaa.";
constexpr std::string_view MenuIndent = "  ";
// A die's cell in the dice row: a blank, the hold mark or a blank, and
// "place:value"; all but the first blank marked when advised.
constexpr int DieCell = 5;

// The dice row's text, in code page 437.
std::string diceRowText(const StripDice& dice) {
    // Each die adds exactly DieCell characters after the label, and stripCells finds the dice by
    // that spacing. A held die at place 2 with value 6 reads as a blank, the arrow and "2:6".
    std::string row(DiceLabel);
    for (int p = 1; p <= static_cast<int>(dice.values.size()); ++p) {
        const int value = dice.values[static_cast<std::size_t>(p - 1)];
        row += ' ';
        row += (dice.held >> (p - 1) & 1U) != 0 ? '\x19' : ' ';
        row += static_cast<char>('0' + p);
        row += ':';
        // A value that is not one digit shows as "?", which keeps the cell's width.
        row += value >= 1 && value <= 9 ? static_cast<char>('0' + value) : '?';
    }
    return row;
}

// A row cut to the columns it has.
std::string cut(std::string row, int columns) {
    // Cuts bytes, so the row must already be in code page 437: cutting UTF-8 could split a
    // character. Columns of zero or less leave an empty row.
    if (row.size() > static_cast<std::size_t>(std::max(0, columns))) {
        row.resize(static_cast<std::size_t>(std::max(0, columns)));
    }
    return row;
}

} // namespace

std::uint8_t advisedHolds(std::span<const platform::Keystroke> keys, std::uint8_t heldThen) {
    std::uint8_t holds = heldThen;
    for (const platform::Keystroke key : keys) {
        if (key.scanCode == 0 && key.character >= '1' && key.character <= '5') {
            // The exclusive or makes a key pressed twice cancel itself. With dice 1 and 3 held
            // (binary 101), the keys 1 and 2 give 110: dice 2 and 3.
            holds = static_cast<std::uint8_t>(holds ^ 1U << (key.character - '1'));
        }
    }
    return holds;
}

StripRows stripRows(const StripContent& content, int width, int height) {
    const AdviceGrid grid = adviceGrid(width, height);
    // Rows are numbered through all blocks: with two blocks of 10, row 10 is the first of the
    // second block.
    const int total = std::max(0, grid.blocks * grid.rows);
    StripRows shown;
    shown.rows.assign(static_cast<std::size_t>(total), std::string());
    // The head: the advice, or the open menu in its place, as far as it
    // goes; the foot takes the rows it leaves.
    std::vector<std::string> head;
    if (content.menu) {
        head.push_back(cut(toCp437(MenuTitle), grid.columns));
        // Items are cut, never wrapped, so item i stands in row i + 1. stripCells and stripSpot
        // rely on one row per item.
        for (std::size_t i = 0; i < content.menu->items.size(); ++i) {
            const bool chosen = static_cast<int>(i) == content.menu->selected;
            head.push_back(cut(std::string(chosen ? MenuPointer : MenuIndent) +
                                   toCp437(content.menu->items[i]),
                               grid.columns));
        }
        if (static_cast<int>(head.size()) > total) {
            head.resize(static_cast<std::size_t>(total));
        }
        // With room for the title alone there is no item to mark or point at, and firstItem stays
        // -1.
        if (head.size() > 1) {
            shown.firstItem = 1;
        }
    } else {
        head = adviceRows(content.advice, grid.columns, total);
    }
    // Not negative, since both branches above keep the head within total.
    int room = total - static_cast<int>(head.size());
    // The foot, the mode line first, then the dice with the legend beside
    // them or, where the row is too short, below as far as room allows.
    const bool modeLine = !content.modeLine.empty() && room > 0;
    room -= modeLine ? 1 : 0;
    std::vector<std::string> dice;
    if (content.dice && room > 0) {
        const std::string row = diceRowText(*content.dice);
        const std::string legend = toCp437(MarksLegend);
        // The dice row has 6 + 5 * 5 = 31 characters and the legend 42; with two blanks between
        // them that is 75, which fits the 78 columns of an 80-cell block.
        if (row.size() + 2 + legend.size() <= static_cast<std::size_t>(grid.columns)) {
            dice.push_back(row + "  " + legend);
        } else {
            dice.push_back(cut(row, grid.columns));
            // adviceRows converts the text itself, so it gets the UTF-8 legend and not the
            // converted one. When room is 1 it is asked for no rows, and the dice row stands
            // alone.
            const std::vector<std::string> words = adviceRows(MarksLegend, grid.columns, room - 1);
            dice.insert(dice.end(), words.begin(), words.end());
        }
    }
    for (std::size_t i = 0; i < head.size(); ++i) {
        shown.rows[i] = head[i];
    }
    // Counted up from the foot: of 10 rows, with a mode line and one dice row, the dice go in row
    // 8, and the loop leaves at on 9 for the mode line. Rows between head and foot stay empty.
    int at = total - (modeLine ? 1 : 0) - static_cast<int>(dice.size());
    if (!dice.empty()) {
        shown.diceRow = at;
    }
    for (const std::string& row : dice) {
        shown.rows[static_cast<std::size_t>(at++)] = row;
    }
    if (modeLine) {
        shown.modeRow = at;
        shown.rows[static_cast<std::size_t>(at)] = cut(toCp437(content.modeLine), grid.columns);
    }
    return shown;
}

CellPixels cellPixels(const StripCell& cell) {
    CellPixels pixels{};
    const screen::Glyph& glyph = screen::glyph(cell.code);
    for (std::size_t y = 0; y < 16; ++y) {
        const std::uint8_t bits = glyph[y];
        for (std::size_t x = 0; x < 8; ++x) {
            // The highest bit of a glyph's row is its leftmost pixel.
            pixels[y * 8 + x] = (bits & (0x80U >> x)) != 0 ? cell.ink : cell.ground;
        }
    }
    return pixels;
}

StripCells stripCells(const StripContent& content, int width, int height) {
    StripCells strip;
    strip.width = std::max(0, width);
    strip.height = std::max(0, height);
    const AdviceGrid grid = adviceGrid(strip.width, strip.height);
    const StripRows shown = stripRows(content, strip.width, strip.height);
    // One character cell of a row, where the grid puts it.
    const auto add = [&](int row, int column, std::uint8_t code, std::uint8_t ink,
                         std::uint8_t ground) {
        // Runs only for rows that exist, so grid.rows is not zero here. With 640-pixel blocks of
        // 10 rows and top 2, row 12, column 3 is in block 1, at x = 640 + 8 + 24 = 672 and y = 2 +
        // 2 * 16 = 34.
        const int block = row / grid.rows;
        strip.cells.push_back(
            {static_cast<std::int16_t>(block * grid.blockWidth + AdviceLeft + column * 8),
             static_cast<std::int16_t>(grid.top + (row % grid.rows) * 16), code, ink, ground});
    };
    for (std::size_t r = 0; r < shown.rows.size(); ++r) {
        const int row = static_cast<int>(r);
        const std::string& text = shown.rows[r];
        const bool chosenItem =
            content.menu && shown.firstItem >= 0 && row == shown.firstItem + content.menu->selected;
        // The chosen item is marked across the whole row.
        const int length = chosenItem ? grid.columns : static_cast<int>(text.size());
        for (int column = 0; column < length; ++column) {
            const std::uint8_t code =
                static_cast<std::size_t>(column) < text.size()
                    ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column)])
                    : std::uint8_t{' '};
            bool marked = chosenItem;
            if (row == shown.diceRow && content.dice) {
                // Counted from the first character after the label. Inside the label it is
                // negative, and since -3 / 5 is 0, the test for cell >= 0 is what keeps the label
                // from being marked as the first die. Cell 7 is die index 1, offset 2, its place
                // digit. The upper bound keeps a legend beside the dice unmarked.
                const int cell = column - static_cast<int>(DiceLabel.size());
                const int die = cell / DieCell;
                marked = cell >= 0 && die < static_cast<int>(content.dice->values.size()) &&
                         cell % DieCell != 0 && (content.dice->advised >> die & 1U) != 0;
            }
            // A marked blank needs a cell for its coloured ground; an unmarked one is left out, as
            // the strip's own ground already shows there.
            if (marked) {
                add(row, column, code, MarkInk, MarkGround);
            } else if (code != ' ') {
                add(row, column, code, AdviceInk, AdviceGround);
            }
        }
    }
    return strip;
}

AdviceStrip drawAdviceStrip(const StripContent& content, int width, int height) {
    const StripCells cells = stripCells(content, width, height);
    AdviceStrip strip;
    strip.width = cells.width;
    strip.height = cells.height;
    strip.pixels.assign(static_cast<std::size_t>(strip.width) *
                            static_cast<std::size_t>(strip.height),
                        AdviceGround);
    // Cells are copied without clipping. That holds because a block's text ends a margin cell
    // before its edge, and top plus all rows stays within the height.
    for (const StripCell& cell : cells.cells) {
        const CellPixels pixels = cellPixels(cell);
        for (std::size_t y = 0; y < 16; ++y) {
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * 8), 8,
                        strip.pixels.begin() +
                            static_cast<std::ptrdiff_t>(cell.y + static_cast<int>(y)) *
                                strip.width +
                            cell.x);
        }
    }
    return strip;
}

StripSpot stripSpot(const StripContent& content, int width, int height, int x, int y) {
    const AdviceGrid grid = adviceGrid(width, height);
    // Points above top must go here: (y - top) / 16 rounds towards zero and would count them as
    // the first row.
    if (x < 0 || y < grid.top || x >= std::max(0, width) || grid.blockWidth <= 0 ||
        grid.rows <= 0) {
        return {};
    }
    const int block = x / grid.blockWidth;
    const int inBlock = (y - grid.top) / 16;
    // Pixels left over at the right or below the rows belong to nothing. At width 1300 two blocks
    // of 648 end at 1296, so x = 1298 gives block 2 and no hit.
    if (block >= grid.blocks || inBlock >= grid.rows) {
        return {};
    }
    const int row = block * grid.rows + inBlock;
    const StripRows shown = stripRows(content, width, height);
    // A missing mode line is -1, which no row equals. The margins beside the text count as part of
    // the row.
    if (row == shown.modeRow) {
        return {StripSpot::Kind::ModeLine, 0};
    }
    if (content.menu && shown.firstItem >= 0 && row >= shown.firstItem &&
        row < static_cast<int>(shown.rows.size())) {
        const int item = row - shown.firstItem;
        // An item's row is empty only when the grid has no columns; nothing is drawn there, so
        // nothing is hit.
        if (item < static_cast<int>(content.menu->items.size()) &&
            static_cast<std::size_t>(row) < shown.rows.size() &&
            !shown.rows[static_cast<std::size_t>(row)].empty()) {
            return {StripSpot::Kind::MenuItem, item};
        }
    }
    return {};
}

std::string menuSpoken(MenuHeard what, std::span<const std::string> names, int current,
                       int selected) {
    const auto named = [&](int index) {
        // An index outside the menu gives an empty name instead of a read past the end.
        return index >= 0 && index < static_cast<int>(names.size())
                   ? names[static_cast<std::size_t>(index)]
                   : std::string();
    };
    const auto underCursor = [&] {
        std::string text = named(selected);
        if (selected == current) {
            text += MenuInForce;
        }
        return text + '.';
    };
    std::string text;
    // These texts stay in UTF-8, unlike the strip's rows, which go through toCp437.
    switch (what) {
    case MenuHeard::Opened:
        text = std::string(MenuHeardTitle) + underCursor() + ' ' + std::string(MenuHeardKeys);
        break;
    case MenuHeard::Moved:
        text = underCursor();
        break;
    case MenuHeard::Chosen:
        // Names current and not selected, so current must already be the newly chosen mode at the
        // call.
        text = std::string(ModeHeard) + named(current) + '.';
        break;
    case MenuHeard::Closed:
        text = std::string(MenuHeardClosed) + ' ' + std::string(ModeHeard) + named(current) + '.';
        break;
    case MenuHeard::ModeLine:
        text = std::string(ModeHeard) + named(current) + ". " + std::string(CoachKeysHeard);
        break;
    }
    return text;
}

AdviceStrip drawAdviceStrip(std::string_view utf8, int width, int height) {
    StripContent content;
    // With no menu, dice or mode line set, the advice may take every row of the strip.
    content.advice = std::string(utf8);
    return drawAdviceStrip(content, width, height);
}

} // namespace hosts::sdl
