/*
 * Draws by writing colour indices straight into the pixel array, where rows follow one another
 * from the top. None of the operations moves the text cursor, and each bumps the generation once,
 * after its last pixel. Coordinates are checked by asserts alone, so callers must pass valid ones.
 */
#include "display/display.h"

#include "display/font.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace screen {

namespace {

// Called only inside assert, so a build with NDEBUG leaves it unused.
[[maybe_unused]] bool onScreen(int x, int y) {
    return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

std::size_t offset(int x, int y) {
    return static_cast<std::size_t>(Display::index(x, y));
}

} // namespace

void Display::fillRectangle(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    assert(onScreen(x1, y1) && onScreen(x2, y2));
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    for (int y = top; y <= bottom; ++y) {
        const auto rowStart = pixels.begin() + static_cast<std::ptrdiff_t>(offset(left, y));
        // The right edge is inclusive, hence the + 1: x 200 to 300 fills 101 pixels.
        std::fill(rowStart, rowStart + (right - left + 1), colour);
    }
    ++generation;
}

void Display::drawCharacter(int row, int column, std::uint8_t character) {
    assert(row >= 1 && row <= TextRows && column >= 1 && column <= TextColumns);
    const Glyph& shape = glyph(character);
    // Cells count from 1: row 2, column 28 starts at x 216, y 16.
    const int left = (column - 1) * CellWidth;
    const int top = (row - 1) * CellHeight;
    for (int line = 0; line < CellHeight; ++line) {
        const unsigned bits = shape[static_cast<std::size_t>(line)];
        for (int bit = 0; bit < CellWidth; ++bit) {
            // The most significant bit of a glyph row is its leftmost pixel.
            const bool lit = (bits & (0x80U >> bit)) != 0;
            pixels[offset(left + bit, top + line)] = lit ? foreground : background;
        }
    }
    ++generation;
}

void Display::scrollTextWindow() {
    constexpr std::ptrdiff_t RowPixels = static_cast<std::ptrdiff_t>(ScreenWidth) * CellHeight;
    const auto windowEnd = pixels.begin() + RowPixels * ScrollingRows;
    // The target lies before the source, so this forward copy reads each overlapping pixel before
    // overwriting it.
    std::copy(pixels.begin() + RowPixels, windowEnd, pixels.begin());
    // The copy leaves row 29 with its old text.
    std::fill(windowEnd - RowPixels, windowEnd, Black);
    ++generation;
}

void Display::clear() {
    pixels.fill(Black);
    ++generation;
}

} // namespace screen
