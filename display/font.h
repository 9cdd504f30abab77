// The 8 x 16 code page 437 font the text grid is drawn with.
#pragma once

#include <array>
#include <cstdint>

namespace screen {

// Sixteen rows from the top, one byte each, most significant bit leftmost.
using Glyph = std::array<std::uint8_t, 16>;

const Glyph& glyph(std::uint8_t character);

} // namespace screen
