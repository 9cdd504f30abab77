#include "hosts/sdl/advice_strip.h"

#include "display/font.h"
#include "screen/cp437.h"

#include <algorithm>
#include <optional>

namespace hosts::sdl {

namespace {

// Characters that Finnish text in Unicode uses and the code page lacks.
std::string lookAlike(char32_t character) {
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
        if (line.empty()) {
            return;
        }
    }
    rows.emplace_back(line);
}

} // namespace

AdviceGrid adviceGrid(int width, int height) {
    AdviceGrid grid;
    const int cells = std::max(0, width) / 8;
    grid.blocks = std::max(1, cells / AdviceBlockCells);
    const int blockCells = cells / grid.blocks;
    grid.blockWidth = blockCells * 8;
    grid.columns = std::max(0, blockCells - 2);
    // A strip as tall as the one below the game at its tallest, or taller,
    // keeps a margin above and below its rows; a lower one has rows only.
    const int room = std::max(0, height);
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
        breakLine(line, static_cast<std::size_t>(columns), rows);
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    // A text ending in a line break ends its last line; it adds no row.
    if (!utf8.empty() && utf8.back() == '\n' && !rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    if (rows.size() > static_cast<std::size_t>(maxRows)) {
        rows.resize(static_cast<std::size_t>(maxRows));
    }
    return rows;
}

AdviceStrip drawAdviceStrip(std::string_view utf8, int width, int height) {
    AdviceStrip strip;
    strip.width = std::max(0, width);
    strip.height = std::max(0, height);
    strip.pixels.assign(static_cast<std::size_t>(strip.width) *
                            static_cast<std::size_t>(strip.height),
                        AdviceGround);
    const AdviceGrid grid = adviceGrid(strip.width, strip.height);
    const std::vector<std::string> rows = adviceRows(utf8, grid.columns, grid.blocks * grid.rows);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const int block = static_cast<int>(row) / grid.rows;
        const int top = grid.top + (static_cast<int>(row) % grid.rows) * 16;
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const screen::Glyph& glyph =
                screen::glyph(static_cast<std::uint8_t>(rows[row][column]));
            const int left = block * grid.blockWidth + AdviceLeft + static_cast<int>(column) * 8;
            for (int y = 0; y < 16; ++y) {
                const std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
                std::uint8_t* to =
                    strip.pixels.data() + static_cast<std::ptrdiff_t>(top + y) * strip.width + left;
                for (int x = 0; x < 8; ++x) {
                    if ((bits & (0x80U >> static_cast<unsigned>(x))) != 0) {
                        to[x] = AdviceInk;
                    }
                }
            }
        }
    }
    return strip;
}

} // namespace hosts::sdl
