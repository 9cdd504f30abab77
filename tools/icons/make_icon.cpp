// Draws the application icon at one size from the game's own die image: the
// five face as loadImages builds it, scaled by a whole number with square
// pixels, centred on a transparent square, with a black rim so the white die
// stands out on a light panel too. The maskable form (an installed web
// app's icon, which the system may cut to a circle or a rounded square) is
// full-bleed black with the die inside the central circle that every mask
// keeps, four tenths of the size from the centre.
//
//   jatsi_icon [--maskable] SIZE OUTPUT.png
#include "hosts/headless/headless_host.h"
#include "screen/dice_images.h"
#include "screen/services.h"
#include "state/game.h"
#include "tools/png/png_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int IconFace = 5;
constexpr int Size = screen::ImageSize;
constexpr std::uint8_t Transparent = 0;
// These three values double as positions in Palette, so the order of its entries must follow them.
constexpr std::uint8_t Black = 1;
constexpr std::uint8_t White = 2;
constexpr std::array<pngtools::Rgba, 3> Palette{{
    {0, 0, 0, 0},
    {0, 0, 0, 255},
    {255, 255, 255, 255},
}};

// The first pass in gameFace sorts pixels into Body and Pip alone; Outside comes from the fill
// that follows, or from positions beyond the die in drawIcon.
enum class Cell { Outside, Body, Pip };
using Face = std::array<std::array<Cell, Size>, Size>;

// The die as the game draws it, put on a headless screen and read back.
std::optional<Face> gameFace() {
    hosts::headless::HeadlessHost host;
    const auto game = std::make_unique<game::Game>(host);
    game->state.failurePolicy = game::FailurePolicy::SkipFailedStep;
    if (!screen::setGraphicsMode(*game)) {
        return std::nullopt;
    }
    screen::clearScreen(*game);
    screen::loadImages(*game);
    const screen::Point topLeft{0, 0};
    if (!screen::putImage(*game, topLeft, game->state.dieImages[IconFace],
                          screen::PutMode::Overwrite)) {
        return std::nullopt;
    }
    Face face{};
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            face[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                game->display.pixel(x, y) != screen::Black ? Cell::Body : Cell::Pip;
        }
    }
    // Dark pixels reached from the edge are the rounded corners, not pips:
    // they become transparent.
    std::vector<std::pair<int, int>> pending;
    for (int i = 0; i < Size; ++i) {
        pending.insert(pending.end(), {{0, i}, {Size - 1, i}, {i, 0}, {i, Size - 1}});
    }
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x < 0 || y < 0 || x >= Size || y >= Size) {
            continue;
        }
        Cell& cell = face[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        if (cell != Cell::Pip) {
            continue;
        }
        cell = Cell::Outside;
        pending.insert(pending.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return face;
}

std::vector<std::uint8_t> drawIcon(const Face& face, int iconSize, bool maskable) {
    // A maskable icon's die: its corners within 0.4 of the size from the
    // centre, so its side at most 0.8 / sqrt(2) of the size (0.5656...).
    const int scale = maskable ? std::max(1, iconSize * 5656 / 10000 / Size) : iconSize / Size;
    const std::uint8_t background = maskable ? Black : Transparent;
    const int margin = (iconSize - Size * scale) / 2;
    const int rim = std::max(1, scale / 4);
    const auto cellAt = [&](int x, int y) {
        const int faceX = x - margin;
        const int faceY = y - margin;
        if (faceX < 0 || faceY < 0 || faceX >= Size * scale || faceY >= Size * scale) {
            return Cell::Outside;
        }
        return face[static_cast<std::size_t>(faceY / scale)]
                   [static_cast<std::size_t>(faceX / scale)];
    };
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(iconSize * iconSize), background);
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            const Cell cell = cellAt(x, y);
            std::uint8_t colour = background;
            if (cell == Cell::Pip) {
                colour = Black;
            } else if (cell == Cell::Body) {
                colour = White;
                // The rim: body pixels within rim pixels of the outside.
                for (int dy = -rim; dy <= rim && colour == White; ++dy) {
                    for (int dx = -rim; dx <= rim; ++dx) {
                        if (cellAt(x + dx, y + dy) == Cell::Outside) {
                            colour = Black;
                            break;
                        }
                    }
                }
            }
            pixels[static_cast<std::size_t>(y * iconSize + x)] = colour;
        }
    }
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    const bool maskable = argc == 4 && std::string_view(argv[1]) == "--maskable";
    if (argc != 3 && !maskable) {
        std::fprintf(stderr, "usage: %s [--maskable] SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const int first = maskable ? 2 : 1;
    const std::string_view sizeText(argv[first]);
    int iconSize = 0;
    const auto parsed =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), iconSize);
    if (parsed.ec != std::errc{} || parsed.ptr != sizeText.data() + sizeText.size() ||
        iconSize < Size || iconSize > 1024) {
        std::fprintf(stderr, "%s: the size must be a number from %d to 1024\n", argv[0], Size);
        return 2;
    }
    const std::optional<Face> face = gameFace();
    if (!face) {
        std::fprintf(stderr, "%s: the die image could not be built\n", argv[0]);
        return 1;
    }
    const std::vector<std::uint8_t> png = pngtools::encodePalettePng(
        iconSize, iconSize, drawIcon(*face, iconSize, maskable), Palette);
    const char* output = argv[first + 1];
    if (png.empty() || !pngtools::writeFile(output, png)) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], output);
        return 1;
    }
    return 0;
}
