#include "display/font.h"
#include "hosts/sdl/advice_strip.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using hosts::sdl::AdviceColumns;
using hosts::sdl::AdviceRows;

TEST(AdviceRows, LinesInCodePage437BrokenToFit) {
    const std::string word10 = "abcdefghi ";
    std::string long80;
    for (int i = 0; i < 8; ++i) {
        long80 += word10; // 80 characters, the last a blank
    }
    struct Case {
        const char* name;
        std::string utf8;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"two lines", "Pidä 5 5\nSeuraava", {"Pid\x84 5 5", "Seuraava"}},
        {"a line break at the end adds no row", "Yksi\n", {"Yksi"}},
        {"a blank line between stays", "a\n\nb", {"a", "", "b"}},
        {"Finnish letters", "äöÄÖ", {"\x84\x94\x8E\x99"}},
        {"minus and dashes as hyphens",
         "248,4 + 3,1 \u2212 0,5 \u2013 x",
         {"248,4 + 3,1 - 0,5 - x"}},
        {"ellipsis and quotes", "\u201Cx\u201D\u2026", {"\"x\"..."}},
        {"what the code page lacks", "\u20AC1", {"?1"}},
        {"a malformed byte",
         "a\xFF"
         "b",
         {"a?b"}},
        {"broken between words",
         long80,
         {word10 + word10 + word10 + word10 + word10 + word10 + "abcdefghi", word10}},
        {"a word longer than a row is cut",
         std::string(100, 'x'),
         {std::string(static_cast<std::size_t>(AdviceColumns), 'x'),
          std::string(100 - static_cast<std::size_t>(AdviceColumns), 'x')}},
        {"rows beyond the strip are left out",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosts::sdl::adviceRows(c.utf8), c.expected);
    }
}

TEST(AdviceRows, NoRowIsWiderThanTheStrip) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "sana" + std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
    }
    const std::vector<std::string> rows = hosts::sdl::adviceRows(text);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(AdviceRows));
    for (const std::string& row : rows) {
        EXPECT_LE(row.size(), static_cast<std::size_t>(AdviceColumns)) << row;
        EXPECT_FALSE(row.starts_with(' ')) << row;
    }
}

// The glyph at a cell of the strip, read back as the font's bit rows in the
// cell's ink; anything else in the cell is the ground.
std::optional<screen::Glyph> glyphAt(const hosts::sdl::AdviceStrip& strip, int row, int column,
                                     std::uint8_t ink, int top = hosts::sdl::AdviceMarginTop,
                                     int left = hosts::sdl::AdviceLeft) {
    screen::Glyph bits{};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t pixel = strip.pixels[static_cast<std::size_t>(
                (top + row * 16 + y) * strip.width + left + column * 8 + x)];
            if (pixel == ink) {
                bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80U >> x);
            } else if (pixel != hosts::sdl::AdviceGround) {
                return std::nullopt;
            }
        }
    }
    return bits;
}

TEST(DrawAdviceStrip, FontGlyphsInkedOnTheGround) {
    const hosts::sdl::AdviceStrip strip = hosts::sdl::drawAdviceStrip(
        "Pidä\nö", platform::FramebufferWidth, hosts::sdl::AdviceStripHeight);
    ASSERT_EQ(strip.pixels.size(),
              static_cast<std::size_t>(platform::FramebufferWidth * hosts::sdl::AdviceStripHeight));
    EXPECT_EQ(glyphAt(strip, 0, 0, hosts::sdl::AdviceInk), screen::glyph('P'));
    EXPECT_EQ(glyphAt(strip, 0, 3, hosts::sdl::AdviceInk), screen::glyph(0x84));
    EXPECT_EQ(glyphAt(strip, 1, 0, hosts::sdl::AdviceInk), screen::glyph(0x94));
    // Everything outside the five cells is the ground.
    int painted = 0;
    for (const std::uint8_t pixel : strip.pixels) {
        painted += pixel != hosts::sdl::AdviceGround ? 1 : 0;
    }
    int inked = 0;
    for (const std::uint8_t code : {'P', 'i', 'd', '\x84', '\x94'}) {
        for (const std::uint8_t bits : screen::glyph(code)) {
            inked += std::popcount(bits);
        }
    }
    EXPECT_EQ(painted, inked);
}

TEST(DrawAdviceStrip, EmptyAdviceLeavesTheGround) {
    const hosts::sdl::AdviceStrip strip = hosts::sdl::drawAdviceStrip("", 320, 480);
    ASSERT_EQ(strip.pixels.size(), 320U * 480U);
    EXPECT_EQ(std::count(strip.pixels.begin(), strip.pixels.end(), hosts::sdl::AdviceGround),
              static_cast<std::ptrdiff_t>(strip.pixels.size()));
}

