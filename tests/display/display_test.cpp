/*
 * Draws on a fresh, blank 640 x 480 Display and checks the pixels that result. Small areas are
 * compared as text pictures through regionArt, single spots through pixel(), and the whole buffer
 * through countLit or the standard algorithms, which catch stray pixels outside the area pictured.
 * Pixel coordinates start at 0, while text rows and columns start at 1. The last tests check that
 * drawing calls raise the generation counter and that clear leaves nothing lit.
 */
#include "display/display.h"
#include "display/font.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using screen::Display;
using testing_support::regionArt;

// Any nonzero value counts as lit, not just White.
int countLit(const Display& display) {
    return static_cast<int>(std::count_if(display.pixels.begin(), display.pixels.end(),
                                          [](std::uint8_t p) { return p != 0; }));
}

TEST(FillRectangle, CornersInEitherOrder) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {"top-left first", 2, 1, 4, 2},
        {"bottom-right first", 4, 2, 2, 1},
        {"top-right first", 4, 1, 2, 2},
        {"bottom-left first", 2, 2, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display display;
        display.fillRectangle(c.x1, c.y1, c.x2, c.y2, screen::White);
        EXPECT_EQ(regionArt(display, {0, 0}, 6, 4), "......\n"
                                                    "..XXX.\n"
                                                    "..XXX.\n"
                                                    "......\n");
        // The picture covers only the top left 6 x 4 pixels; the total of 3 x 2 = 6 shows that
        // nothing was drawn beyond it.
        EXPECT_EQ(countLit(display), 6);
    }
}

TEST(FillRectangle, ReachesTheScreenCorners) {
    Display display;
    // Both corners are inclusive, so 639 and 479 are the last column and line.
    display.fillRectangle(639, 479, 0, 0, 7);
    EXPECT_TRUE(std::all_of(display.pixels.begin(), display.pixels.end(),
                            [](std::uint8_t p) { return p == 7; }));
}

TEST(DrawCharacter, RepaintsTheWholeCell) {
    Display display;
    // On a white ground the glyph's unlit bits must be painted black; on a blank screen, skipping
    // them would go unnoticed.
    display.fillRectangle(0, 0, 639, 479, screen::White);
    // Row 4, column 51 begins at pixel (400, 48).
    display.drawCharacter(4, 51, 'A');
    const screen::Glyph& shape = screen::glyph('A');
    for (int line = 0; line < screen::CellHeight; ++line) {
        for (int bit = 0; bit < screen::CellWidth; ++bit) {
            const bool lit = (shape[static_cast<std::size_t>(line)] & (0x80 >> bit)) != 0;
            EXPECT_EQ(display.pixel(400 + bit, 48 + line), lit ? screen::White : screen::Black)
                << "line " << line << " bit " << bit;
        }
    }
    // The neighbouring cells keep what they showed.
    EXPECT_EQ(regionArt(display, {399, 47}, 10, 1), "XXXXXXXXXX\n");
    // The cell covers y 48 to 63, so 47 and 64 are the lines touching it, and x 399 to 408 takes
    // in the diagonal neighbours too.
    EXPECT_EQ(regionArt(display, {399, 64}, 10, 1), "XXXXXXXXXX\n");
    EXPECT_EQ(display.pixel(399, 56), screen::White);
    EXPECT_EQ(display.pixel(408, 56), screen::White);
}

TEST(DrawCharacter, MostSignificantBitIsTheLeftmostPixel) {
    // Code 0xDD is the left half block: the left four pixels of every line.
    Display display;
    display.drawCharacter(1, 1, 0xDD);
    EXPECT_EQ(regionArt(display, {0, 0}, 8, 2), "XXXX....\n"
                                                "XXXX....\n");
}

TEST(ScrollTextWindow, MovesRows1To29UpAndKeepsRow30) {
    Display display;
    // One lit pixel per text row, at a different x in each, and a whole
    // white row 30.
    for (int row = 1; row <= 29; ++row) {
        // The x tells which row a pixel came from: row 4's is at (4, 53) and must land at (4, 37),
        // where row 3 had x = 3.
        display.setPixel(row, (row - 1) * 16 + 5, screen::White);
    }
    display.fillRectangle(0, 464, 639, 479, screen::White);

    display.scrollTextWindow();

    for (int row = 1; row <= 28; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(display.pixel(row + 1, (row - 1) * 16 + 5), screen::White);
        EXPECT_EQ(display.pixel(row, (row - 1) * 16 + 5), screen::Black);
    }
    // Row 29 is blank, row 30 untouched.
    EXPECT_EQ(std::count(display.pixels.begin() + 448 * 640, display.pixels.begin() + 464 * 640,
                         screen::White),
              0);
    EXPECT_EQ(std::count(display.pixels.begin() + 464 * 640, display.pixels.end(), screen::White),
              640 * 16);
    // Row 1's pixel is pushed off the top, leaving 28 of the 29, plus the 10240 of row 30.
    EXPECT_EQ(countLit(display), 28 + 640 * 16);
}

TEST(Display, EveryChangeMovesTheGeneration) {
    const std::pair<const char*, std::function<void(Display&)>> changes[] = {
        {"setPixel", [](Display& d) { d.setPixel(3, 3, screen::White); }},
        {"fillRectangle", [](Display& d) { d.fillRectangle(0, 0, 1, 1, screen::White); }},
        {"drawCharacter", [](Display& d) { d.drawCharacter(1, 1, 'x'); }},
        {"scrollTextWindow", [](Display& d) { d.scrollTextWindow(); }},
        {"clear", [](Display& d) { d.clear(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        Display display;
        // Gives scrollTextWindow and clear something to change, and lies outside what the other
        // calls draw. The counter is read afterwards, so this call's own step doesn't count.
        display.setPixel(10, 100, screen::White);
        const std::uint64_t before = display.generation;
        change(display);
        EXPECT_GT(display.generation, before);
    }
}

TEST(Display, ClearBlanksEveryPixel) {
    Display display;
    display.fillRectangle(0, 0, 639, 479, screen::White);
    display.clear();
    EXPECT_EQ(countLit(display), 0);
}

} // namespace
