// The 8 x 16 code page 437 font: the console font table generated into
// font_cp437.inc, looked up by character code.
#include "display/font.h"

namespace screen {

namespace {

constexpr auto Font = std::to_array<Glyph>({
#include "display/font_cp437.inc"
});

// Every code 0..255 has a glyph, so any byte of a text can be drawn; a short
// table would otherwise leave the last codes silently blank.
static_assert(Font.size() == 256, "font_cp437.inc must hold one glyph for every code");

} // namespace

const Glyph& glyph(std::uint8_t character) {
    return Font[character];
}

} // namespace screen
