// The coach's strip below the game's 640 x 480 picture: its advice as rows
// of text in the game's own 8 x 16 font and colours, so that nothing the game
// draws is covered or moved. Nothing here calls SDL, so all of it is tested
// without a window.
#pragma once

#include "platform/host.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::sdl {

// Rows of text, the width they may take, and the strip's pixels: a margin of
// one character on the left, a few pixels above and below the rows.
constexpr int AdviceRows = 10;
constexpr int AdviceColumns = platform::FramebufferWidth / 8 - 2;
constexpr int AdviceMarginTop = 2;
constexpr int AdviceStripHeight = AdviceMarginTop * 2 + AdviceRows * 16;
constexpr int AdviceLeft = 8;

// Colour indices of the game's palette: white on blue, a ground the game's
// own black screen never shows.
constexpr std::uint8_t AdviceGround = 1;
constexpr std::uint8_t AdviceInk = 15;

using AdviceStrip = std::array<std::uint8_t, platform::FramebufferWidth * AdviceStripHeight>;

// The advice's UTF-8 lines as the strip shows them, in code page 437: each
// line broken between words to fit AdviceColumns (a word longer than that
// is cut), at most AdviceRows rows, the rest left out. A character the code
// page lacks shows as its nearest look-alike ("−" as "-") or "?"; so does a
// malformed byte.
std::vector<std::string> adviceRows(std::string_view utf8);

// The whole strip for this advice; empty advice leaves only the ground.
void drawAdviceStrip(std::string_view utf8, AdviceStrip& strip);

} // namespace hosts::sdl