// How text sits in strips of the sizes the window gives them: one block as
// wide as the strip up to 80 cells, blocks side by side beyond; the rows
// the height holds (a margin kept in a strip as tall as the one below the
// game, or taller), what is left split above and below.
TEST(AdviceGrid, BlocksRowsAndMargins) {
    struct Case {
        int width;
        int height;
        hosts::sdl::AdviceGrid expected;
    };
    const Case cases[] = {
        {640, 164, {1, 640, 78, 10, 2}}, {320, 480, {1, 320, 38, 29, 8}},
        {1280, 64, {2, 640, 78, 4, 0}},  {1000, 100, {1, 1000, 123, 6, 2}},
        {1925, 20, {3, 640, 78, 1, 2}},  {640, 170, {1, 640, 78, 10, 5}},
        {0, 0, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(hosts::sdl::adviceGrid(c.width, c.height), c.expected);
    }
}

// Rows run on from the foot of one block to the head of the next, each row
// broken to the block's width.
TEST(DrawAdviceStrip, RowsRunOnIntoTheNextBlock) {
    std::string text = "a\nb\nc\nd\ne\n" + std::string(78, 'x') + "yz";
    const hosts::sdl::AdviceStrip strip = hosts::sdl::drawAdviceStrip(text, 1280, 64);
    const auto cell = [&](int row, int column) {
        const int block = row / 4;
        return glyphAt(strip, row % 4, column, hosts::sdl::AdviceInk, 0,
                       block * 640 + hosts::sdl::AdviceLeft);
    };
    EXPECT_EQ(cell(0, 0), screen::glyph('a'));
    EXPECT_EQ(cell(3, 0), screen::glyph('d'));
    EXPECT_EQ(cell(4, 0), screen::glyph('e'));
    EXPECT_EQ(cell(5, 77), screen::glyph('x'));
    EXPECT_EQ(cell(6, 0), screen::glyph('y'));
    EXPECT_EQ(cell(6, 1), screen::glyph('z'));
    // What the eight rows do not hold is left out.
    const hosts::sdl::AdviceStrip full =
        hosts::sdl::drawAdviceStrip("1\n2\n3\n4\n5\n6\n7\n8\n9", 1280, 64);
    const hosts::sdl::AdviceStrip eight =
        hosts::sdl::drawAdviceStrip("1\n2\n3\n4\n5\n6\n7\n8", 1280, 64);
    EXPECT_EQ(full.pixels, eight.pixels);
}

} // namespace

namespace {

using hosts::sdl::StripContent;
using hosts::sdl::StripDice;
using hosts::sdl::StripSpot;

// A cell of a strip: its glyph when each of its pixels is the ink or the
// ground, none otherwise.
std::optional<screen::Glyph> cellAt(const hosts::sdl::AdviceStrip& strip, int row, int column,
                                    std::uint8_t ink, std::uint8_t ground) {
    const hosts::sdl::AdviceGrid grid = hosts::sdl::adviceGrid(strip.width, strip.height);
    const int top = grid.top + (row % grid.rows) * 16;
    const int left = (row / grid.rows) * grid.blockWidth + hosts::sdl::AdviceLeft + column * 8;
    screen::Glyph bits{};
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t pixel =
                strip.pixels[static_cast<std::size_t>((top + y) * strip.width + left + x)];
            if (pixel == ink) {
                bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80U >> x);
            } else if (pixel != ground) {
                return std::nullopt;
            }
        }
    }
    return bits;
}

// The dice 1, 3, 5, 5, 6 with the first and the third held, the advice
// holding the third to the fifth.
StripContent markedDice() {
    StripContent content;
    content.advice = "Pidä noppa 3, 4 ja 5: 5, 5, 6.";
    content.dice = StripDice{{1, 3, 5, 5, 6}, 0b11100, 0b00101};
    content.modeLine = "Opas: Aina (F10: vaihda)";
    return content;
}

TEST(StripMarks, TheHoldsTheAdvicesKeysMake) {
    using platform::characterKeystroke;
    const platform::Keystroke enter = characterKeystroke(13);
    struct Case {
        std::vector<platform::Keystroke> keys;
        std::uint8_t heldThen;
        std::uint8_t advised;
    };
    const Case cases[] = {
        {{characterKeystroke('3'), characterKeystroke('4'), characterKeystroke('5'), enter},
         0,
         0b11100},
        // From holds already made: the keys turn over what differs.
        {{characterKeystroke('1'), characterKeystroke('4'), enter}, 0b01001, 0b00000},
        {{enter}, 0b10110, 0b10110},
        // A menu key or a key of no character holds nothing.
        {{characterKeystroke('t')}, 0, 0},
        {{platform::Keystroke{0, '3'}, characterKeystroke('6'), characterKeystroke('0')}, 0b1, 0b1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hosts::sdl::advisedHolds(c.keys, c.heldThen), c.advised)
            << static_cast<int>(c.heldThen);
    }
}

