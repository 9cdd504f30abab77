// The display model: 640 x 480 colour indices with an 80 x 30 text grid laid
// over them, and the text cursor. Drawing here cannot fail; the services in
// services.h check arguments before they draw.
#pragma once

#include "platform/host.h"

#include <cstddef>
#include <cstdint>

namespace screen {

constexpr int ScreenWidth = platform::FramebufferWidth;
constexpr int ScreenHeight = platform::FramebufferHeight;
constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
constexpr int TextColumns = 80;
constexpr int TextRows = 30;
// Rows 1..29 scroll together; row 30 never scrolls.
constexpr int ScrollingRows = 29;

constexpr std::uint8_t Black = 0;
constexpr std::uint8_t White = 15;

// The line editor's caret at the text cursor: an underline while a typed
// character replaces the one under it, the lower half of the cell while it
// is inserted.
enum class Caret : std::uint8_t { Hidden, Underline, LowerHalf };

// A caret as it was shown: its shape and its cell.
struct CaretMark {
    Caret shape = Caret::Hidden;
    int textRow = 0;
    int textColumn = 0;

    friend bool operator==(const CaretMark&, const CaretMark&) = default;
};

struct Display {
    platform::Framebuffer pixels{};
    // The cell where the next character goes, both from 1. After a character
    // in column 80 the column stands at 81 until the next character or newline.
    int textRow = 1;
    int textColumn = 1;
    std::uint8_t foreground = White;
    std::uint8_t background = Black;
    // Bumped by every change of the pixels, so a host presents only new frames.
    std::uint64_t generation = 0;
    std::uint64_t presentedGeneration = 0;
    // Drawn only into the frame handed to the host, never into pixels, so the
    // screen model stays exactly what the game drew. A moved or changed caret
    // is presented again even when no pixel changed.
    Caret caret = Caret::Hidden;
    CaretMark presentedCaret{};
    bool isOpen = false;

    std::uint8_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(index(x, y))]; }
    void setPixel(int x, int y, std::uint8_t colour) {
        pixels[static_cast<std::size_t>(index(x, y))] = colour;
        ++generation;
    }
    // Every pixel of the rectangle, corners included, in any order.
    void fillRectangle(int x1, int y1, int x2, int y2, std::uint8_t colour);
    // Repaints the whole cell: glyph pixels in the foreground, the rest background.
    void drawCharacter(int row, int column, std::uint8_t character);
    // Moves text rows 1..29 up by one row and blanks row 29; row 30 stays.
    void scrollTextWindow();
    // Every pixel to colour 0; the cursor is left where it is.
    void clear();

    static int index(int x, int y) { return y * ScreenWidth + x; }
};

} // namespace screen
