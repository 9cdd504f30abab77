/*
 * Builds a palette PNG in memory and writes byte vectors to disk. encodePalettePng checks its
 * arguments, packs the indices into rows, wraps those with storedZlib and emits the chunks in the
 * order the format demands. putChunk frames each chunk and seals it with crc32, while adler32
 * seals the zlib stream inside the image data. Nothing is compressed, so the output depends on the
 * input alone.
 */
#include "tools/png/png_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace pngtools {

namespace {

// Entry n is what byte n becomes after eight steps of the reflected CRC, lowest bit first. For n =
// 128, seven shifts bring the set bit down to 1 and the eighth step yields 0xEDB88320.
constexpr std::array<std::uint32_t, 256> crcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = crcTable();

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Highest byte first: 258 is written as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// data must not be a view into out, because the insertions can reallocate it.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeStart = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    putBigEndian32(out, crc32(std::span(out).subspan(typeStart)));
}

} // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    // The register starts with all bits set and is inverted at the end, so leading zero bytes
    // affect the result and no input at all gives 0.
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : bytes) {
        crc = CrcTable[(crc ^ byte) & 0xFFU] ^ (crc >> 8);
    }
    return ~crc;
}

// a is 1 plus the sum of the bytes and b sums the successive values of a, so the order of the
// bytes matters. Bytes 1, 2 give a = 4 and b = 2 + 4 = 6, hence 0x00060004. Reducing at each step
// keeps both halves within 16 bits.
std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t Modulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % Modulus;
        b = (b + a) % Modulus;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> storedZlib(std::span<const std::uint8_t> bytes) {
    // A stored block gives its length in 16 bits, so longer input is split: 65536 bytes become
    // blocks of 65535 and 1.
    constexpr std::size_t BlockLimit = 65535;
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t offset = 0;
    // Even no bytes take one final block.
    do {
        const std::size_t length = std::min(BlockLimit, bytes.size() - offset);
        const bool final = offset + length == bytes.size();
        // Bit 0 marks the last block and the two type bits stay 0 for a stored one. The rest of
        // the byte is padding, which keeps every block on byte boundaries.
        out.push_back(final ? 0x01 : 0x00);
        const auto length16 = static_cast<std::uint16_t>(length);
        const auto complement = static_cast<std::uint16_t>(~length16);
        // Low byte first here, unlike the checksum at the end. Length 5 is written as 05 00 FA FF.
        for (const std::uint16_t value : {length16, complement}) {
            out.push_back(static_cast<std::uint8_t>(value & 0xFFU));
            out.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(length));
        offset += length;
    } while (offset < bytes.size());
    putBigEndian32(out, adler32(bytes));
    return out;
}

std::vector<std::uint8_t> encodePalettePng(int width, int height,
                                           std::span<const std::uint8_t> indices,
                                           std::span<const Rgba> palette) {
    // The signs are tested before the casts to size_t, where a negative size would turn into a
    // huge one.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256 ||
        indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
        std::any_of(indices.begin(), indices.end(),
                    [&](std::uint8_t index) { return index >= palette.size(); })) {
        return {};
    }
    int depth = 1;
    // Doubling visits just the depths a palette image may have. Seventeen entries pass over 1, 2
    // and 4 and stop at 8, and the limit of 256 entries keeps it from going further.
    while ((std::size_t{1} << depth) < palette.size()) {
        depth *= 2;
    }
    const auto columns = static_cast<std::size_t>(width);
    // Rounds up to whole bytes: 5 columns at depth 2 take 10 bits, so 2 bytes.
    const std::size_t rowBytes = (columns * static_cast<std::size_t>(depth) + 7) / 8;

    // Each row: filter type 0, then the indices packed from the high bits.
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        raw.push_back(0);
        const std::size_t rowStart = raw.size();
        // The zero fill matters, as the indices are merged in with OR and the unused bits at the
        // end of a row stay as they are here.
        raw.resize(rowStart + rowBytes, 0);
        for (std::size_t column = 0; column < columns; ++column) {
            const std::size_t bit = column * static_cast<std::size_t>(depth);
            // At depth 2, column 1 starts at bit 2 and is shifted by 8 - 2 - 2 = 4. The depth
            // divides 8, so an index never straddles two bytes.
            const int shift = 8 - depth - static_cast<int>(bit % 8);
            raw[rowStart + bit / 8] = static_cast<std::uint8_t>(
                raw[rowStart + bit / 8] | (indices[row * columns + column] << shift));
        }
    }

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian32(header, static_cast<std::uint32_t>(width));
    putBigEndian32(header, static_cast<std::uint32_t>(height));
    // Bit depth, colour type 3 (palette), deflate, filtering method 0, no interlace.
    header.insert(header.end(), {static_cast<std::uint8_t>(depth), 3, 0, 0, 0});
    putChunk(out, "IHDR", header);

    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> alphas;
    for (const Rgba& entry : palette) {
        colours.insert(colours.end(), {entry.red, entry.green, entry.blue});
        alphas.push_back(entry.alpha);
    }
    putChunk(out, "PLTE", colours);
    // Entries past the last translucent one are opaque by default.
    while (!alphas.empty() && alphas.back() == 255) {
        alphas.pop_back();
    }
    if (!alphas.empty()) {
        putChunk(out, "tRNS", alphas);
    }
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return out;
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in fail(). A file
    // that would not open has already set it.
    out.close();
    return !out.fail();
}

} // namespace pngtools