// Below the game: the advice at the top, the dice by place with their
// values and the legend on one row above the mode line; each advised die
// black on yellow, a held one with the arrow, every other cell white on
// blue.
TEST(StripMarks, TheDiceRowByPlaceWithItsMarksAndTheirWords) {
    const StripContent content = markedDice();
    const hosts::sdl::StripRows shown =
        hosts::sdl::stripRows(content, platform::FramebufferWidth, hosts::sdl::AdviceStripHeight);
    ASSERT_EQ(shown.rows.size(), 10U);
    const std::string diceRow = "Nopat: \x19"
                                "1:1  2:3 \x19"
                                "3:5  4:5  5:6  \x19 pidetty, keltainen: opas neuvoo "
                                "pit\x84m\x84\x84n";
    EXPECT_EQ(shown.rows[0], "Pid\x84 noppa 3, 4 ja 5: 5, 5, 6.");
    for (std::size_t row = 1; row < 8; ++row) {
        EXPECT_EQ(shown.rows[row], "") << row;
    }
    EXPECT_EQ(shown.rows[8], diceRow);
    EXPECT_EQ(shown.rows[9], "Opas: Aina (F10: vaihda)");
    EXPECT_EQ(shown.diceRow, 8);
    EXPECT_EQ(shown.modeRow, 9);

    const hosts::sdl::AdviceStrip strip = hosts::sdl::drawAdviceStrip(
        content, platform::FramebufferWidth, hosts::sdl::AdviceStripHeight);
    // The cells of dice 3 to 5 but for the blank before each: columns 17 to
    // 20, 22 to 25 and 27 to 30.
    const auto advised = [](int column) {
        return column >= 17 && column <= 30 && (column - 6) % 5 != 0;
    };
    for (int column = 0; column < hosts::sdl::AdviceColumns; ++column) {
        SCOPED_TRACE(column);
        const std::uint8_t code = static_cast<std::size_t>(column) < diceRow.size()
                                      ? static_cast<std::uint8_t>(diceRow[column])
                                      : std::uint8_t{' '};
        const std::optional<screen::Glyph> cell =
            advised(column)
                ? cellAt(strip, 8, column, hosts::sdl::MarkInk, hosts::sdl::MarkGround)
                : cellAt(strip, 8, column, hosts::sdl::AdviceInk, hosts::sdl::AdviceGround);
        ASSERT_TRUE(cell.has_value());
        EXPECT_EQ(*cell, screen::glyph(code));
    }
    // The rows between are the ground alone.
    for (int row = 1; row < 8; ++row) {
        for (int column = 0; column < hosts::sdl::AdviceColumns; ++column) {
            EXPECT_EQ(cellAt(strip, row, column, hosts::sdl::AdviceInk, hosts::sdl::AdviceGround),
                      screen::glyph(' '))
                << row << " " << column;
        }
    }
}

