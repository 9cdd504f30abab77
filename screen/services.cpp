#include "screen/services.h"

#include "screen/failure.h"
#include "screen/number_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace screen {

namespace {

constexpr int ZoneWidth = 14;
// The last column plus one: the cells left on a row are this minus the cursor column.
constexpr int PastLastColumn = TextColumns + 1;

constexpr std::size_t ImageHeaderWords = 2;
constexpr int PixelsPerWord = 4;
constexpr long MaxImagePixels =
    static_cast<long>(game::ImageBuffer::Words - ImageHeaderWords) * PixelsPerWord;

bool onScreen(Point point) {
    return point.x >= 0 && point.x < ScreenWidth && point.y >= 0 && point.y < ScreenHeight;
}

bool validColour(int colour) {
    return colour >= 0 && colour <= 15;
}

std::uint8_t colourIndex(int colour) {
    return static_cast<std::uint8_t>(colour);
}

bool fail(game::Game& game, std::string_view where) {
    reportFailure(game, where);
    return false;
}

// The newline rule: down one row, or, from row 29 or 30, scroll rows 1..29
// up and stay on row 29. Nothing else on the row left behind is touched.
void newline(Display& display) {
    if (display.textRow >= ScrollingRows) {
        display.scrollTextWindow();
        display.textRow = ScrollingRows;
    } else {
        ++display.textRow;
    }
    display.textColumn = 1;
}

// Draws the bytes from the cursor to the right; a byte that would fall past
// column 80 goes to column 1 of the next row. Control codes are drawn as
// their glyphs like every other byte: a name read from the high-score file
// must not move the cursor or clear the screen.
void putCharacters(Display& display, std::string_view text) {
    for (const char byte : text) {
        if (display.textColumn > TextColumns) {
            newline(display);
        }
        display.drawCharacter(display.textRow, display.textColumn, static_cast<std::uint8_t>(byte));
        ++display.textColumn;
    }
}

void finish(Display& display, Ending ending) {
    switch (ending) {
    case Ending::Newline:
        newline(display);
        break;
    case Ending::None:
        break;
    case Ending::NextZone: {
        const int blanks = ZoneWidth - (display.textColumn - 1) % ZoneWidth;
        const int cellsLeft = PastLastColumn - display.textColumn;
        // A whole zone must remain after the move; otherwise the item ends
        // the row instead, and no blanks are printed.
        if (cellsLeft < blanks + ZoneWidth && display.textColumn != 1) {
            newline(display);
        } else {
            putCharacters(display, std::string(static_cast<std::size_t>(blanks), ' '));
        }
        break;
    }
    }
}

void printItem(Display& display, std::string_view text, Ending ending) {
    const auto cellsLeft = static_cast<std::size_t>(PastLastColumn - display.textColumn);
    if (text.size() > cellsLeft && display.textColumn != 1) {
        newline(display);
    }
    putCharacters(display, text);
    finish(display, ending);
}

// The pixels of a line from one point to the other, both included.
template <typename Plot>
void traceLine(Point from, Point to, Plot plot) {
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int stepX = from.x < to.x ? 1 : -1;
    const int stepY = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    Point point = from;
    for (;;) {
        plot(point);
        if (point.x == to.x && point.y == to.y) {
            return;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            point.x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            point.y += stepY;
        }
    }
}

std::uint16_t word(const game::ImageBuffer& image, std::size_t index) {
    return static_cast<std::uint16_t>(image.words[index]);
}

// The caret to show: hidden, or its shape at the cursor's cell. A cursor past
// the end of its row has no cell, and then no caret shows.
CaretMark shownCaret(const Display& display) {
    if (display.caret == Caret::Hidden || display.textRow < 1 || display.textRow > TextRows ||
        display.textColumn < 1 || display.textColumn > TextColumns) {
        return {};
    }
    return {display.caret, display.textRow, display.textColumn};
}

// Inverts the caret's pixel rows of its cell: the bottom two for the
// underline, the lower eight for the half cell.
void drawCaret(platform::Framebuffer& frame, const CaretMark& caret) {
    constexpr int UnderlineLines = 2;
    const int lines = caret.shape == Caret::Underline ? UnderlineLines : CellHeight / 2;
    const int left = (caret.textColumn - 1) * CellWidth;
    const int bottom = caret.textRow * CellHeight;
    for (int y = bottom - lines; y < bottom; ++y) {
        for (int x = left; x < left + CellWidth; ++x) {
            std::uint8_t& pixel = frame[static_cast<std::size_t>(Display::index(x, y))];
            pixel = static_cast<std::uint8_t>(pixel ^ White);
        }
    }
}

} // namespace

bool setGraphicsMode(game::Game& game) {
    if (!game.host.console.openDisplay()) {
        return fail(game, "setGraphicsMode");
    }
    Display& display = game.display;
    display.isOpen = true;
    display.clear();
    display.textRow = 1;
    display.textColumn = 1;
    display.foreground = White;
    display.background = Black;
    return true;
}

void clearScreen(game::Game& game) {
    game.display.clear();
    game.display.textRow = 1;
    game.display.textColumn = 1;
}

bool locate(game::Game& game, int textRow, int textColumn) {
    if (textRow < 1 || textRow > TextRows || textColumn < 1 || textColumn > TextColumns) {
        return fail(game, "locate");
    }
    game.display.textRow = textRow;
    game.display.textColumn = textColumn;
    return true;
}

bool printString(game::Game& game, std::string_view text, Ending ending) {
    printItem(game.display, text, ending);
    return true;
}

bool printNumber(game::Game& game, std::int16_t value, Ending ending) {
    printItem(game.display, numberText(value), ending);
    return true;
}

