/*
 * Works out where a picture of colour indices sits in a window, which parts of it changed, and
 * writes those parts enlarged into the window's memory. A layout, a whole scale and the window
 * position of the picture's corner, ties the steps together: the layout functions make one,
 * picturePoint goes through it from window to picture, and windowRect and scalePart go the other
 * way. Drawing runs from scalePart, which cuts the part to the picture and the window, to
 * scaleRows, which trusts that cut and checks no bounds itself. No state is kept between calls.
 */
#include "hosts/sdl/window_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

namespace hosts::sdl {

namespace {

// Changed rows this close to a band join it: one text line's changes, with
// the blank rows inside its glyphs, make one band instead of many.
constexpr int JoiningGap = 16;

// The pixel size is a template argument, so the choice below is made when compiling and not for
// each pixel written.
template <int Bytes>
void storePixel(std::uint8_t* to, std::uint32_t value) {
    if constexpr (Bytes == 1) {
        *to = static_cast<std::uint8_t>(value);
    } else if constexpr (Bytes == 2) {
        const auto pixel = static_cast<std::uint16_t>(value);
        // Copied bytewise because a row of the window need not begin at an address aligned for a
        // 16-bit write.
        std::memcpy(to, &pixel, sizeof pixel);
    } else if constexpr (Bytes == 3) {
        // The low byte first on a little-endian machine, the high one first
        // on a big-endian one, as SDL keeps three-byte pixels.
        const auto low = static_cast<std::uint8_t>(value);
        const auto middle = static_cast<std::uint8_t>(value >> 8U);
        const auto high = static_cast<std::uint8_t>(value >> 16U);
        const bool littleEndian = std::endian::native == std::endian::little;
        to[0] = littleEndian ? low : high;
        to[1] = middle;
        to[2] = littleEndian ? high : low;
    } else {
        std::memcpy(to, &value, sizeof value);
    }
}

// The target must already be cut to both the window and the picture, as scalePart does: from it
// come the offsets into both buffers. Each picture row is expanded once, and the other window rows
// of its block are copied from the row above.
template <int Bytes>
void scaleRows(std::span<const std::uint8_t> picture, int pictureWidth, const PixelRect& target,
               const PictureLayout& layout, const WindowColours& colours,
               const WindowPixels& window) {
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * Bytes;
    for (int y = target.y; y < target.y + target.height; ++y) {
        std::uint8_t* to = window.pixels + static_cast<std::ptrdiff_t>(y) * window.pitch +
                           static_cast<std::ptrdiff_t>(target.x) * Bytes;
        const int intoPicture = y - layout.top;
        // The target's first row is expanded even when it starts in the middle of a block, because
        // the row above it is outside the target and may hold anything.
        if (y > target.y && intoPicture % layout.scale != 0) {
            // The same picture row as the window row above.
            std::memcpy(to, to - window.pitch, rowBytes);
            continue;
        }
        const std::uint8_t* from =
            picture.data() + static_cast<std::ptrdiff_t>(intoPicture / layout.scale) * pictureWidth;
        const int acrossPicture = target.x - layout.left;
        // With scale 3 and left -4, window column 0 lies 4 pixels into the picture: column 1, of
        // whose block 3 - 1 = 2 pixels are still to be drawn.
        int column = acrossPicture / layout.scale;
        // The first block may be cut by the window's edge.
        int run = layout.scale - acrossPicture % layout.scale;
        // The inner loop advances x; after the first block every run is a full scale wide again.
        for (int x = 0; x < target.width; ++column, run = layout.scale) {
            // The mask keeps the index within the 16 colours whatever the picture byte holds.
            const std::uint32_t value = colours[from[column] & 0x0FU];
            // The last block may be cut as well, at the target's right edge.
            for (const int end = std::min(x + run, target.width); x < end; ++x) {
                storePixel<Bytes>(to + static_cast<std::ptrdiff_t>(x) * Bytes, value);
            }
        }
    }
}

} // namespace

PictureLayout layoutPicture(int windowWidth, int windowHeight, int pictureHeight) {
    // The tighter direction decides: 1920 x 1080 allows 3 across and 2 down, so the scale is 2 and
    // the corner (320, 60). A window 600 wide would give 0; raised to 1, it puts left at -20.
    const int scale = std::max(
        1, std::min(windowWidth / platform::FramebufferWidth, windowHeight / pictureHeight));
    return {scale, (windowWidth - platform::FramebufferWidth * scale) / 2,
            (windowHeight - pictureHeight * scale) / 2};
}

namespace {

// The strip on one side of a picture of this scale, at the strip's scale,
// in a window of this size; none where its text would not have room.
std::optional<AdviceLayout> placeStrip(int windowWidth, int windowHeight, int scale,
                                       AdviceSide side, int stripScale) {
    AdviceLayout layout;
    layout.side = side;
    layout.game.scale = scale;
    layout.strip.scale = stripScale;
    const int pictureWidth = platform::FramebufferWidth * scale;
    const int pictureHeight = platform::FramebufferHeight * scale;
    if (side == AdviceSide::Beside) {
        const int room = std::max(0, windowWidth - pictureWidth) / stripScale;
        // Rounded down to whole character cells of 8 pixels, so 317 pixels of room make a strip
        // 312 wide.
        layout.stripWidth = std::min(room, AdviceBlockCells * 8) / 8 * 8;
        layout.stripHeight = pictureHeight / stripScale;
        layout.width = pictureWidth + layout.stripWidth * stripScale;
        layout.height = pictureHeight;
    } else {
        const int room = std::max(0, windowHeight - pictureHeight) / stripScale;
        layout.stripWidth = pictureWidth / stripScale;
        layout.stripHeight = std::min(room, AdviceStripHeight);
        layout.width = pictureWidth;
        layout.height = pictureHeight + layout.stripHeight * stripScale;
    }
    const AdviceGrid grid = adviceGrid(layout.stripWidth, layout.stripHeight);
    // Both limits count: a strip can hold enough characters in all and still have rows too narrow
    // to read, or the reverse.
    if (grid.columns < LeastAdviceColumns || grid.capacity() < LeastAdviceCharacters) {
        return std::nullopt;
    }
    return layout;
}

// The same with the strip at the largest scale that has room, up to the
// picture's.
std::optional<AdviceLayout> placeStrip(int windowWidth, int windowHeight, int scale,
                                       AdviceSide side) {
    // Tried from the largest down, so the first that fits is the answer.
    for (int stripScale = scale; stripScale >= 1; --stripScale) {
        if (std::optional<AdviceLayout> layout =
                placeStrip(windowWidth, windowHeight, scale, side, stripScale)) {
            return layout;
        }
    }
    return std::nullopt;
}

// Centres picture and strip as one block, then moves the strip past the picture by the picture's
// scaled size. The corner turns negative when the block is larger than the window.
AdviceLayout centred(AdviceLayout layout, int windowWidth, int windowHeight) {
    layout.game.left = (windowWidth - layout.width) / 2;
    layout.game.top = (windowHeight - layout.height) / 2;
    layout.strip.left = layout.game.left;
    layout.strip.top = layout.game.top;
    if (layout.side == AdviceSide::Beside) {
        layout.strip.left += platform::FramebufferWidth * layout.game.scale;
    } else {
        layout.strip.top += platform::FramebufferHeight * layout.game.scale;
    }
    return layout;
}

} // namespace

AdviceLayout layoutWithAdvice(int windowWidth, int windowHeight) {
    const AdviceSide preferred =
        windowWidth > windowHeight ? AdviceSide::Beside : AdviceSide::Below;
    const AdviceSide other =
        preferred == AdviceSide::Beside ? AdviceSide::Below : AdviceSide::Beside;
    // The picture's scale comes first: a smaller one is tried only when neither side has room for
    // a strip at this one. The strip's scale merely chooses between the sides.
    for (int scale = layoutPicture(windowWidth, windowHeight).scale; scale >= 1; --scale) {
        const std::optional<AdviceLayout> first =
            placeStrip(windowWidth, windowHeight, scale, preferred);
        const std::optional<AdviceLayout> second =
            placeStrip(windowWidth, windowHeight, scale, other);
        // The >= gives a tie to the preferred side.
        if (first && (!second || first->strip.scale >= second->strip.scale)) {
            return centred(*first, windowWidth, windowHeight);
        }
        if (second) {
            return centred(*second, windowWidth, windowHeight);
        }
    }
    // Relies on the defaults of AdviceLayout: scale 1 for both, and the strip below.
    AdviceLayout cramped;
    cramped.stripWidth = platform::FramebufferWidth;
    // A window 500 rows tall leaves 20 for the strip, if it may be that tall; one shorter than the
    // picture leaves 0, not a negative height.
    cramped.stripHeight =
        std::clamp(windowHeight - platform::FramebufferHeight, 0, AdviceStripHeight);
    cramped.width = platform::FramebufferWidth;
    cramped.height = platform::FramebufferHeight + cramped.stripHeight;
    return centred(cramped, windowWidth, windowHeight);
}

namespace {

// Division that rounds towards minus infinity, so that the border left of
// and above the picture maps to negative pixels and not to pixel 0.
int floorDivide(int value, int divisor) {
    const int quotient = value / divisor;
    // C++ division drops the fraction towards zero, so -1 / 2 gives 0 and is corrected to -1,
    // while -4 / 2 is exact and stays -2. The divisor must be positive.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

// With scale 2 and left 320, window column 319 gives -1, 320 gives 0 and 1599 gives 639. Nothing
// is clamped, so the caller can tell a border from the picture.
PicturePoint picturePoint(const PictureLayout& layout, int windowX, int windowY) {
    return {floorDivide(windowX - layout.left, layout.scale),
            floorDivide(windowY - layout.top, layout.scale)};
}

PixelRect windowRect(const PictureLayout& layout, const PixelRect& part, int windowWidth,
                     int windowHeight) {
    if (part.empty()) {
        return {};
    }
    // Works with edges, right and bottom exclusive, so that cutting one side leaves the opposite
    // one in place.
    const int left = std::max(0, layout.left + part.x * layout.scale);
    const int top = std::max(0, layout.top + part.y * layout.scale);
    const int right = std::min(windowWidth, layout.left + (part.x + part.width) * layout.scale);
    const int bottom = std::min(windowHeight, layout.top + (part.y + part.height) * layout.scale);
    // A part wholly outside the window ends with its edges crossed; it becomes the all-zero
    // rectangle instead of one with negative sizes.
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

FrameChanges findChanges(const platform::Framebuffer& before, const platform::Framebuffer& after) {
    FrameChanges changes;
    for (int y = 0; y < platform::FramebufferHeight; ++y) {
        const std::uint8_t* was =
            before.data() + static_cast<std::ptrdiff_t>(y) * platform::FramebufferWidth;
        const std::uint8_t* is =
            after.data() + static_cast<std::ptrdiff_t>(y) * platform::FramebufferWidth;
        if (std::memcmp(was, is, platform::FramebufferWidth) == 0) {
            continue;
        }
        // The rows are known to differ, so a mismatch is found from either end.
        const int first =
            static_cast<int>(std::mismatch(was, was + platform::FramebufferWidth, is).first - was);
        const auto fromEnd =
            std::mismatch(std::make_reverse_iterator(was + platform::FramebufferWidth),
                          std::make_reverse_iterator(was),
                          std::make_reverse_iterator(is + platform::FramebufferWidth));
        // If the last 139 pixels agree, the last changed one is 640 - 1 - 139 = 500.
        const int last = platform::FramebufferWidth - 1 -
                         static_cast<int>(fromEnd.first - std::make_reverse_iterator(
                                                              was + platform::FramebufferWidth));
        // Rows are visited from top to bottom, so only the newest band can still grow.
        PixelRect* band = changes.count > 0
                              ? &changes.bands[static_cast<std::size_t>(changes.count - 1)]
                              : nullptr;
        // A band ending with row 10 takes in row 26, 15 unchanged rows later, but not row 27. Once
        // all bands are used the last takes every further row, which also keeps the index within
        // the array.
        if (band != nullptr &&
            (y - (band->y + band->height) < JoiningGap || changes.count == MaxChangedBands)) {
            // Taken before band->x moves, since the old width counts from the old x.
            const int right = std::max(band->x + band->width, last + 1);
            band->x = std::min(band->x, first);
            band->width = right - band->x;
            band->height = y + 1 - band->y;
        } else {
            changes.bands[static_cast<std::size_t>(changes.count++)] = {first, y, last + 1 - first,
                                                                        1};
        }
    }
    return changes;
}

void scalePart(const platform::Framebuffer& picture, const PixelRect& part,
               const PictureLayout& layout, const WindowColours& colours,
               const WindowPixels& window) {
    // The explicit span selects the other overload; the pixels are not copied.
    scalePart(std::span<const std::uint8_t>(picture), platform::FramebufferWidth, part, layout,
              colours, window);
}

void scalePart(std::span<const std::uint8_t> picture, int pictureWidth, const PixelRect& part,
               const PictureLayout& layout, const WindowColours& colours,
               const WindowPixels& window) {
    if (pictureWidth <= 0) {
        return;
    }
    // Only the rows and columns the picture has: a part beyond them shows
    // nothing.
    const int rows = static_cast<int>(picture.size() / static_cast<std::size_t>(pictureWidth));
    PixelRect inside = part;
    // Only the far ends are cut, so part.x and part.y must not be negative. In a picture of 16
    // rows, a part of 20 rows from row 10 keeps 6; one that starts past the end gets a size of 0
    // or less, which windowRect turns into nothing.
    inside.height = std::min(part.y + part.height, rows) - part.y;
    inside.width = std::min(part.x + part.width, pictureWidth) - part.x;
    const PixelRect target = windowRect(layout, inside, window.width, window.height);
    if (target.empty() || window.pixels == nullptr) {
        return;
    }
    // Chosen once per call, outside the pixel loops. Any other pixel size writes nothing.
    switch (window.bytesPerPixel) {
    case 1:
        scaleRows<1>(picture, pictureWidth, target, layout, colours, window);
        break;
    case 2:
        scaleRows<2>(picture, pictureWidth, target, layout, colours, window);
        break;
    case 3:
        scaleRows<3>(picture, pictureWidth, target, layout, colours, window);
        break;
    case 4:
        scaleRows<4>(picture, pictureWidth, target, layout, colours, window);
        break;
    default:
        break;
    }
}

void scaleStrip(const StripCells& strip, const PictureLayout& layout, const WindowColours& colours,
                const WindowPixels& window) {
    // A negative width would become a huge size for the vector below.
    if (strip.width <= 0 || strip.height <= 0) {
        return;
    }
    // The ground a row of the strip at a time, then each cell over it.
    const std::vector<std::uint8_t> ground(static_cast<std::size_t>(strip.width), AdviceGround);
    for (int y = 0; y < strip.height; ++y) {
        PictureLayout row = layout;
        // Moving the layout down makes the single ground row land on row y of the strip.
        row.top += y * layout.scale;
        scalePart(ground, strip.width, {0, 0, strip.width, 1}, row, colours, window);
    }
    for (const StripCell& cell : strip.cells) {
        const CellPixels pixels = cellPixels(cell);
        PictureLayout at = layout;
        // A cell's place is in strip pixels, not in characters, so the scale alone turns it into
        // window pixels.
        at.left += cell.x * layout.scale;
        at.top += cell.y * layout.scale;
        scalePart(pixels, 8, {0, 0, 8, 16}, at, colours, window);
    }
}

} // namespace hosts::sdl
