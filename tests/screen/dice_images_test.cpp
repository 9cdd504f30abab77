/*
 * Checks the dice pictures as text, with X for a lit pixel and a dot for a black one, in three
 * stages: the bitmaps themselves, their capture into image buffers, and the drawing of five dice.
 * The first test builds each face from its pip places, independently of the stored bitmaps. The
 * later tests take bitmapArt as the expected picture, so they rely on the first. Anything that is
 * drawn needs the images loaded beforehand, which withImagesLoaded does.
 */
#include "screen/dice_images.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

namespace {

using testing_support::bitmapArt;
using testing_support::regionArt;
using testing_support::withImagesLoaded;

// The pip places, as the top-left pixel (0-based) of each black 2 x 2 square.
struct PipPlace {
    int row;
    int column;
};
// Pips start at 2, 5 or 8 and are two pixels wide, so they cover 2-3, 5-6 and 8-9 of 0 to 11. That
// leaves two pixels to either edge and one between neighbouring pips.
constexpr PipPlace Centre{5, 5}, UpperRight{2, 8}, LowerLeft{8, 2}, UpperLeft{2, 2},
    LowerRight{8, 8}, MiddleLeft{5, 2}, MiddleRight{5, 8};

TEST(ImageBitmaps, EveryFaceIsAWhiteSquareWithRoundedCornersAndItsPips) {
    const std::vector<std::vector<PipPlace>> pipsOfFace{
        {Centre},
        {UpperRight, LowerLeft},
        {Centre, UpperRight, LowerLeft},
        {UpperLeft, UpperRight, LowerLeft, LowerRight},
        {Centre, UpperLeft, UpperRight, LowerLeft, LowerRight},
        {UpperLeft, UpperRight, MiddleLeft, MiddleRight, LowerLeft, LowerRight},
    };
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        std::vector<std::string> expected(12, std::string(12, 'X'));
        // Only the first corner names its type: the list takes its element type from it, and the
        // bare braces after it convert to the same.
        for (const auto& [row, column] : {std::pair{0, 0}, {0, 11}, {11, 0}, {11, 11}}) {
            expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = '.';
        }
        // For face 2 the upper right pip clears columns 8 and 9 in rows 2 and 3, which then read
        // XXXXXXXX..XX.
        for (const PipPlace& pip : pipsOfFace[static_cast<std::size_t>(face - 1)]) {
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    expected[static_cast<std::size_t>(pip.row + dy)]
                            [static_cast<std::size_t>(pip.column + dx)] = '.';
                }
            }
        }
        std::string art;
        for (const std::string& row : expected) {
            art += row + '\n';
        }
        EXPECT_EQ(bitmapArt(face), art);
    }
}

// Ends every row with a line break, as the other art strings do; without the last one no
// comparison would match.
std::string blankArt(int width, int height) {
    std::string art;
    for (int row = 0; row < height; ++row) {
        art += std::string(static_cast<std::size_t>(width), '.') + '\n';
    }
    return art;
}

TEST(LoadImages, CapturesEveryBitmapAndLeavesTheScreenBlack) {
    auto test = withImagesLoaded();
    game::Game& game = test->game;
    EXPECT_EQ(regionArt(game.display, {0, 0}, 640, 480), blankArt(640, 480));
    // Image 7 is the hold mark, which has a buffer of its own outside the six die images. All
    // seven are put in the same place, and Overwrite replaces the one before, so nothing has to be
    // cleared in between.
    for (int image = 1; image <= 7; ++image) {
        SCOPED_TRACE("image " + std::to_string(image));
        const game::ImageBuffer& buffer =
            image == 7 ? game.state.holdMarkImage : game.state.dieImages[image];
        ASSERT_TRUE(screen::putImage(game, {300, 300}, buffer, screen::PutMode::Overwrite));
        EXPECT_EQ(regionArt(game.display, {300, 300}, 12, 12), bitmapArt(image));
    }
}

TEST(DrawDice, PutsFacesLeftToRightAndSkipsValuesOutsideOneToSix) {
    auto test = withImagesLoaded();
    game::Game& game = test->game;
    // The 0 and the 7 lie just outside the valid range on either side, so dice 2 and 4 have to
    // stay black while the others keep their places.
    game.state.dice.items = {1, 0, 3, 7, 5};
    screen::drawDice(game);
    for (int position = 1; position <= 5; ++position) {
        SCOPED_TRACE("die " + std::to_string(position));
        const screen::Point at = screen::dieTopLeft(position);
        const int value = game.state.dice[position];
        EXPECT_EQ(regionArt(game.display, at, 12, 12),
                  value >= 1 && value <= 6 ? bitmapArt(value) : blankArt(12, 12));
    }
    // Nothing outside the five places, their 8-pixel gaps included.
    EXPECT_EQ(regionArt(game.display, {212, 50}, 8, 12), blankArt(8, 12));
    // Five faces of 12 pixels and four gaps of 8 make 92 pixels. This is the row right below the
    // faces, which end at row 61.
    EXPECT_EQ(regionArt(game.display, {200, 62}, 92, 1), blankArt(92, 1));
}

TEST(DrawDice, RedrawingReplacesTheWholeFace) {
    auto test = withImagesLoaded();
    game::Game& game = test->game;
    game.state.dice.items = {6, 6, 6, 6, 6};
    screen::drawDice(game);
    // Drawing 1 over 6 has to turn six black pips white and the centre black. A drawing that only
    // added or only removed pixels would leave a mix of both faces.
    game.state.dice.items = {1, 2, 3, 4, 5};
    screen::drawDice(game);
    for (int position = 1; position <= 5; ++position) {
        EXPECT_EQ(regionArt(game.display, screen::dieTopLeft(position), 12, 12),
                  bitmapArt(position));
    }
}

} // namespace
