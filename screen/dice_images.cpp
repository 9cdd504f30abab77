/*
 * Turns seven 12 x 12 character bitmaps into stored images and stamps the dice from them.
 * loadImages paints each bitmap on the screen model, reads the square back with captureImage into
 * the game state, and blacks the square out at the end. drawDice only reads those stored images,
 * so loadImages has to run before it.
 */
#include "screen/dice_images.h"

namespace screen {

// clang-format off
const std::array<Bitmap, 7> ImageBitmaps{{
    {".XXXXXXXXXX.", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX",
     "XXXXXXXXXXXX", "XXXXX..XXXXX", "XXXXX..XXXXX", "XXXXXXXXXXXX",
     "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", ".XXXXXXXXXX."},
    {".XXXXXXXXXX.", "XXXXXXXXXXXX", "XXXXXXXX..XX", "XXXXXXXX..XX",
     "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX",
     "XX..XXXXXXXX", "XX..XXXXXXXX", "XXXXXXXXXXXX", ".XXXXXXXXXX."},
    {".XXXXXXXXXX.", "XXXXXXXXXXXX", "XXXXXXXX..XX", "XXXXXXXX..XX",
     "XXXXXXXXXXXX", "XXXXX..XXXXX", "XXXXX..XXXXX", "XXXXXXXXXXXX",
     "XX..XXXXXXXX", "XX..XXXXXXXX", "XXXXXXXXXXXX", ".XXXXXXXXXX."},
    {".XXXXXXXXXX.", "XXXXXXXXXXXX", "XX..XXXX..XX", "XX..XXXX..XX",
     "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX", "XXXXXXXXXXXX",
     "XX..XXXX..XX", "XX..XXXX..XX", "XXXXXXXXXXXX", ".XXXXXXXXXX."},
    {".XXXXXXXXXX.", "XXXXXXXXXXXX", "XX..XXXX..XX", "XX..XXXX..XX",
     "XXXXXXXXXXXX", "XXXXX..XXXXX", "XXXXX..XXXXX", "XXXXXXXXXXXX",
     "XX..XXXX..XX", "XX..XXXX..XX", "XXXXXXXXXXXX", ".XXXXXXXXXX."},
    {".XXXXXXXXXX.", "XXXXXXXXXXXX", "XX..XXXX..XX", "XX..XXXX..XX",
     "XXXXXXXXXXXX", "XX..XXXX..XX", "XX..XXXX..XX", "XXXXXXXXXXXX",
     "XX..XXXX..XX", "XX..XXXX..XX", "XXXXXXXXXXXX", ".XXXXXXXXXX."},
    // The hold mark: an arrow pointing down at its die.
    {"............", ".....XX.....", ".....XX.....", ".....XX.....",
     ".....XX.....", ".....XX.....", "..X..XX..X..", "..XX.XX.XX..",
     "...XXXXXX...", "....XXXX....", ".....XX.....", "............"},
}};
// clang-format on

void loadImages(game::Game& game) {
    for (int image = 1; image <= HoldMarkImageIndex; ++image) {
        const Bitmap& bitmap = ImageBitmaps[static_cast<std::size_t>(image - 1)];
        for (int row = 1; row <= ImageSize; ++row) {
            for (int column = 1; column <= ImageSize; ++column) {
                const char value =
                    bitmap[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
                // Both colours are written, so each bitmap fully replaces the one before it and
                // the square needs no clearing between images. Row 1, column 1 lands on (101, 101)
                // and row 12, column 12 on (112, 112), the corners captured below.
                setPixel(game, {100 + column, 100 + row}, value == 'X' ? White : Black);
            }
        }
        // A face is stored under its own value, so drawDice can index dieImages with the die
        // itself; index 0 is not filled here.
        game::ImageBuffer& buffer =
            image == HoldMarkImageIndex ? game.state.holdMarkImage : game.state.dieImages[image];
        captureImage(game, ImageScratchTopLeft, ImageScratchBottomRight, buffer);
    }
    drawBox(game, ImageScratchTopLeft, ImageScratchBottomRight, Black, BoxStyle::Filled);
}

void drawDice(game::Game& game) {
    for (int position = 1; position <= game::DiceCount; ++position) {
        const int value = game.state.dice[position];
        // The range check keeps the index within the images loadImages filled. A skipped die
        // leaves the pixels at its place as they were.
        if (value >= 1 && value <= game::DieFaces) {
            putImage(game, dieTopLeft(position), game.state.dieImages[value], PutMode::Overwrite);
        }
    }
}

} // namespace screen
