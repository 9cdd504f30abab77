// The coach's advice beside or below the game's 640 x 480 picture: its
// lines as rows of text in the game's own 8 x 16 font and colours, in a
// strip of its own, so that nothing the game draws is covered or moved.
// Nothing here calls SDL, so all of it is tested without a window.
#pragma once

#include "platform/host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::sdl {

// The strip below the game at its tallest: ten rows of text, a few pixels
// above and below them.
constexpr int AdviceRows = 10;
constexpr int AdviceMarginTop = 2;
constexpr int AdviceStripHeight = AdviceMarginTop * 2 + AdviceRows * 16;
// A block of text is at most as wide as the game's screen: 80 cells, of
// which one on each side is margin. A wider strip sets blocks side by side,
// the rows running on from the foot of one to the head of the next.
constexpr int AdviceBlockCells = platform::FramebufferWidth / 8;
constexpr int AdviceColumns = AdviceBlockCells - 2;
constexpr int AdviceLeft = 8;

// Colour indices of the game's palette: white on blue, a ground the game's
// own black screen never shows.
constexpr std::uint8_t AdviceGround = 1;
constexpr std::uint8_t AdviceInk = 15;

// How text sits in a strip of width x height pixels: blocks of `columns`
// characters side by side, `blockWidth` pixels apart, each of `rows` rows
// from `top` down.
struct AdviceGrid {
    int blocks = 1;
    int blockWidth = 0;
    int columns = 0;
    int rows = 0;
    int top = 0;

    int capacity() const { return blocks * rows * columns; }
    friend bool operator==(const AdviceGrid&, const AdviceGrid&) = default;
};
AdviceGrid adviceGrid(int width, int height);

// The strip's pixels, width x height colour indices row by row.
struct AdviceStrip {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The advice's UTF-8 lines as a strip shows them, in code page 437: each
// line broken between words to fit `columns` (a word longer than that is
// cut), at most `maxRows` rows, the rest left out. A character the code page
// lacks shows as its nearest look-alike ("−" as "-") or "?"; so does a
// malformed byte.
std::vector<std::string> adviceRows(std::string_view utf8, int columns = AdviceColumns,
                                    int maxRows = AdviceRows);

// A strip of this many pixels showing this advice; empty advice leaves only
// the ground.
AdviceStrip drawAdviceStrip(std::string_view utf8, int width, int height);

// The dice of a hold choice as the strip marks them, by place 1 to 5 as the
// keys that hold them: bit p - 1 of each mask for the die at place p.
struct StripDice {
    std::array<int, 5> values{};
    // The dice the advice shown would hold, and those held now.
    std::uint8_t advised = 0;
    std::uint8_t held = 0;
    friend bool operator==(const StripDice&, const StripDice&) = default;
};

// The holds that an advice's keys make of those held when it was told: each
// die's key turns that die's hold over.
std::uint8_t advisedHolds(std::span<const platform::Keystroke> keys, std::uint8_t heldThen);

// The small menu of the coach's modes, open in the strip: its lines and the
// one chosen so far.
struct StripMenu {
    std::vector<std::string> items;
    int selected = 0;
    friend bool operator==(const StripMenu&, const StripMenu&) = default;
};

// Everything the strip shows, UTF-8: the advice (or the open menu in its
// place) from the top row on; at the foot the mode line, and above it the
// dice row and the words of its marks, when there are dice to mark.
struct StripContent {
    std::string advice;
    std::optional<StripDice> dice;
    std::string modeLine;
    std::optional<StripMenu> menu;
    friend bool operator==(const StripContent&, const StripContent&) = default;
};

// The marks in the game's palette: an advised die's place and value on
// yellow, as the phone rings its advised keys; a held die's with the game's
// own hold mark, the downward arrow, in front. The menu's line chosen so
// far is on yellow too.
constexpr std::uint8_t MarkGround = 14;
constexpr std::uint8_t MarkInk = 0;
// The words that say what the marks mean, beside the dice or below them.
constexpr std::string_view DiceLabel = "Nopat:";
constexpr std::string_view MarksLegend = "\u2193 pidetty, keltainen: opas neuvoo pitämään";

// The rows of a strip with this content, as code page 437 text, one per
// row of adviceGrid(width, height) from the first: the advice (or the
// menu) from the top, as far as the strip has rows; at the foot, in the
// rows it leaves, the mode line at the very bottom, and above it the dice
// row with the words of its marks, beside it where the row has room for
// them or below it (the legend's rows left out first where rows run short,
// then the dice row, then the mode line).
struct StripRows {
    std::vector<std::string> rows;
    // The rows where the menu's items, the dice and the mode line stand;
    // -1 for none.
    int firstItem = -1;
    int diceRow = -1;
    int modeRow = -1;
};
StripRows stripRows(const StripContent& content, int width, int height);

AdviceStrip drawAdviceStrip(const StripContent& content, int width, int height);

// A strip as its ground and the character cells drawn over it, each at its
// top left pixel with its code page 437 code and colours: what drawAdviceStrip
// draws, a few bytes a cell instead of a byte a pixel. The window is painted
// from it (scaleStrip), with no picture of the whole strip in memory.
struct StripCell {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint8_t code = 0;
    std::uint8_t ink = 0;
    std::uint8_t ground = 0;
};
struct StripCells {
    int width = 0;
    int height = 0;
    std::vector<StripCell> cells;
};
StripCells stripCells(const StripContent& content, int width, int height);

// A cell's 8 x 16 pixels, row by row: its glyph's ink on its ground.
using CellPixels = std::array<std::uint8_t, 8 * 16>;
CellPixels cellPixels(const StripCell& cell);

// What a point of the strip (in its own pixels) falls on: the mode line, a
// menu item (its index), or nothing of either.
struct StripSpot {
    enum class Kind { Nothing, ModeLine, MenuItem } kind = Kind::Nothing;
    int item = 0;
    friend bool operator==(const StripSpot&, const StripSpot&) = default;
};
StripSpot stripSpot(const StripContent& content, int width, int height, int x, int y);

// The mode menu by ear, one line for a voice, UTF-8: as it opens, its
// title, the mode under the cursor and the keys ("Oppaan tapa: Aina,
// valittuna. Nuolet valitsevat, Enter hyväksyy, Esc sulkee."); at each move,
// the mode now under the cursor ("Pyydettäessä."), the one in force with
// ", valittuna"; as a mode is chosen, the coach's mode now ("Opas:
// Pyydettäessä."); as it closes unchosen, that it closed and the mode that
// stays ("Valikko suljettu. Opas: Aina."); and once, as the game's first
// wait begins, the mode line for a voice: the mode in force and the
// coach's keys ("Opas: Aina. F9 toistaa oppaan neuvon, F10 vaihtaa oppaan
// tapaa."). names are the modes' titles in the menu's order, current the
// one in force, selected the one under the cursor.
enum class MenuHeard { Opened, Moved, Chosen, Closed, ModeLine };
std::string menuSpoken(MenuHeard what, std::span<const std::string> names, int current,
                       int selected);

} // namespace hosts::sdl