bool printNumber(game::Game& game, double value, Ending ending) {
    printItem(game.display, numberText(value), ending);
    return true;
}

bool drawLine(game::Game& game, Point from, Point to, int colour) {
    // Every point of a line lies between its end points, so checking those
    // two keeps the whole line on the screen.
    if (!onScreen(from) || !onScreen(to) || !validColour(colour)) {
        return fail(game, "drawLine");
    }
    Display& display = game.display;
    traceLine(from, to,
              [&](Point point) { display.setPixel(point.x, point.y, colourIndex(colour)); });
    return true;
}

bool drawBox(game::Game& game, Point corner1, Point corner2, int colour, BoxStyle style) {
    if (!onScreen(corner1) || !onScreen(corner2) || !validColour(colour)) {
        return fail(game, "drawBox");
    }
    Display& display = game.display;
    const std::uint8_t index = colourIndex(colour);
    if (style == BoxStyle::Filled) {
        display.fillRectangle(corner1.x, corner1.y, corner2.x, corner2.y, index);
        return true;
    }
    display.fillRectangle(corner1.x, corner1.y, corner2.x, corner1.y, index);
    display.fillRectangle(corner1.x, corner2.y, corner2.x, corner2.y, index);
    display.fillRectangle(corner1.x, corner1.y, corner1.x, corner2.y, index);
    display.fillRectangle(corner2.x, corner1.y, corner2.x, corner2.y, index);
    return true;
}

bool setPixel(game::Game& game, Point point, int colour) {
    if (!validColour(colour)) {
        return fail(game, "setPixel");
    }
    // Off the screen is not a failure: the pixel is simply not there.
    if (onScreen(point)) {
        game.display.setPixel(point.x, point.y, colourIndex(colour));
    }
    return true;
}

bool captureImage(game::Game& game, Point corner1, Point corner2, game::ImageBuffer& image) {
    if (!onScreen(corner1) || !onScreen(corner2)) {
        return fail(game, "captureImage");
    }
    const int left = std::min(corner1.x, corner2.x);
    const int top = std::min(corner1.y, corner2.y);
    const int width = std::max(corner1.x, corner2.x) - left + 1;
    const int height = std::max(corner1.y, corner2.y) - top + 1;
    if (static_cast<long>(width) * height > MaxImagePixels) {
        return fail(game, "captureImage");
    }

    // The pixels are counted row by row without padding: pixel k of the
    // rectangle is the (k mod 4)-th nibble, from the lowest, of word 2 + k / 4.
    game::ImageBuffer captured;
    captured.words[0] = static_cast<std::int16_t>(width);
    captured.words[1] = static_cast<std::int16_t>(height);
    std::size_t pixelNumber = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const std::size_t index = ImageHeaderWords + pixelNumber / PixelsPerWord;
            const unsigned shift = 4U * static_cast<unsigned>(pixelNumber % PixelsPerWord);
            const auto nibble = static_cast<unsigned>(game.display.pixel(x, y) & 0x0FU);
            captured.words[index] =
                static_cast<std::int16_t>(word(captured, index) | (nibble << shift));
            ++pixelNumber;
        }
    }
    image = captured;
    return true;
}

bool putImage(game::Game& game, Point topLeft, const game::ImageBuffer& image, PutMode mode) {
    // The buffer is trusted for nothing: its size words must describe an
    // image that it holds whole and that lies wholly on the screen.
    const int width = image.words[0];
    const int height = image.words[1];
    if (width < 1 || height < 1 || static_cast<long>(width) * height > MaxImagePixels ||
        !onScreen(topLeft) || !onScreen({topLeft.x + width - 1, topLeft.y + height - 1})) {
        return fail(game, "putImage");
    }

    Display& display = game.display;
    std::size_t pixelNumber = 0;
    for (int y = topLeft.y; y < topLeft.y + height; ++y) {
        for (int x = topLeft.x; x < topLeft.x + width; ++x) {
            const std::size_t index = ImageHeaderWords + pixelNumber / PixelsPerWord;
            const unsigned shift = 4U * static_cast<unsigned>(pixelNumber % PixelsPerWord);
            const auto colour = static_cast<std::uint8_t>((word(image, index) >> shift) & 0x0FU);
            const std::size_t at = static_cast<std::size_t>(Display::index(x, y));
            display.pixels[at] = mode == PutMode::Xor
                                     ? static_cast<std::uint8_t>(display.pixels[at] ^ colour)
                                     : colour;
            ++pixelNumber;
        }
    }
    ++display.generation;
    return true;
}

std::string pollKey(game::Game& game) {
    const std::optional<platform::Keystroke> keystroke = game.host.console.nextKeystroke();
    if (!keystroke) {
        // The loops that poll are waiting for the player: show what they drew.
        presentIfChanged(game);
        return {};
    }
    if (keystroke->character != 0) {
        return std::string(1, static_cast<char>(keystroke->character));
    }
    return std::string{'\0', static_cast<char>(keystroke->scanCode)};
}

void presentIfChanged(game::Game& game) {
    Display& display = game.display;
    const CaretMark caret = shownCaret(display);
    if (!display.isOpen ||
        (display.generation == display.presentedGeneration && caret == display.presentedCaret)) {
        return;
    }
    if (caret.shape == Caret::Hidden) {
        game.host.console.present(display.pixels);
    } else {
        // The caret goes on a copy: the pixels keep what the game drew.
        const auto frame = std::make_unique<platform::Framebuffer>(display.pixels);
        drawCaret(*frame, caret);
        game.host.console.present(*frame);
    }
    display.presentedGeneration = display.generation;
    display.presentedCaret = caret;
}

void waitForInput(game::Game& game) {
    presentIfChanged(game);
    game.host.console.waitForEvent();
}

} // namespace screen
