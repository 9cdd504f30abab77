// The 16 EGA colours the framebuffer's indices stand for, as every host shows them.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// 0xAARRGGBB, index 0 black to 15 white.
inline constexpr std::array<std::uint32_t, 16> EgaColours{
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

} // namespace platform
