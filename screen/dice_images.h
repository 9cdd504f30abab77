// The six die faces and the hold mark: built from their bitmaps once at
// start-up, then put on the screen as images.
#pragma once

#include "screen/services.h"
#include "state/game.h"

#include <array>
#include <string_view>

namespace screen {

constexpr int ImageSize = 12;
constexpr int HoldMarkImageIndex = 7;

// Faces 1 to 6, then the hold mark: twelve rows top to bottom, 'X' white, '.' black.
using Bitmap = std::array<std::string_view, ImageSize>;
extern const std::array<Bitmap, 7> ImageBitmaps;

// Where the bitmaps are painted to be captured; left black afterwards.
constexpr Point ImageScratchTopLeft{101, 101};
constexpr Point ImageScratchBottomRight{112, 112};

constexpr Point dieTopLeft(int position) {
    return {200 + 20 * (position - 1), 50};
}
constexpr Point holdMarkTopLeft(int position) {
    return {200 + 20 * (position - 1), 30};
}

void loadImages(game::Game& game);
// Puts the face of every die at its place; a value outside 1..6 draws nothing.
void drawDice(game::Game& game);

} // namespace screen
