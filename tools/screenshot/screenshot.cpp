// Plays a scripted game on the headless host with the fixed clock the
// replays use, and writes the last screen it showed as a 640 x 480 PNG. With
// a third argument it also writes the same picture as a plain PPM, which any
// picture tool reads, to check the PNG against.
//
//   jatsi_screenshot KEYS OUTPUT.png [OUTPUT.ppm]
//
// KEYS holds the headless host's key tokens; lines starting with '#' are
// comments.
#include "game/main_sequence.h"
#include "hosts/headless/headless_host.h"
#include "state/game.h"
#include "tools/png/png_writer.h"

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The 16 colours of the EGA palette, index 0 black to 15 white, as the
// window shows them.
constexpr std::array<pngtools::Rgba, 16> EgaColours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The picture with a palette of only the colours it uses, in index order,
// so the common two-colour screen packs one bit a pixel.
std::vector<std::uint8_t> encodeScreen(const platform::Framebuffer& pixels) {
    std::array<int, 16> slot{};
    slot.fill(-1);
    for (const std::uint8_t colour : pixels) {
        slot[colour & 0x0FU] = 0;
    }
    std::vector<pngtools::Rgba> palette;
    for (std::size_t colour = 0; colour < slot.size(); ++colour) {
        if (slot[colour] == 0) {
            slot[colour] = static_cast<int>(palette.size());
            palette.push_back(EgaColours[colour]);
        }
    }
    std::vector<std::uint8_t> indices;
    indices.reserve(pixels.size());
    for (const std::uint8_t colour : pixels) {
        indices.push_back(static_cast<std::uint8_t>(slot[colour & 0x0FU]));
    }
    return pngtools::encodePalettePng(platform::FramebufferWidth, platform::FramebufferHeight,
                                      indices, palette);
}

std::vector<std::uint8_t> encodePpm(const platform::Framebuffer& pixels) {
    const std::string header = "P6\n" + std::to_string(platform::FramebufferWidth) + " " +
                               std::to_string(platform::FramebufferHeight) + "\n255\n";
    std::vector<std::uint8_t> out(header.begin(), header.end());
    for (const std::uint8_t colour : pixels) {
        const pngtools::Rgba& rgb = EgaColours[colour & 0x0FU];
        out.insert(out.end(), {rgb.red, rgb.green, rgb.blue});
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s KEYS OUTPUT.png [OUTPUT.ppm]\n", argv[0]);
        return 2;
    }
    const std::optional<std::string> keys = hosts::headless::readKeyScript(argv[1]);
    if (!keys) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    hosts::headless::HeadlessHost host;
    host.addScript(*keys);
    const auto game = std::make_unique<game::Game>(host);
    bool exhausted = false;
    try {
        game::runGame(*game);
    } catch (const hosts::headless::HostExit&) {
    } catch (const hosts::headless::ScriptExhausted&) {
        exhausted = true;
    }
    // A picture of the game under way: the keys must leave it waiting.
    if (!exhausted || !host.lastPresented) {
        std::fprintf(stderr, "%s: the game ended before the keys ran out\n", argv[0]);
        return 1;
    }
    const std::vector<std::uint8_t> png = encodeScreen(*host.lastPresented);
    if (png.empty() || !pngtools::writeFile(argv[2], png)) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[2]);
        return 1;
    }
    if (argc == 4 && !pngtools::writeFile(argv[3], encodePpm(*host.lastPresented))) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
