// The PNG writer: its checksums against published check values, its stored
// deflate blocks at the 65535-byte block limit, and its palette images read
// back chunk by chunk.
#include "tools/png/png_writer.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Reads through at(), so a file that is too short throws instead of being read past its end.
std::uint32_t bigEndian32(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes.at(at)} << 24) | (std::uint32_t{bytes.at(at + 1)} << 16) |
           (std::uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

// The data of a zlib stream made only of stored blocks, checking its framing;
// nullopt when the framing is wrong.
std::optional<Bytes> unstore(const Bytes& stream, int* blocks = nullptr) {
    // Six bytes are the least possible: two of header and four of checksum. The header read as a
    // big-endian number must be a multiple of 31, as 0x7801 = 31 * 991 is, and its low four bits
    // must name deflate, 8.
    if (stream.size() < 6 || (stream[0] * 256 + stream[1]) % 31 != 0 || (stream[0] & 0x0F) != 8) {
        return std::nullopt;
    }
    Bytes data;
    std::size_t at = 2;
    int count = 0;
    bool final = false;
    // Ends at the block that carries the final bit. A stream without one runs out of bytes and is
    // refused, as each round moves at least five bytes on.
    while (!final) {
        if (at + 5 > stream.size() || (stream[at] & 0x06) != 0) {
            return std::nullopt;
        }
        final = (stream[at] & 0x01) != 0;
        const auto length = static_cast<unsigned>(stream[at + 1] | (stream[at + 2] << 8));
        const auto complement = static_cast<unsigned>(stream[at + 3] | (stream[at + 4] << 8));
        // A length and its complement differ in all 16 bits: 5 ^ 0xFFFA is 0xFFFF.
        if ((length ^ complement) != 0xFFFFU || at + 5 + length > stream.size()) {
            return std::nullopt;
        }
        data.insert(data.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 5),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
        at += 5 + length;
        ++count;
    }
    // Exactly the four checksum bytes may follow the final block, so trailing bytes are refused as
    // well. The checksum is recomputed from the recovered data, not from the stream.
    if (at + 4 != stream.size() || bigEndian32(stream, at) != pngtools::adler32(data)) {
        return std::nullopt;
    }
    // Set only on success; on a framing error the caller's count keeps its old value.
    if (blocks != nullptr) {
        *blocks = count;
    }
    return data;
}

// order keeps each chunk as it came, repeats included, while data keeps only the last chunk of a
// type. Comparing order therefore also catches a chunk written twice.
struct Chunks {
    std::vector<std::string> order;
    std::map<std::string, Bytes> data;
};

// The chunks of a PNG, each CRC checked; an empty result for a bad file.
Chunks readChunks(const Bytes& png) {
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Chunks chunks;
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
        ADD_FAILURE() << "no PNG signature";
        return {};
    }
    std::size_t at = 8;
    // Twelve bytes is a chunk with no data: length, type and CRC, four each.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = bigEndian32(png, at);
        // Type and data together, because that is the range the CRC covers.
        const Bytes typed(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        EXPECT_EQ(bigEndian32(png, at + 8 + length), pngtools::crc32(typed));
        const std::string type(typed.begin(), typed.begin() + 4);
        chunks.order.push_back(type);
        chunks.data[type] = Bytes(typed.begin() + 4, typed.end());
        at += 12 + length;
    }
    // Fails if bytes too few for another chunk are left over.
    EXPECT_EQ(at, png.size());
    return chunks;
}

// The sums can be followed by hand: the letters of IEND add up to 288, so the low half of its
// Adler value is 289 = 0x0121.
TEST(PngChecksums, MatchTheirCheckValues) {
    struct Case {
        std::string_view text;
        std::uint32_t crc;
        std::uint32_t adler;
    };
    const Case cases[] = {
        {"", 0x00000000U, 0x00000001U},
        {"123456789", 0xCBF43926U, 0x091E01DEU},
        {"Wikipedia", 0xADAAC02EU, 0x11E60398U},
        {"IEND", 0xAE426082U, 0x02D70121U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(pngtools::crc32(bytesOf(c.text)), c.crc);
        EXPECT_EQ(pngtools::adler32(bytesOf(c.text)), c.adler);
    }
    // Past the point where the sums wrap their modulus.
    const Bytes ones(100000, 0xFF);
    // 1 + 100000 * 255 = 25500001, which leaves 12332 = 0x302C modulo 65521, the low half of the
    // expected value.
    EXPECT_EQ(pngtools::adler32(ones), 0x149A302CU);
}

TEST(StoredZlib, SplitsAtTheBlockLimitAndKeepsEveryByte) {
    struct Case {
        std::size_t size;
        int blocks;
    };
    // The sizes lie on both sides of one and two full blocks. 131070 is exactly 2 * 65535 and must
    // not gain an empty third block.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{65535, 1}, Case{65536, 2}, Case{131070, 2},
                         Case{131071, 3}}) {
        SCOPED_TRACE(c.size);
        Bytes data(c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            // i * 7 alone repeats every 256 bytes; adding i / 256 shifts each stretch, so that
            // data[256] is 1 where data[0] is 0 and bytes copied from the wrong offset show up.
            data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
        }
        int blocks = 0;
        // An empty optional never equals data, so a framing error fails here too.
        EXPECT_EQ(unstore(pngtools::storedZlib(data), &blocks), data);
        EXPECT_EQ(blocks, c.blocks);
    }
}

