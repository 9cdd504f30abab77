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
