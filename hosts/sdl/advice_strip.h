// The coach's advice beside or below the game's 640 x 480 picture: its
// lines as rows of text in the game's own 8 x 16 font and colours, in a
// strip of its own, so that nothing the game draws is covered or moved.
// Nothing here calls SDL, so all of it is tested without a window.
#pragma once

#include "platform/host.h"

#include <cstdint>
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

} // namespace hosts::sdl
