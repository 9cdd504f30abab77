// How the 640 x 480 picture (and the coach's strip beside or below it, when
// it shows) sits in a window of any size, which parts of it changed from one
// frame to the next, and the whole-number upscale of those
// parts into the window's own pixels. Nothing here calls SDL, so all of it is
// tested without a window.
#pragma once

#include "hosts/sdl/advice_strip.h"
#include "platform/host.h"

#include <array>
#include <cstdint>
#include <span>

namespace hosts::sdl {

// A rectangle of picture pixels or of window pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The picture's place in a window: each picture pixel a square block of
// scale x scale window pixels, the whole picture centred. In a window smaller
// than the picture (full screen on a small desktop) the scale stays 1 and the
// picture's middle shows: left or top is then negative.
struct PictureLayout {
    int scale = 1;
    int left = 0;
    int top = 0;

    friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// The picture is pictureHeight rows tall: the game's 480, or more with a
// strip of that many more rows below them.
PictureLayout layoutPicture(int windowWidth, int windowHeight,
                            int pictureHeight = platform::FramebufferHeight);

// Where the coach's strip stands: beside the game's picture, on its right,
// or below it.
enum class AdviceSide { Beside, Below };

// The game's picture and the coach's strip in a window: the picture at the
// largest whole scale the game alone has in that window wherever the strip
// still finds room beside or below it, and the strip at a whole scale of its
// own, at most the picture's; the two together centred. The strip is at
// most one block of text wide beside the picture and at most
// AdviceStripHeight tall below it; the side is the one where the strip's
// text is larger, and on a tie beside in a window wider than tall, below
// otherwise. Where no strip fits at scale 1, the picture has scale 1 and
// the strip below it what rows are left.
struct AdviceLayout {
    PictureLayout game;
    AdviceSide side = AdviceSide::Below;
    // The strip's scale and the window pixel of its top left corner.
    PictureLayout strip;
    // The strip's size in its own pixels.
    int stripWidth = 0;
    int stripHeight = 0;
    // The window pixels that the picture and the strip take together.
    int width = 0;
    int height = 0;

    friend bool operator==(const AdviceLayout&, const AdviceLayout&) = default;
};

// The least text a strip has room for: rows this many characters wide, and
// this many characters in all.
constexpr int LeastAdviceColumns = 38;
constexpr int LeastAdviceCharacters = 8 * AdviceColumns;

AdviceLayout layoutWithAdvice(int windowWidth, int windowHeight);

// The picture pixel that a window pixel shows (a click's place in the game's
// framebuffer); outside 0..639 x 0..479 in the black borders.
struct PicturePoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

PicturePoint picturePoint(const PictureLayout& layout, int windowX, int windowY);

// The window pixels that show a part of the picture, cut to the window.
PixelRect windowRect(const PictureLayout& layout, const PixelRect& part, int windowWidth,
                     int windowHeight);

// The changed pixels of a frame as a few bands of rows, top to bottom, each
// as narrow as its changes: a lone hold mark is one small rectangle, two
// distant changes are two. Rows changed close together share a band, and
// more bands than fit are joined into the last one.
constexpr int MaxChangedBands = 8;
struct FrameChanges {
    std::array<PixelRect, MaxChangedBands> bands{};
    int count = 0;
};

FrameChanges findChanges(const platform::Framebuffer& before, const platform::Framebuffer& after);

// A window's pixels as the game may write them: `bytesPerPixel` 1 to 4, each
// pixel the window format's value in the machine's byte order (three-byte
// pixels as SDL stores them), rows `pitch` bytes apart.
struct WindowPixels {
    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};

// The 16 colours as the window's pixel values, index 0 black to 15 white.
using WindowColours = std::array<std::uint32_t, 16>;

// Writes a part of the picture into the window at the layout's scale and
// place, and nothing outside windowRect(layout, part, ...).
void scalePart(const platform::Framebuffer& picture, const PixelRect& part,
               const PictureLayout& layout, const WindowColours& colours,
               const WindowPixels& window);
// The same for a picture of any number of rows pictureWidth pixels wide (the
// coach's strip, with a layout whose corner is where the strip begins).
void scalePart(std::span<const std::uint8_t> picture, int pictureWidth, const PixelRect& part,
               const PictureLayout& layout, const WindowColours& colours,
               const WindowPixels& window);

// Writes the coach's strip, its ground and cells, into the window at the
// layout's scale and place (the corner where the strip begins): the same
// pixels as scalePart writes from drawAdviceStrip's picture of it, and
// nothing outside the strip, without that picture in memory.
void scaleStrip(const StripCells& strip, const PictureLayout& layout, const WindowColours& colours,
                const WindowPixels& window);

} // namespace hosts::sdl