TEST(PalettePng, PacksIndicesAtTheSmallestDepthThatHoldsThePalette) {
    struct Case {
        std::size_t paletteSize;
        int depth;
    };
    // An odd width, so rows end in a partly used byte at every depth below 8.
    constexpr int Width = 5;
    constexpr int Height = 3;
    // The sizes come in pairs around each change of depth: 2 entries still fit one bit and 3 need
    // two, 16 fit four bits and 17 need eight.
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 4}, Case{16, 4},
                         Case{17, 8}, Case{256, 8}}) {
        SCOPED_TRACE(c.paletteSize);
        std::vector<pngtools::Rgba> palette(c.paletteSize);
        for (std::size_t i = 0; i < c.paletteSize; ++i) {
            // Red rises and blue falls with i, so no two entries are alike. Alpha keeps its
            // default of 255, which is why no tRNS chunk is expected below.
            palette[i] = {static_cast<std::uint8_t>(i), 0x55, static_cast<std::uint8_t>(255 - i)};
        }
        Bytes indices;
        for (int i = 0; i < Width * Height; ++i) {
            // The remainder keeps every index inside the palette. For 17 entries the run starts 3,
            // 8, 13, 1.
            indices.push_back(
                static_cast<std::uint8_t>((static_cast<std::size_t>(i) * 5 + 3) % c.paletteSize));
        }
        const Chunks chunks =
            readChunks(pngtools::encodePalettePng(Width, Height, indices, palette));
        // An ASSERT, since the lookups that follow need these chunks to be there.
        ASSERT_EQ(chunks.order, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
        const Bytes& header = chunks.data.at("IHDR");
        EXPECT_EQ(bigEndian32(header, 0), 5U);
        EXPECT_EQ(bigEndian32(header, 4), 3U);
        EXPECT_EQ(header.at(8), c.depth);
        EXPECT_EQ(header.at(9), 3) << "palette colour type";
        EXPECT_EQ(chunks.data.at("PLTE").size(), 3 * c.paletteSize);
        // The blue byte of the last entry: with 3 entries that is offset 3 * 2 + 2 = 8, holding
        // 253.
        EXPECT_EQ(chunks.data.at("PLTE").at(3 * (c.paletteSize - 1) + 2),
                  255 - (c.paletteSize - 1));

        const std::optional<Bytes> raw = unstore(chunks.data.at("IDAT"));
        ASSERT_TRUE(raw);
        const std::size_t rowBytes = (Width * static_cast<std::size_t>(c.depth) + 7) / 8;
        ASSERT_EQ(raw->size(), (rowBytes + 1) * Height);
        Bytes unpacked;
        for (std::size_t row = 0; row < Height; ++row) {
            const std::size_t start = row * (rowBytes + 1);
            EXPECT_EQ(raw->at(start), 0) << "filter type of row " << row;
            for (std::size_t column = 0; column < Width; ++column) {
                const std::size_t bit = column * static_cast<std::size_t>(c.depth);
                // Undoes the writer's packing: the same shift brings an index down to the low
                // bits, and the mask then drops its neighbours to the left.
                const int shift = 8 - c.depth - static_cast<int>(bit % 8);
                unpacked.push_back(static_cast<std::uint8_t>(
                    (raw->at(start + 1 + bit / 8) >> shift) & ((1 << c.depth) - 1)));
            }
            // The unused low bits of a row's last byte stay zero.
            const std::size_t usedBits = Width * static_cast<std::size_t>(c.depth);
            if (usedBits % 8 != 0) {
                // At depth 2 a row uses 10 bits, 2 of them in its last byte, so the mask is (1 <<
                // 6) - 1 = 63.
                EXPECT_EQ(raw->at(start + rowBytes) & ((1 << (8 - usedBits % 8)) - 1), 0);
            }
        }
        EXPECT_EQ(unpacked, indices);
    }
}

TEST(PalettePng, TransparencyChunkStopsAtTheLastTranslucentEntry) {
    const Bytes indices{0, 1, 2, 3};
    // Three values leave alpha at its default of 255.
    const std::vector<pngtools::Rgba> opaque{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {9, 9, 9}};
    EXPECT_EQ(readChunks(pngtools::encodePalettePng(2, 2, indices, opaque)).data.count("tRNS"), 0U);

    std::vector<pngtools::Rgba> translucent = opaque;
    // Only the first two of four entries become translucent, so the chunk must hold two bytes and
    // not four.
    translucent[0].alpha = 0;
    translucent[1].alpha = 128;
    const Chunks chunks = readChunks(pngtools::encodePalettePng(2, 2, indices, translucent));
    ASSERT_EQ(chunks.order, (std::vector<std::string>{"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}));
    EXPECT_EQ(chunks.data.at("tRNS"), (Bytes{0, 128}));
}

TEST(PalettePng, RefusesPicturesItCannotDescribe) {
    const std::vector<pngtools::Rgba> two(2);
    struct Case {
        const char* what;
        int width;
        int height;
        Bytes indices;
        std::vector<pngtools::Rgba> palette;
    };
    // The zero-width case supplies a matching number of indices, none, so the count check lets it
    // through and the check on width has to refuse it.
    const Case cases[] = {
        {"index past the palette", 2, 1, {0, 2}, two},
        {"too few indices", 2, 2, {0, 1, 0}, two},
        {"too many indices", 1, 1, {0, 1}, two},
        {"no width", 0, 1, {}, two},
        {"negative height", 1, -1, {}, two},
        {"empty palette", 1, 1, {0}, {}},
        {"palette over 256 entries", 1, 1, {0}, std::vector<pngtools::Rgba>(257)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(pngtools::encodePalettePng(c.width, c.height, c.indices, c.palette).empty());
    }
}

} // namespace
