#include "hosts/sdl/window_picture.h"

#include <bit>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hosts::sdl {

// Failures name the rectangle instead of its bytes.
void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}

void PrintTo(const PicturePoint& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}

} // namespace hosts::sdl

namespace {

using hosts::sdl::FrameChanges;
using hosts::sdl::PictureLayout;
using hosts::sdl::PixelRect;
using platform::Framebuffer;
using platform::FramebufferHeight;
using platform::FramebufferWidth;

void setPixel(Framebuffer& frame, int x, int y, std::uint8_t colour) {
    frame[static_cast<std::size_t>(y * FramebufferWidth + x)] = colour;
}

TEST(LayoutPicture, LargestWholeScaleCentred) {
    struct Case {
        int width;
        int height;
        PictureLayout expected;
    };
    const Case cases[] = {
        {640, 480, {1, 0, 0}},     {1280, 960, {2, 0, 0}},      {1000, 800, {1, 180, 160}},
        {1280, 990, {2, 0, 15}},   {1279, 2000, {1, 319, 760}}, {1921, 1440, {3, 0, 0}},
        {600, 400, {1, -20, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(hosts::sdl::layoutPicture(c.width, c.height), c.expected);
    }
}

// Where a click lands in the picture: the first and the last window pixel of
// a block give the same picture pixel, and the borders give pixels outside
// 0..639 x 0..479, negative ones above and to the left (never pixel 0).
TEST(PicturePoint, FindsThePicturePixelOfAWindowPixel) {
    struct Case {
        const char* name;
        int width;
        int height;
        int x;
        int y;
        hosts::sdl::PicturePoint expected;
    };
    const Case cases[] = {
        {"scale 1, first pixel", 640, 480, 0, 0, {0, 0}},
        {"scale 1, last pixel", 640, 480, 639, 479, {639, 479}},
        {"scale 2, last of the first block", 1280, 960, 1, 1, {0, 0}},
        {"scale 2, first of the next block", 1280, 960, 2, 2, {1, 1}},
        {"scale 2, last pixel", 1280, 960, 1279, 959, {639, 479}},
        {"scale 3, last of the first block", 1920, 1440, 2, 2, {0, 0}},
        {"scale 3, first of the next block", 1920, 1440, 3, 5, {1, 1}},
        {"scale 3, last pixel", 1920, 1440, 1919, 1439, {639, 479}},
        {"odd size centred, first pixel", 1001, 777, 180, 148, {0, 0}},
        {"odd size centred, last pixel", 1001, 777, 819, 627, {639, 479}},
        {"odd size, border above and left", 1001, 777, 179, 147, {-1, -1}},
        {"odd size, border below and right", 1001, 777, 820, 628, {640, 480}},
        {"odd size, far corner of the border", 1001, 777, 0, 776, {-180, 628}},
        {"scale 2, border above", 1280, 1023, 640, 30, {320, -1}},
        {"scale 2, first row under the border", 1280, 1023, 640, 31, {320, 0}},
        {"scale 3, border one pixel left", 1925, 1443, 1, 1, {-1, 0}},
        {"scale 3, first block after the border", 1925, 1443, 4, 3, {0, 0}},
        {"window smaller than the picture", 600, 400, 0, 0, {20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosts::sdl::picturePoint(hosts::sdl::layoutPicture(c.width, c.height), c.x, c.y),
                  c.expected);
    }
}

TEST(WindowRect, ScalesPlacesAndCutsToTheWindow) {
    struct Case {
        const char* name;
        int width;
        int height;
        PixelRect part;
        PixelRect expected;
    };
    const Case cases[] = {
        {"scale 2 centred", 1290, 970, {10, 20, 3, 4}, {25, 45, 6, 8}},
        {"last pixel, scale 2", 1290, 970, {639, 479, 1, 1}, {1283, 963, 2, 2}},
        {"whole picture, scale 1 centred", 1000, 800, {0, 0, 640, 480}, {180, 160, 640, 480}},
        {"whole picture in a small window", 600, 400, {0, 0, 640, 480}, {0, 0, 600, 400}},
        {"part cut at the left", 600, 400, {10, 50, 20, 10}, {0, 10, 10, 10}},
        {"part outside a small window", 600, 400, {0, 0, 20, 10}, {}},
        {"empty part", 1280, 960, {5, 5, 0, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelRect got = hosts::sdl::windowRect(hosts::sdl::layoutPicture(c.width, c.height),
                                                     c.part, c.width, c.height);
        EXPECT_EQ(got, c.expected);
    }
}

class FindChanges : public testing::Test {
protected:
    std::unique_ptr<Framebuffer> before = std::make_unique<Framebuffer>();
    std::unique_ptr<Framebuffer> after = std::make_unique<Framebuffer>();

    std::vector<PixelRect> bands() const {
        const FrameChanges changes = hosts::sdl::findChanges(*before, *after);
        return {changes.bands.begin(), changes.bands.begin() + changes.count};
    }
};

TEST_F(FindChanges, SameFrameHasNoChanges) {
    before->fill(7);
    after->fill(7);
    EXPECT_TRUE(bands().empty());
}

TEST_F(FindChanges, BandsBoundEveryChangedPixelAndNoMore) {
    struct Case {
        const char* name;
        std::vector<PixelRect> changed;
        std::vector<PixelRect> expected;
    };
    const Case cases[] = {
        {"first pixel", {{0, 0, 1, 1}}, {{0, 0, 1, 1}}},
        {"last pixel", {{639, 479, 1, 1}}, {{639, 479, 1, 1}}},
        {"both ends of one row", {{0, 100, 1, 1}, {639, 100, 1, 1}}, {{0, 100, 640, 1}}},
        {"a 32 x 32 block", {{200, 50, 32, 32}}, {{200, 50, 32, 32}}},
        {"a whole frame", {{0, 0, 640, 480}}, {{0, 0, 640, 480}}},
        {"15 unchanged rows between join", {{10, 0, 1, 1}, {600, 16, 1, 1}}, {{10, 0, 591, 17}}},
        {"16 unchanged rows between stay apart",
         {{10, 0, 1, 1}, {600, 17, 1, 1}},
         {{10, 0, 1, 1}, {600, 17, 1, 1}}},
        {"top and bottom", {{5, 0, 1, 1}, {7, 479, 1, 1}}, {{5, 0, 1, 1}, {7, 479, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *after = *before;
        for (const PixelRect& area : c.changed) {
            for (int y = area.y; y < area.y + area.height; ++y) {
                for (int x = area.x; x < area.x + area.width; ++x) {
                    setPixel(*after, x, y, 15);
                }
            }
        }
        EXPECT_EQ(bands(), c.expected);
    }
}

TEST_F(FindChanges, MoreBandsThanFitJoinTheLast) {
    // A change every 40 rows: twelve bands' worth.
    for (int y = 0; y < FramebufferHeight; y += 40) {
        setPixel(*after, y, y, 1);
    }
    const std::vector<PixelRect> got = bands();
    ASSERT_EQ(got.size(), static_cast<std::size_t>(hosts::sdl::MaxChangedBands));
    for (std::size_t band = 0; band + 1 < got.size(); ++band) {
        const int y = static_cast<int>(band) * 40;
        EXPECT_EQ(got[band], (PixelRect{y, y, 1, 1})) << band;
    }
    const int lastStart = (hosts::sdl::MaxChangedBands - 1) * 40;
    EXPECT_EQ(got.back(),
              (PixelRect{lastStart, lastStart, 440 - lastStart + 1, 440 - lastStart + 1}));
}

// A window's pixels as a byte buffer, filled with a value no colour has, so
// that a write outside the part shows.
class ScalePart : public testing::Test {
protected:
    static constexpr std::uint32_t Untouched = 0xDEADBEEF;
    // Every byte of every colour differs, so a byte out of place shows.
    static constexpr hosts::sdl::WindowColours Colours = [] {
        hosts::sdl::WindowColours colours{};
        for (std::uint32_t i = 0; i < colours.size(); ++i) {
            colours[i] = 0x10203040U + i * 0x01010101U;
        }
        return colours;
    }();

    std::unique_ptr<Framebuffer> picture = std::make_unique<Framebuffer>();
    std::vector<std::uint8_t> bytes;
    hosts::sdl::WindowPixels window;

    ScalePart() {
        // Every picture pixel differs from its neighbours on the right and below.
        for (int y = 0; y < FramebufferHeight; ++y) {
            for (int x = 0; x < FramebufferWidth; ++x) {
                setPixel(*picture, x, y, static_cast<std::uint8_t>((x + 3 * y) % 16));
            }
        }
    }

    void makeWindow(int width, int height, int bytesPerPixel) {
        // A pitch wider than the row, as surfaces may have.
        const int pitch = width * bytesPerPixel + 12;
        bytes.assign(static_cast<std::size_t>(pitch * height), 0);
        window = {nullptr, pitch, width, height, bytesPerPixel};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                write(x, y, Untouched);
            }
        }
        window.pixels = bytes.data();
    }

    std::uint8_t* at(int x, int y) {
        return bytes.data() + static_cast<std::ptrdiff_t>(y) * window.pitch +
               static_cast<std::ptrdiff_t>(x) * window.bytesPerPixel;
    }
    // Pixels as the window format keeps them: the value in the machine's
    // byte order, three-byte ones as SDL stores them.
    void write(int x, int y, std::uint32_t value) {
        std::uint8_t* to = at(x, y);
        switch (window.bytesPerPixel) {
        case 1:
            *to = static_cast<std::uint8_t>(value);
            break;
        case 2: {
            const auto pixel = static_cast<std::uint16_t>(value);
            std::memcpy(to, &pixel, sizeof pixel);
            break;
        }
        case 3:
            for (int i = 0; i < 3; ++i) {
                const int shift = std::endian::native == std::endian::little ? 8 * i : 16 - 8 * i;
                to[i] = static_cast<std::uint8_t>(value >> shift);
            }
            break;
        default:
            std::memcpy(to, &value, sizeof value);
            break;
        }
    }
    std::uint32_t read(int x, int y) {
        const std::uint8_t* from = at(x, y);
        switch (window.bytesPerPixel) {
        case 1:
            return *from;
        case 2: {
            std::uint16_t pixel = 0;
            std::memcpy(&pixel, from, sizeof pixel);
            return pixel;
        }
        case 3: {
            std::uint32_t value = 0;
            for (int i = 0; i < 3; ++i) {
                const int shift = std::endian::native == std::endian::little ? 8 * i : 16 - 8 * i;
                value |= static_cast<std::uint32_t>(from[i]) << shift;
            }
            return value;
        }
        default: {
            std::uint32_t value = 0;
            std::memcpy(&value, from, sizeof value);
            return value;
        }
        }
    }
    // What a pixel of this size keeps of a value.
    std::uint32_t kept(std::uint32_t value) const {
        return window.bytesPerPixel == 4 ? value
                                         : value & ((1U << (8 * window.bytesPerPixel)) - 1U);
    }

    // Every window pixel: the colour of the picture pixel it shows inside the
    // part's window rectangle, untouched outside it. Counts the differences.
    int wrongPixels(const PixelRect& part) {
        const PictureLayout layout = hosts::sdl::layoutPicture(window.width, window.height);
        const PixelRect inside = hosts::sdl::windowRect(layout, part, window.width, window.height);
        int wrong = 0;
        for (int y = 0; y < window.height; ++y) {
            for (int x = 0; x < window.width; ++x) {
                const bool within = x >= inside.x && x < inside.x + inside.width && y >= inside.y &&
                                    y < inside.y + inside.height;
                std::uint32_t expected = kept(Untouched);
                if (within) {
                    const int px = (x - layout.left) / layout.scale;
                    const int py = (y - layout.top) / layout.scale;
                    expected = kept(
                        Colours[(*picture)[static_cast<std::size_t>(py * FramebufferWidth + px)]]);
                }
                wrong += read(x, y) != expected ? 1 : 0;
            }
        }
        return wrong;
    }
};

TEST_F(ScalePart, WritesSquareBlocksOfThePartOnlyInEveryPixelSize) {
    struct Case {
        const char* name;
        int width;
        int height;
        PixelRect part;
    };
    const Case cases[] = {
        {"a 32 x 32 block at scale 2 with borders", 1290, 970, {200, 50, 32, 32}},
        {"the last row and column at scale 2", 1290, 970, {600, 479, 40, 1}},
        {"the whole picture at scale 3", 1925, 1443, {0, 0, 640, 480}},
        {"the whole picture in a small window", 600, 400, {0, 0, 640, 480}},
        {"a part cut by a small window's edge", 600, 400, {10, 30, 30, 20}},
    };
    for (const int bytesPerPixel : {1, 2, 3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bytesPerPixel) +
                         " bytes a pixel");
            makeWindow(c.width, c.height, bytesPerPixel);
            hosts::sdl::scalePart(*picture, c.part, hosts::sdl::layoutPicture(c.width, c.height),
                                  Colours, window);
            EXPECT_EQ(wrongPixels(c.part), 0);
        }
    }
}

TEST_F(ScalePart, ThreeBytePixelsKeepTheirByteOrder) {
    makeWindow(640, 480, 3);
    const hosts::sdl::WindowColours colours{0x123456};
    picture->fill(0);
    hosts::sdl::scalePart(*picture, {0, 0, 1, 1}, {1, 0, 0}, colours, window);
    const bool little = std::endian::native == std::endian::little;
    EXPECT_EQ(at(0, 0)[0], little ? 0x56 : 0x12);
    EXPECT_EQ(at(0, 0)[1], 0x34);
    EXPECT_EQ(at(0, 0)[2], little ? 0x12 : 0x56);
}

} // namespace

// With the coach's strip the picture is taller; the game's part of it keeps
// its own 640 x 480 at the top, and the strip's rows follow below it.
TEST(LayoutPicture, TallerPictureOfTheStrip) {
    struct Case {
        int width;
        int height;
        PictureLayout expected;
    };
    const Case cases[] = {
        {640, 580, {1, 0, 0}},      {1280, 1160, {2, 0, 0}}, {1280, 1159, {1, 320, 289}},
        {1920, 1200, {2, 320, 20}}, {640, 480, {1, 0, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(hosts::sdl::layoutPicture(c.width, c.height, 580), c.expected);
    }
}

// A strip of any width, here an odd one: each row read at its own width,
// and a part wider and taller than the strip draws only what it has.
TEST_F(ScalePart, StripOfItsOwnWidthTouchesNoPixelOutsideIt) {
    constexpr int StripWidth = 333;
    constexpr int StripRows = 100;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(StripWidth * StripRows));
    for (std::size_t i = 0; i < strip.size(); ++i) {
        strip[i] = static_cast<std::uint8_t>((i * 7 + 5) % 16);
    }
    makeWindow(1300, 1170, 4);
    const PictureLayout at{2, 10, 965};
    hosts::sdl::scalePart(std::span<const std::uint8_t>(strip), StripWidth, {0, 0, 400, 200}, at,
                          Colours, window);
    int wrong = 0;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const bool inStrip = x >= 10 && x < 10 + 2 * StripWidth && y >= 965 && y < 1165;
            const std::uint32_t expected = inStrip
                                               ? Colours[strip[static_cast<std::size_t>(
                                                     ((y - 965) / 2) * StripWidth + (x - 10) / 2)]]
                                               : Untouched;
            wrong += read(x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The window painted straight from the strip's cells holds the very pixels
// of the strip's picture scaled, on either side, at either scale, cut by the
// window's edge, in every pixel size, and nothing outside the strip.
TEST_F(ScalePart, TheStripFromItsCellsIsItsPictureScaled) {
    hosts::sdl::StripContent content;
    content.advice = "Pidä noppa 3 ja 4: 5, 5. Toiseksi paras: 0,02 huonompi.";
    content.dice = hosts::sdl::StripDice{{2, 3, 5, 5, 6}, 0b01100, 0b00100};
    content.modeLine = "Opas: aina (F10 vaihtaa)";
    hosts::sdl::StripContent menu = content;
    menu.menu = hosts::sdl::StripMenu{{"aina", "pyydettäessä", "opettaja"}, 1};
    struct Case {
        const char* name;
        const hosts::sdl::StripContent& content;
        int windowWidth, windowHeight, bytesPerPixel;
        PictureLayout at;
        int stripWidth, stripHeight;
    };
    for (const Case& c : {
             Case{"below, scale 1", content, 1280, 1024, 4, {1, 0, 960}, 1280, 64},
             Case{"beside, scale 2", menu, 1920, 1080, 3, {2, 1280, 60}, 320, 480},
             Case{"cut by the window's edges", content, 700, 500, 1, {2, -6, 430}, 640, 164},
             Case{"two-byte pixels", menu, 800, 700, 2, {1, 80, 500}, 640, 164},
         }) {
        SCOPED_TRACE(c.name);
        makeWindow(c.windowWidth, c.windowHeight, c.bytesPerPixel);
        const hosts::sdl::AdviceStrip drawn =
            hosts::sdl::drawAdviceStrip(c.content, c.stripWidth, c.stripHeight);
        hosts::sdl::scalePart(std::span<const std::uint8_t>(drawn.pixels), drawn.width,
                              {0, 0, drawn.width, drawn.height}, c.at, Colours, window);
        const std::vector<std::uint8_t> scaled = bytes;
        int ink = 0;
        for (int y = 0; y < window.height; ++y) {
            for (int x = 0; x < window.width; ++x) {
                ink += read(x, y) == kept(Colours[hosts::sdl::AdviceInk]) ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 100);

        makeWindow(c.windowWidth, c.windowHeight, c.bytesPerPixel);
        hosts::sdl::scaleStrip(hosts::sdl::stripCells(c.content, c.stripWidth, c.stripHeight), c.at,
                               Colours, window);
        EXPECT_TRUE(bytes == scaled);
    }
}

// The game and the coach's strip on desktops of many shapes: the game keeps
// the scale it has alone (640 x 480 twice on 1280 x 1024 and 1920 x 1080)
// wherever the strip finds room beside or below it.
TEST(LayoutWithAdvice, TheGameKeepsItsScaleAndTheStripTakesTheRoomLeft) {
    using hosts::sdl::AdviceLayout;
    using hosts::sdl::AdviceSide;
    struct Case {
        int width;
        int height;
        AdviceLayout expected;
    };
    const Case cases[] = {
        // Beside, at the game's scale: 40 characters a row.
        {1920, 1080, {{2, 0, 60}, AdviceSide::Beside, {2, 1280, 60}, 320, 480, 1920, 960}},
        // No room beside; below, at scale 1, two blocks of four rows.
        {1280, 1024, {{2, 0, 0}, AdviceSide::Below, {1, 0, 960}, 1280, 64, 1280, 1024}},
        // Room either side at scale 1: beside on a wide desktop...
        {1024, 768, {{1, 0, 144}, AdviceSide::Beside, {1, 640, 144}, 384, 480, 1024, 480}},
        // ... below on a tall one, the strip at its tallest.
        {800, 1280, {{1, 80, 318}, AdviceSide::Below, {1, 80, 798}, 640, 164, 640, 644}},
        // The strip beside at a scale below the game's, where the game's
        // would leave it 26 characters a row.
        {2560, 1440, {{3, 0, 0}, AdviceSide::Beside, {2, 1920, 0}, 320, 720, 2560, 1440}},
        // Beside at most one block wide.
        {2000, 700, {{1, 360, 110}, AdviceSide::Beside, {1, 1000, 110}, 640, 480, 1280, 480}},
        // Below at the game's scale where there is room for it.
        {1280, 1400, {{2, 0, 56}, AdviceSide::Below, {2, 0, 1016}, 640, 164, 1280, 1288}},
        // Too little room for the strip at scale 2: the game shrinks.
        {1280, 1000, {{1, 0, 260}, AdviceSide::Beside, {1, 640, 260}, 640, 480, 1280, 480}},
        // No room anywhere: scale 1, what rows are left below.
        {700, 500, {{1, 30, 0}, AdviceSide::Below, {1, 30, 480}, 640, 20, 640, 500}},
        {600, 400, {{1, -20, -40}, AdviceSide::Below, {1, -20, 440}, 640, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(hosts::sdl::layoutWithAdvice(c.width, c.height), c.expected);
    }
}

// The window opened at a desktop's layout lays out alike, and the strip
// never covers the picture.
TEST(LayoutWithAdvice, TheWindowItSizesLaysOutAlike) {
    int checked = 0;
    for (int width = 600; width <= 2600; width += 37) {
        for (int height = 400; height <= 2600; height += 41) {
            const hosts::sdl::AdviceLayout desktop = hosts::sdl::layoutWithAdvice(width, height);
            hosts::sdl::AdviceLayout window =
                hosts::sdl::layoutWithAdvice(desktop.width, desktop.height);
            ASSERT_EQ(window.game.scale, desktop.game.scale) << width << " x " << height;
            ASSERT_EQ(window.side, desktop.side) << width << " x " << height;
            ASSERT_EQ(window.strip.scale, desktop.strip.scale) << width << " x " << height;
            ASSERT_EQ(window.stripWidth, desktop.stripWidth) << width << " x " << height;
            ASSERT_EQ(window.stripHeight, desktop.stripHeight) << width << " x " << height;
            const int pictureRight =
                window.game.left + platform::FramebufferWidth * window.game.scale;
            const int pictureBottom =
                window.game.top + platform::FramebufferHeight * window.game.scale;
            if (window.side == hosts::sdl::AdviceSide::Beside) {
                ASSERT_GE(window.strip.left, pictureRight) << width << " x " << height;
            } else {
                ASSERT_GE(window.strip.top, pictureBottom) << width << " x " << height;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}
