// A small PNG writer for the pictures the build makes from the game's own
// screen and dice: palette images, stored without compression so that the
// same pixels always give the same bytes, whatever library versions are about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pngtools {

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// Checksums of the PNG chunks and of the zlib stream.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

// The zlib stream of bytes as stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> storedZlib(std::span<const std::uint8_t> bytes);

// A palette image, one index a pixel row by row; the bit depth is the
// smallest that holds the palette (1, 2, 4 or 8 bits). Every index must name
// an entry of the palette (1 to 256 entries); a palette with translucent
// entries gets a transparency chunk. Returns no bytes for a bad argument.
std::vector<std::uint8_t> encodePalettePng(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           std::span<const Rgba> palette);

// Writes bytes to path; false when the file could not be written whole.
bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace pngtools
