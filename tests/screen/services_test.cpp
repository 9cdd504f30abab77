/*
 * Checks the printing, drawing, image and keyboard services by the pixels, the cursor and the
 * count of presents they leave on a headless host. Text goes into cells of 8 x 16 pixels, with
 * rows 1 to 30 and columns 1 to 80, while the drawing calls take pixel positions from (0, 0) to
 * (639, 479). Many tests read an area back as lines of X for white and . for black and compare
 * whole shapes. Pictures travel from captureImage through an ImageBuffer to putImage. Drawing
 * changes only the pixels in memory; pollKey, when no key is waiting, and waitForInput bring them
 * to the host.
 */
#include "platform/scan_codes.h"
#include "screen/services.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace screen;
using testing_support::makeTestGame;
using testing_support::readText;
using testing_support::regionArt;

// Column 81 is a valid position: column 80 has just been filled and the move to the next row is
// still to come.
void expectCursor(const game::Game& game, int row, int column) {
    EXPECT_EQ(game.display.textRow, row);
    EXPECT_EQ(game.display.textColumn, column);
}

// Lights every pixel of one text row, so that what printing repaints shows.
void lightRow(game::Game& game, int textRow) {
    drawBox(game, {0, (textRow - 1) * 16}, {639, textRow * 16 - 1}, White, BoxStyle::Filled);
}

// What regionArt shows for a rectangle of one kind of pixel.
std::string uniformArt(char pixel, int width, int height) {
    std::string art;
    for (int line = 0; line < height; ++line) {
        // The last line ends with a newline too, as it does in the text from regionArt.
        art += std::string(static_cast<std::size_t>(width), pixel) + "\n";
    }
    return art;
}

// Paints a picture of '.' (black) and 'X' (white) lines with its top-left at the point.
void paint(game::Game& game, Point topLeft, const std::vector<std::string>& art) {
    for (std::size_t line = 0; line < art.size(); ++line) {
        for (std::size_t column = 0; column < art[line].size(); ++column) {
            const Point point{topLeft.x + static_cast<int>(column),
                              topLeft.y + static_cast<int>(line)};
            // Whatever isn't an X is painted black, so the dots of a picture also erase what was
            // there.
            setPixel(game, point, art[line][column] == 'X' ? White : Black);
        }
    }
}

// Rows and columns count from 1, so the cell in row 10, column 63 starts at pixel (496, 144). All
// 128 pixels must be white: a printed blank, or a glyph with any black in it, makes the cell count
// as not lit.
bool cellIsLit(const game::Game& game, int textRow, int textColumn) {
    const std::string art =
        regionArt(game.display, {(textColumn - 1) * 8, (textRow - 1) * 16}, 8, 16);
    return std::count(art.begin(), art.end(), 'X') == 8 * 16;
}

TEST(SetGraphicsMode, StartsFromABlackScreenAtTheTopLeft) {
    auto t = makeTestGame();
    // The game comes with its display open, so picture, cursor and colour are changed first to
    // give the second call something to reset.
    drawBox(t->game, {0, 0}, {639, 479}, White, BoxStyle::Filled);
    locate(t->game, 12, 40);
    t->game.display.foreground = 3;
    EXPECT_TRUE(setGraphicsMode(t->game));
    EXPECT_TRUE(t->game.display.isOpen);
    EXPECT_TRUE(t->host.displayOpen);
    EXPECT_EQ(std::count(t->game.display.pixels.begin(), t->game.display.pixels.end(), 0),
              640 * 480);
    expectCursor(t->game, 1, 1);
    EXPECT_EQ(t->game.display.foreground, White);
    EXPECT_EQ(t->game.display.background, Black);
}

TEST(ClearScreen, BlanksEveryPixelAndHomesTheCursor) {
    auto t = makeTestGame();
    drawBox(t->game, {0, 0}, {639, 479}, White, BoxStyle::Filled);
    locate(t->game, 30, 80);
    clearScreen(t->game);
    EXPECT_EQ(std::count(t->game.display.pixels.begin(), t->game.display.pixels.end(), 0),
              640 * 480);
    expectCursor(t->game, 1, 1);
}