// A strip beside the game, 38 columns wide: the legend below the dice row,
// broken between words; in a strip of few rows the advice keeps its rows,
// the mode line the next, the dice what is left.
TEST(StripMarks, TheFootTakesWhatRowsTheAdviceLeaves) {
    struct Case {
        const char* name;
        std::string advice;
        int width;
        int height;
        std::vector<std::string> foot;
        int diceRow;
        int modeRow;
    };
    const std::string diceRow = "Nopat: \x19"
                                "1:1  2:3 \x19"
                                "3:5  4:5  5:6";
    const Case cases[] = {
        {"beside",
         "Pidä.",
         320,
         480,
         {diceRow, "\x19 pidetty, keltainen: opas neuvoo", "pit\x84m\x84\x84n",
          "Opas: Aina (F10: vaihda)"},
         25,
         28},
        {"beside, the legend cut short",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
         320,
         4 + 16 * 15,
         {diceRow, "\x19 pidetty, keltainen: opas neuvoo", "Opas: Aina (F10: vaihda)"},
         12,
         14},
        {"two rows, one of advice", "Pidä.", 640, 32, {"Opas: Aina (F10: vaihda)"}, -1, 1},
        {"two rows of advice", "Pidä.\nTai älä.", 640, 32, {"Tai \x84l\x84."}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripContent content = markedDice();
        content.advice = c.advice;
        const hosts::sdl::StripRows shown = hosts::sdl::stripRows(content, c.width, c.height);
        ASSERT_GE(shown.rows.size(), c.foot.size());
        const std::vector<std::string> foot(
            shown.rows.end() - static_cast<std::ptrdiff_t>(c.foot.size()), shown.rows.end());
        EXPECT_EQ(foot, c.foot);
        EXPECT_EQ(shown.diceRow, c.diceRow);
        EXPECT_EQ(shown.modeRow, c.modeRow);
    }
}

// The menu of modes in place of the advice, the mode chosen so far on
// yellow across the row; what a point of the strip falls on.
TEST(StripMarks, TheModeMenuAndWhatAClickFallsOn) {
    StripContent content = markedDice();
    content.menu = hosts::sdl::StripMenu{{"Aina", "Pyydettäessä", "Opettaja"}, 1};
    const int width = platform::FramebufferWidth;
    const int height = hosts::sdl::AdviceStripHeight;
    const hosts::sdl::StripRows shown = hosts::sdl::stripRows(content, width, height);
    const std::vector<std::string> menu(shown.rows.begin(), shown.rows.begin() + 5);
    EXPECT_EQ(menu,
              (std::vector<std::string>{"Oppaan tapa (nuolet ja Enter, Esc sulkee):", "  Aina",
                                        "> Pyydett\x84"
                                        "ess\x84",
                                        "  Opettaja", ""}));
    EXPECT_EQ(shown.firstItem, 1);
    const hosts::sdl::AdviceStrip strip = hosts::sdl::drawAdviceStrip(content, width, height);
    for (int column = 0; column < hosts::sdl::AdviceColumns; ++column) {
        const std::uint8_t code = static_cast<std::size_t>(column) < shown.rows[2].size()
                                      ? static_cast<std::uint8_t>(shown.rows[2][column])
                                      : std::uint8_t{' '};
        EXPECT_EQ(cellAt(strip, 2, column, hosts::sdl::MarkInk, hosts::sdl::MarkGround),
                  screen::glyph(code))
            << column;
        EXPECT_TRUE(cellAt(strip, 3, column, hosts::sdl::AdviceInk, hosts::sdl::AdviceGround))
            << column;
    }

    // Rows are 16 pixels from the grid's top, 2.
    const auto rowMiddle = [](int row) { return 2 + row * 16 + 8; };
    struct Case {
        int x;
        int y;
        StripSpot spot;
    };
    const Case cases[] = {
        {100, rowMiddle(0), {}},
        {100, rowMiddle(1), {StripSpot::Kind::MenuItem, 0}},
        {600, rowMiddle(3), {StripSpot::Kind::MenuItem, 2}},
        {100, rowMiddle(4), {}},
        {100, rowMiddle(8), {}},
        {100, rowMiddle(9), {StripSpot::Kind::ModeLine, 0}},
        {100, 0, {}},
        {-1, rowMiddle(9), {}},
        {width, rowMiddle(9), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hosts::sdl::stripSpot(content, width, height, c.x, c.y), c.spot)
            << c.x << ", " << c.y;
    }
    // With the menu closed its rows are the advice's.
    content.menu.reset();
    EXPECT_EQ(hosts::sdl::stripSpot(content, width, height, 100, rowMiddle(1)), StripSpot{});
    EXPECT_EQ(hosts::sdl::stripSpot(content, width, height, 100, rowMiddle(9)),
              (StripSpot{StripSpot::Kind::ModeLine, 0}));
}

// What a voice says of the menu: each line pinned, for the mode in force
// and another under the cursor.
TEST(StripMarks, TheModeMenuByEar) {
    using hosts::sdl::MenuHeard;
    const std::vector<std::string> names{"Aina", "Pyydettäessä", "Opettaja"};
    struct Case {
        MenuHeard what;
        int current;
        int selected;
        std::string said;
    };
    const Case cases[] = {
        {MenuHeard::Opened, 0, 0,
         "Oppaan tapa: Aina, valittuna. Nuolet valitsevat, Enter hyväksyy, Esc sulkee."},
        {MenuHeard::Opened, 2, 2,
         "Oppaan tapa: Opettaja, valittuna. Nuolet valitsevat, Enter hyväksyy, Esc sulkee."},
        {MenuHeard::Moved, 0, 1, "Pyydettäessä."},
        {MenuHeard::Moved, 1, 1, "Pyydettäessä, valittuna."},
        {MenuHeard::Chosen, 1, 1, "Opas: Pyydettäessä."},
        {MenuHeard::Closed, 0, 2, "Valikko suljettu. Opas: Aina."},
        {MenuHeard::ModeLine, 2, 2,
         "Opas: Opettaja. F9 toistaa oppaan neuvon, F10 vaihtaa oppaan tapaa."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hosts::sdl::menuSpoken(c.what, names, c.current, c.selected), c.said)
            << static_cast<int>(c.what) << ' ' << c.current << ' ' << c.selected;
    }
}

} // namespace
