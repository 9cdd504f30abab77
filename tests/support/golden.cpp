/*
 * Turns a framebuffer into one-bit PBM text and back, and checks a screen against a stored
 * picture. A check loads the picture through readGolden and fromPbm, then either writes a new one
 * through toPbm or compares pixel by pixel. Only the split between zero and non-zero colours
 * survives the format, so the comparison looks at nothing finer.
 */
#include "tests/support/golden.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace testing_support {

namespace {

using platform::FramebufferHeight;
using platform::FramebufferWidth;

std::string goldenPath(std::string_view name, std::string_view suffix) {
    return std::string(TEST_DATA_DIR) + "/golden/" + std::string(name) + std::string(suffix);
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

} // namespace

// Packs eight pixels into a byte with the leftmost in the top bit, as P4 wants: if only pixels 0
// and 7 are lit, the byte is 0x81. Rows carry no padding, so the width must be a multiple of 8.
std::string toPbm(const platform::Framebuffer& pixels) {
    std::string pbm =
        "P4\n" + std::to_string(FramebufferWidth) + " " + std::to_string(FramebufferHeight) + "\n";
    for (int y = 0; y < FramebufferHeight; ++y) {
        for (int x = 0; x < FramebufferWidth; x += 8) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (pixels[static_cast<std::size_t>(y * FramebufferWidth + x + bit)] != 0) {
                    bits |= 0x80U >> bit;
                }
            }
            pbm += static_cast<char>(bits);
        }
    }
    return pbm;
}

// Gives nothing for another magic, another size or a raster that ends early. Bytes after the last
// row are not looked at.
std::optional<platform::Framebuffer> fromPbm(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string magic;
    int width = 0;
    int height = 0;
    in >> magic >> width >> height;
    if (magic != "P4" || width != FramebufferWidth || height != FramebufferHeight) {
        return std::nullopt;
    }
    in.get(); // the single white-space byte before the raster
    auto pixels = std::make_optional<platform::Framebuffer>();
    for (int y = 0; y < FramebufferHeight; ++y) {
        for (int x = 0; x < FramebufferWidth; x += 8) {
            // Kept as an int so that a raster byte of 0xFF (255) stays distinct from EOF.
            const int bits = in.get();
            if (bits == EOF) {
                return std::nullopt;
            }
            for (int bit = 0; bit < 8; ++bit) {
                (*pixels)[static_cast<std::size_t>(y * FramebufferWidth + x + bit)] =
                    (bits & (0x80 >> bit)) != 0 ? 15 : 0;
            }
        }
    }
    return pixels;
}

std::optional<platform::Framebuffer> readGolden(std::string_view name) {
    std::ifstream in(goldenPath(name, ".pbm"), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return fromPbm(contents.str());
}

void expectScreenMatches(const platform::Framebuffer& pixels, std::string_view name) {
    const char* update = std::getenv("UPDATE_GOLDEN");
    // Only the exact value "1" counts; "0" or an empty variable leaves the comparison on.
    const bool updating = update != nullptr && std::string_view(update) == "1";
    const std::optional<platform::Framebuffer> golden = readGolden(name);
    // A golden that opens but does not parse is also empty here, and is written anew like an
    // absent one.
    if (updating || !golden) {
        writeFile(goldenPath(name, ".pbm"), toPbm(pixels));
        if (!updating) {
            ADD_FAILURE() << "golden " << name << " was missing and has been written; look at it";
        }
        return;
    }
    for (int y = 0; y < FramebufferHeight; ++y) {
        for (int x = 0; x < FramebufferWidth; ++x) {
            const auto i = static_cast<std::size_t>(y * FramebufferWidth + x);
            if (((*golden)[i] != 0) != (pixels[i] != 0)) {
                writeFile(goldenPath(name, ".actual.pbm"), toPbm(pixels));
                // Rows and columns count from 1, as readText takes them: pixel (100, 40) is text
                // row 40 / 16 + 1 = 3, column 100 / 8 + 1 = 13.
                ADD_FAILURE() << "screen differs from golden " << name << " first at pixel (" << x
                              << ", " << y << "), text row " << y / 16 + 1 << ", column "
                              << x / 8 + 1 << "; see " << goldenPath(name, ".actual.pbm");
                return;
            }
        }
    }
}

} // namespace testing_support