TEST(Locate, MovesTheCursorAndDrawsNothing) {
    auto t = makeTestGame();
    const std::uint64_t before = t->game.display.generation;
    EXPECT_TRUE(locate(t->game, 30, 80));
    expectCursor(t->game, 30, 80);
    EXPECT_TRUE(locate(t->game, 1, 1));
    expectCursor(t->game, 1, 1);
    // Moving the cursor doesn't count as a change to the picture.
    EXPECT_EQ(t->game.display.generation, before);
}

TEST(PrintNumber, ZeroWithNewlinePaintsThreeCells) {
    auto t = makeTestGame();
    lightRow(t->game, 10);
    locate(t->game, 10, 64);
    printNumber(t->game, std::int16_t{0}, Ending::Newline);
    // A number that isn't negative has a blank in the place of the sign and another one behind it,
    // so 0 takes cells 64 to 66. Cells 63 and 67 must still be lit, which shows that nothing
    // beyond the three was painted.
    EXPECT_EQ(readText(t->game.display, 10, 64, 3), " 0 ");
    EXPECT_TRUE(cellIsLit(t->game, 10, 63));
    EXPECT_TRUE(cellIsLit(t->game, 10, 67));
    expectCursor(t->game, 11, 1);
}

TEST(PrintNumber, NegativeTakesThreeCells) {
    auto t = makeTestGame();
    locate(t->game, 5, 10);
    printNumber(t->game, std::int16_t{-7}, Ending::None);
    // The minus takes the place of the leading blank, so -7 is as wide as 7 and the cursor moves
    // from column 10 to 13.
    EXPECT_EQ(readText(t->game.display, 5, 10, 3), "-7 ");
    expectCursor(t->game, 5, 13);
}

TEST(PrintNumber, DoubleCloseToAWholeNumberPrintsLikeTheInteger) {
    auto integer = makeTestGame();
    printNumber(integer->game, std::int16_t{250}, Ending::Newline);
    const std::string expected = regionArt(integer->game.display, {0, 0}, 640, 16);
    // The text has five cells and six are read, so a further digit would show.
    EXPECT_EQ(readText(integer->game.display, 1, 1, 6), " 250  ");

    // Doubles near 250 lie 2^-45 apart, so these are the number itself, three steps above it and
    // one step below. The differences are far beyond the fifteen digits that are printed.
    const double doubles[] = {250.0, 250.0 + 3 * std::ldexp(1.0, -45), std::nextafter(250.0, 0.0)};
    for (const double value : doubles) {
        SCOPED_TRACE(value);
        auto t = makeTestGame();
        printNumber(t->game, value, Ending::Newline);
        EXPECT_EQ(regionArt(t->game.display, {0, 0}, 640, 16), expected);
        expectCursor(t->game, 2, 1);
    }
}

TEST(PrintString, WrapsLongTexts) {
    struct Case {
        const char* name;
        int column;
        int length;
        int firstRow; // where the text's first character lands
        int firstColumn;
        int cursorRow;
        int cursorColumn;
    };
    // From column 75 six cells are left, so six characters fit and seven begin on a new row. A
    // text that starts in column 1 gains nothing from a new row and is split: 100 characters fill
    // row 5 and put 20 on row 6, with the cursor in column 21.
    const Case cases[] = {
        {"fits exactly up to column 80", 75, 6, 5, 75, 5, 81},
        {"too long for the rest starts a new row", 75, 7, 6, 1, 6, 8},
        {"too long in column 1 wraps at column 80", 1, 100, 5, 1, 6, 21},
        {"a full row from column 1 stays on it", 1, 80, 5, 1, 5, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = makeTestGame();
        locate(t->game, 5, c.column);
        std::string text;
        for (int i = 0; i < c.length; ++i) {
            // The letters repeat every 26 characters and a row has 80, so the second row starts
            // with another letter than the first and a mix-up of rows would show.
            text += static_cast<char>('A' + i % 26);
        }
        printString(t->game, text, Ending::None);
        expectCursor(t->game, c.cursorRow, c.cursorColumn);
        // Read back the text row by row from where it began.
        std::string shown;
        int row = c.firstRow;
        int column = c.firstColumn;
        while (static_cast<int>(shown.size()) < c.length) {
            // 81 - column cells are left in the row, so the 100 characters are read back as 80 and
            // then 20.
            const int take = std::min(81 - column, c.length - static_cast<int>(shown.size()));
            shown += readText(t->game.display, row, column, take);
            ++row;
            column = 1;
        }
        EXPECT_EQ(shown, text);
    }
}

TEST(PrintString, CharacterAfterColumn80GoesToTheNextRow) {
    auto t = makeTestGame();
    locate(t->game, 7, 80);
    printString(t->game, "X", Ending::None);
    // Filling column 80 doesn't wrap at once. The cursor rests in column 81, and the next
    // character does the wrap.
    expectCursor(t->game, 7, 81);
    printString(t->game, "Y", Ending::None);
    EXPECT_EQ(readText(t->game.display, 8, 1, 1), "Y");
    expectCursor(t->game, 8, 2);

    // A newline from past the end of a row moves one row, not two.
    locate(t->game, 7, 80);
    printString(t->game, "X", Ending::Newline);
    expectCursor(t->game, 8, 1);
}

TEST(PrintString, NextZone) {
    struct Case {
        const char* name;
        int column;
        std::string text;
        int blanksFrom; // first blanked column; 0 when no blanks are printed
        int blanksTo;
        int cursorRow;
        int cursorColumn;
    };
    // Zones are 14 columns wide and start in columns 1, 15, 29, 43 and 57. The gap to the next
    // start is filled with blanks: twelve characters from column 1 are followed by blanks in 13
    // and 14. From column 57 on there is no further zone, so the cursor goes to the start of the
    // next row instead.
    const Case cases[] = {
        {"twelve characters from column 1", 1, "ABCDEFGHIJKL", 13, 14, 3, 15},
        {"from a zone start a whole zone on", 15, "", 15, 28, 3, 29},
        {"from column 1 a whole zone on", 1, "", 1, 14, 3, 15},
        {"one blank up to the last zone", 56, "", 56, 56, 3, 57},
        {"from column 43 to the last zone", 43, "", 43, 56, 3, 57},
        {"from column 57 a newline", 57, "", 0, 0, 4, 1},
        {"from column 70 a newline", 70, "", 0, 0, 4, 1},
        {"past column 80 a newline", 75, "ABCDEF", 0, 0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = makeTestGame();
        // On a black row printed blanks would look like untouched cells, so the row is lit first.
        lightRow(t->game, 3);
        locate(t->game, 3, c.column);
        printString(t->game, c.text, Ending::NextZone);
        expectCursor(t->game, c.cursorRow, c.cursorColumn);
        const int textEnd = c.column + static_cast<int>(c.text.size());
        EXPECT_EQ(readText(t->game.display, 3, c.column, static_cast<int>(c.text.size())), c.text);
        for (int column = textEnd; column <= 80; ++column) {
            // With both limits at 0 no column qualifies, so in the newline cases each cell behind
            // the text must still be lit: moving to the next row paints nothing.
            const bool blanked = column >= c.blanksFrom && column <= c.blanksTo;
            EXPECT_EQ(cellIsLit(t->game, 3, column), !blanked) << "column " << column;
        }
    }
}

TEST(PrintString, NewlineScrollsFromRows29And30) {
    for (const int row : {29, 30}) {
        SCOPED_TRACE(row);
        auto t = makeTestGame();
        // A mark in the first pixel row of text rows 2 and 29, and row 30 lit.
        drawLine(t->game, {0, 16}, {9, 16});
        drawLine(t->game, {20, 448}, {29, 448});
        lightRow(t->game, 30);
        locate(t->game, row, 5);
        printString(t->game, "", Ending::Newline);

        expectCursor(t->game, 29, 1);
        EXPECT_EQ(regionArt(t->game.display, {0, 0}, 30, 1), "XXXXXXXXXX....................\n");
        EXPECT_EQ(regionArt(t->game.display, {0, 16}, 30, 1), std::string(30, '.') + "\n");
        EXPECT_EQ(regionArt(t->game.display, {0, 432}, 30, 1), "....................XXXXXXXXXX\n");
        EXPECT_EQ(regionArt(t->game.display, {0, 448}, 640, 16), uniformArt('.', 640, 16));
        // Row 30 lies outside the part that scrolls, so it is neither moved up into row 29 nor
        // blanked.
        EXPECT_TRUE(cellIsLit(t->game, 30, 1));
        EXPECT_TRUE(cellIsLit(t->game, 30, 80));
    }
}

TEST(PrintString, NewlineAboveRow29OnlyMovesTheCursor) {
    auto t = makeTestGame();
    lightRow(t->game, 28);
    const auto before = t->game.display.pixels;
    locate(t->game, 28, 40);
    printString(t->game, "", Ending::Newline);
    // Row 28 is the last one with a row below it to move to, so nothing has to scroll yet.
    expectCursor(t->game, 29, 1);
    EXPECT_EQ(t->game.display.pixels, before);
}

TEST(PrintString, TextWrappingOnRow30ScrollsTheWindow) {
    auto t = makeTestGame();
    locate(t->game, 30, 79);
    printString(t->game, "AB", Ending::None);
    // AB has filled row 30 up to column 80. This character needs a new row, which scrolls the rows
    // above and puts it on row 29, while AB stays on row 30.
    printString(t->game, "C", Ending::None);
    EXPECT_EQ(readText(t->game.display, 30, 79, 2), "AB");
    EXPECT_EQ(readText(t->game.display, 29, 1, 1), "C");
    expectCursor(t->game, 29, 2);
}

TEST(PrintString, BlanksEraseWhateverWasDrawn) {
    auto t = makeTestGame();
    drawBox(t->game, {0, 0}, {639, 479}, White, BoxStyle::Filled);
    locate(t->game, 3, 1);
    printString(t->game, std::string(25, ' '), Ending::None);
    EXPECT_EQ(regionArt(t->game.display, {0, 32}, 200, 16), uniformArt('.', 200, 16));
    // Nothing outside the 25 cells changed.
    EXPECT_EQ(regionArt(t->game.display, {200, 32}, 1, 16), uniformArt('X', 1, 16));
    EXPECT_EQ(regionArt(t->game.display, {0, 31}, 200, 1), std::string(200, 'X') + "\n");
    EXPECT_EQ(regionArt(t->game.display, {0, 48}, 200, 1), std::string(200, 'X') + "\n");
}

TEST(PrintString, ControlBytesAreDrawnAsGlyphs) {
    auto t = makeTestGame();
    printString(t->game, "A", Ending::None);
    locate(t->game, 4, 10);
    // Among these are the codes for bell, tab, line feed, form feed and carriage return. Each must
    // take one cell like a letter, so the eight bytes move the cursor from column 10 to 18 on the
    // same row.
    const std::string controls = {'\x07', '\x09', '\x0A', '\x0B', '\x0C', '\x0D', '\x1C', '\x1F'};
    printString(t->game, controls, Ending::None);
    expectCursor(t->game, 4, 18);
    EXPECT_EQ(readText(t->game.display, 4, 10, 8), controls);
    // Nothing was cleared and no bell rang.
    EXPECT_EQ(readText(t->game.display, 1, 1, 1), "A");
    EXPECT_EQ(t->host.bellCount, 0);
}

TEST(DrawLine, DrawsEveryPointBetweenTheEnds) {
    struct Case {
        const char* name;
        Point from;
        Point to;
        const char* art; // the 8 x 4 pixels from (0, 0)
    };
    // The shallow line spans eight columns and four rows, so each row gets two pixels. Drawn from
    // its other end it must light the same pixels, which rounding along the way could otherwise
    // shift.
    const Case cases[] = {
        {"horizontal",
         {1, 2},
         {6, 2},
         "........\n"
         "........\n"
         ".XXXXXX.\n"
         "........\n"},
        {"vertical, bottom end first",
         {3, 3},
         {3, 0},
         "...X....\n"
         "...X....\n"
         "...X....\n"
         "...X....\n"},
        {"a single point",
         {5, 1},
         {5, 1},
         "........\n"
         ".....X..\n"
         "........\n"
         "........\n"},
        {"diagonal",
         {0, 0},
         {3, 3},
         "X.......\n"
         ".X......\n"
         "..X.....\n"
         "...X....\n"},
        {"shallow",
         {0, 0},
         {7, 3},
         "XX......\n"
         "..XX....\n"
         "....XX..\n"
         "......XX\n"},
        {"shallow, reversed",
         {7, 3},
         {0, 0},
         "XX......\n"
         "..XX....\n"
         "....XX..\n"
         "......XX\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = makeTestGame();
        EXPECT_TRUE(drawLine(t->game, c.from, c.to));
        EXPECT_EQ(regionArt(t->game.display, {0, 0}, 8, 4), c.art);
    }
}

TEST(DrawLine, ReachesTheScreenCornersInTheGivenColour) {
    auto t = makeTestGame();
    EXPECT_TRUE(drawLine(t->game, {0, 479}, {639, 0}, 9));
    EXPECT_EQ(t->game.display.pixel(0, 479), 9);
    EXPECT_EQ(t->game.display.pixel(639, 0), 9);
    // The line is longer across than down, so it has one pixel in each of the 640 columns.
    EXPECT_EQ(std::count(t->game.display.pixels.begin(), t->game.display.pixels.end(), 9), 640);
}

TEST(DrawBox, FilledWithCornersInEitherOrder) {
    // The same box four times, with each of its corners once as the first point.
    const std::pair<Point, Point> corners[] = {
        {{1, 1}, {4, 2}}, {{4, 2}, {1, 1}}, {{4, 1}, {1, 2}}, {{1, 2}, {4, 1}}};
    for (const auto& [first, second] : corners) {
        SCOPED_TRACE(testing::Message() << first.x << "," << first.y);
        auto t = makeTestGame();
        EXPECT_TRUE(drawBox(t->game, first, second, White, BoxStyle::Filled));
        EXPECT_EQ(regionArt(t->game.display, {0, 0}, 6, 4), "......\n"
                                                            ".XXXX.\n"
                                                            ".XXXX.\n"
                                                            "......\n");
    }
}

TEST(DrawBox, OutlineDrawsTheFourEdges) {
    auto t = makeTestGame();
    // Both corners belong to the box, so this one is 5 x 5 pixels, and the 3 x 3 inside the edges
    // stay as they were.
    EXPECT_TRUE(drawBox(t->game, {5, 4}, {1, 0}, White, BoxStyle::Outline));
    EXPECT_EQ(regionArt(t->game.display, {0, 0}, 7, 6), ".XXXXX.\n"
                                                        ".X...X.\n"
                                                        ".X...X.\n"
                                                        ".X...X.\n"
                                                        ".XXXXX.\n"
                                                        ".......\n");
}

TEST(DrawBox, BlackBoxErases) {
    auto t = makeTestGame();
    drawBox(t->game, {0, 0}, {9, 9}, White, BoxStyle::Filled);
    drawBox(t->game, {2, 2}, {7, 7}, Black, BoxStyle::Filled);
    // The corners count on both sides: the white box has 10 x 10 pixels and the black one takes 6
    // x 6 out of it.
    EXPECT_EQ(std::count(t->game.display.pixels.begin(), t->game.display.pixels.end(), White),
              100 - 36);
}

TEST(SetPixel, OffTheScreenIsIgnored) {
    // One point just past each edge and one far away. drawLine and drawBox fail off the screen,
    // but setPixel has nothing to do there and still returns true.
    const Point points[] = {{-1, 0}, {0, -1}, {640, 10}, {10, 480}, {100000, -100000}};
    for (const Point point : points) {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        auto t = makeTestGame();
        const auto before = t->game.display.pixels;
        EXPECT_TRUE(setPixel(t->game, point, White));
        EXPECT_EQ(t->game.display.pixels, before);
    }
    auto t = makeTestGame();
    // The last pixel of the screen must still be drawn, so the limit isn't one too low.
    EXPECT_TRUE(setPixel(t->game, {639, 479}, White));
    EXPECT_EQ(t->game.display.pixel(639, 479), White);
}

// A 4 x 3 picture with three colours, drawn at (x, y).
void drawSample(game::Game& game, int x, int y) {
    // On a black screen the three rows read 15 0 0 1, then 0 8 0 0, then 0 0 0 15. The eight
    // pixels between aren't touched, so the ground has to be black already.
    setPixel(game, {x, y}, 15);
    setPixel(game, {x + 3, y}, 1);
    setPixel(game, {x + 1, y + 1}, 8);
    setPixel(game, {x + 3, y + 2}, 15);
}

TEST(CaptureImage, StoresWidthHeightAndPackedPixels) {
    auto t = makeTestGame();
    drawSample(t->game, 20, 30);
    const std::uint64_t before = t->game.display.generation;
    const std::pair<Point, Point> corners[] = {{{20, 30}, {23, 32}}, {{23, 32}, {20, 30}}};
    for (const auto& [first, second] : corners) {
        game::ImageBuffer image;
        // No word checked below expects this value, so each of them must have been written by the
        // capture.
        image.words.fill(0x5555);
        EXPECT_TRUE(captureImage(t->game, first, second, image));
        EXPECT_EQ(image.words[0], 4);
        EXPECT_EQ(image.words[1], 3);
        // Leftmost pixel in the lowest bits, rows packed one after the other.
        EXPECT_EQ(static_cast<std::uint16_t>(image.words[2]), 0x100F);
        EXPECT_EQ(static_cast<std::uint16_t>(image.words[3]), 0x0080);
        EXPECT_EQ(static_cast<std::uint16_t>(image.words[4]), 0xF000);
        // Twelve pixels fill words 2 to 4. Word 5 held 0x5555 before, so the capture has cleared
        // it although no pixel belongs there.
        EXPECT_EQ(image.words[5], 0);
    }
    // Capturing only reads the screen, so it must not count as a change.
    EXPECT_EQ(t->game.display.generation, before);
}

TEST(CaptureImage, LargestRectangleThatFits) {
    // 143 words of four pixels each after the two size words.
    auto t = makeTestGame();
    // 143 * 4 = 572 pixels, so x runs from 0 to 571.
    drawLine(t->game, {0, 0}, {571, 0}, 6);
    game::ImageBuffer image;
    EXPECT_TRUE(captureImage(t->game, {0, 0}, {571, 0}, image));
    EXPECT_EQ(image.words[0], 572);
    EXPECT_EQ(image.words[1], 1);
    // The pixels take words 2 to 144, so this is the last of them, full with four pixels of colour
    // 6.
    EXPECT_EQ(static_cast<std::uint16_t>(image.words[144]), 0x6666);

    clearScreen(t->game);
    // 68 + 572 = 640, so the picture ends on the last column of the last line. One pixel further
    // right and the call would fail.
    EXPECT_TRUE(putImage(t->game, {68, 479}, image, PutMode::Overwrite));
    EXPECT_EQ(std::count(t->game.display.pixels.begin(), t->game.display.pixels.end(), 6), 572);
    EXPECT_EQ(t->game.display.pixel(639, 479), 6);
}

// A 12 x 12 picture with black pixels inside, as the dice have.
const std::vector<std::string> Face = {
    ".XXXXXXXXXX.", "XXXXXXXXXXXX", "XX..XXXXXXXX", "XX..XXXXXXXX", "XXXXXXXXXXXX", "XXXXX..XXXXX",
    "XXXXX..XXXXX", "XXXXXXXXXXXX", "XXXXXXXX..XX", "XXXXXXXX..XX", "XXXXXXXXXXXX", ".XXXXXXXXXX.",
};

// Blackens the place again after the capture, so the caller goes on with the image and an empty
// screen, and later counts of pixels see only what the test itself draws.
game::ImageBuffer capturedFace(game::Game& game) {
    paint(game, {101, 101}, Face);
    game::ImageBuffer image;
    EXPECT_TRUE(captureImage(game, {101, 101}, {112, 112}, image));
    drawBox(game, {101, 101}, {112, 112}, Black, BoxStyle::Filled);
    return image;
}

TEST(PutImage, XorTwiceRestoresTheScreen) {
    auto t = makeTestGame();
    const game::ImageBuffer image = capturedFace(t->game);
    // Half the place white, some odd colours in the rest.
    drawBox(t->game, {200, 50}, {205, 61}, White, BoxStyle::Filled);
    drawSample(t->game, 207, 52);
    const auto before = t->game.display.pixels;
    EXPECT_TRUE(putImage(t->game, {200, 50}, image, PutMode::Xor));
    // Without this check a putImage that did nothing would pass as well.
    EXPECT_NE(t->game.display.pixels, before);
    EXPECT_TRUE(putImage(t->game, {200, 50}, image, PutMode::Xor));
    EXPECT_EQ(t->game.display.pixels, before);
}

TEST(PutImage, XorWorksOnTheColourIndex) {
    auto t = makeTestGame();
    drawSample(t->game, 0, 0);
    game::ImageBuffer image;
    captureImage(t->game, {0, 0}, {3, 2}, image);
    // White has all four bits set, so each result below is 15 less the colour in the image, and
    // black pixels of the image leave the ground as it is.
    drawBox(t->game, {100, 100}, {103, 102}, White, BoxStyle::Filled);
    EXPECT_TRUE(putImage(t->game, {100, 100}, image, PutMode::Xor));
    EXPECT_EQ(t->game.display.pixel(100, 100), 0);  // 15 ^ 15
    EXPECT_EQ(t->game.display.pixel(103, 100), 14); // 15 ^ 1
    EXPECT_EQ(t->game.display.pixel(101, 101), 7);  // 15 ^ 8
    EXPECT_EQ(t->game.display.pixel(102, 102), 15); // 15 ^ 0
}

TEST(PutImage, OverwriteSetsEveryPixelBlackOnesIncluded) {
    auto t = makeTestGame();
    const game::ImageBuffer image = capturedFace(t->game);
    drawBox(t->game, {0, 0}, {639, 479}, White, BoxStyle::Filled);
    EXPECT_TRUE(putImage(t->game, {300, 200}, image, PutMode::Overwrite));
    std::string expected;
    for (const std::string& line : Face) {
        expected += line + "\n";
    }
    EXPECT_EQ(regionArt(t->game.display, {300, 200}, 12, 12), expected);
    // Only the black pixels of the picture are black on the screen.
    EXPECT_EQ(std::count(t->game.display.pixels.begin(), t->game.display.pixels.end(), Black), 16);
}

TEST(PollKey, ReturnsTheNextKeystroke) {
    struct Case {
        const char* name;
        platform::Keystroke keystroke;
        std::string expected;
    };
    // A keystroke holds the character first and the scan code second. A key with a character gives
    // that one byte; one without gives a zero byte and then the scan code. Those strings are built
    // with a length of 2, since a plain literal would end at its zero byte.
    const Case cases[] = {
        {"a letter in the case typed", {'q', 0}, "q"},
        {"upper case", {'Q', 0}, "Q"},
        {"a digit", {'5', 0}, "5"},
        {"Enter", {platform::keys::Enter, 0}, "\r"},
        {"Escape", {platform::keys::Escape, 0}, "\x1b"},
        {"code page 437 letter", {0x84, 0}, "\x84"},
        {"a key without a character", {0, platform::keys::ScanUp}, std::string("\0\x48", 2)},
        {"F1", {0, platform::keys::ScanF1}, std::string("\0\x3b", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = makeTestGame();
        t->host.typedAhead.push_back(c.keystroke);
        EXPECT_EQ(pollKey(t->game), c.expected);
        // The first poll has taken the key out of the queue, and an empty string is the answer
        // when none is waiting.
        EXPECT_EQ(pollKey(t->game), "");
    }
}

TEST(PollKey, KeysComeOldestFirst) {
    auto t = makeTestGame();
    t->host.typedAhead = {{'1', 0}, {'2', 0}, {0, platform::keys::ScanDown}, {'3', 0}};
    EXPECT_EQ(pollKey(t->game), "1");
    EXPECT_EQ(pollKey(t->game), "2");
    EXPECT_EQ(pollKey(t->game), std::string("\0\x50", 2));
    EXPECT_EQ(pollKey(t->game), "3");
}

TEST(PollKey, EmptyPollPresentsOnlyAChangedScreen) {
    auto t = makeTestGame();
    EXPECT_EQ(pollKey(t->game), "");
    // The screen of a new game hasn't been shown yet, so the first empty poll presents it. The
    // second finds nothing new and leaves the count at 1.
    EXPECT_EQ(t->host.presentCount, 1);
    EXPECT_EQ(pollKey(t->game), "");
    EXPECT_EQ(t->host.presentCount, 1);

    printString(t->game, "Heitto1", Ending::Newline);
    EXPECT_EQ(pollKey(t->game), "");
    EXPECT_EQ(t->host.presentCount, 2);
    ASSERT_TRUE(t->host.lastPresented.has_value());
    EXPECT_EQ(*t->host.lastPresented, t->game.display.pixels);
    EXPECT_EQ(pollKey(t->game), "");
    EXPECT_EQ(t->host.presentCount, 2);
    EXPECT_TRUE(t->host.script.empty()); // never waited
}

TEST(PollKey, PollThatReturnsAKeyDoesNotPresent) {
    auto t = makeTestGame();
    t->host.typedAhead.push_back({'1', 0});
    EXPECT_EQ(pollKey(t->game), "1");
    // The new screen is still waiting to be shown, and an empty poll would present it here. A poll
    // that finds a key returns at once and leaves that to a later call.
    EXPECT_EQ(t->host.presentCount, 0);
}

TEST(WaitForInput, PresentsThenWaitsForTheNextEvent) {
    auto t = makeTestGame();
    t->host.addScript("w");
    printString(t->game, "x", Ending::None);
    // The text has to be on the screen before the program sleeps, so the present comes first. The
    // wait doesn't use up the key: the poll that follows still returns it.
    waitForInput(t->game);
    EXPECT_EQ(t->host.presentCount, 1);
    EXPECT_EQ(pollKey(t->game), "w");
    // Nothing changed since: a second wait presents nothing new.
    t->host.addScript("e");
    waitForInput(t->game);
    EXPECT_EQ(t->host.presentCount, 1);
}

TEST(PresentIfChanged, NothingIsPresentedWhileTheDisplayIsClosed) {
    // The game is built by hand, because makeTestGame would hand over an open display.
    hosts::headless::HeadlessHost host;
    game::Game closed(host);
    // Gives the screen a change to show, so only the closed display can hold the present back.
    closed.display.setPixel(1, 1, White);
    presentIfChanged(closed);
    EXPECT_EQ(host.presentCount, 0);
}

} // namespace
