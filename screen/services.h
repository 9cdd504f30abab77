// The screen and keyboard services every step draws and reads keys through.
// Each checks its arguments; a bad one is an "Illegal function call" routed
// through the failure policy, and the service then has no effect.
#pragma once

#include "state/game.h"
#include "state/state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

struct Point {
    int x = 0;
    int y = 0;
};

enum class Ending { Newline, None, NextZone };
enum class BoxStyle { Filled, Outline };
enum class PutMode { Overwrite, Xor };

// Every service returns false when it failed (and so did nothing).
bool setGraphicsMode(game::Game& game);
void clearScreen(game::Game& game);
bool locate(game::Game& game, int textRow, int textColumn);
// text is code page 437; every byte is drawn as its glyph.
bool printString(game::Game& game, std::string_view text, Ending ending);
bool printNumber(game::Game& game, std::int16_t value, Ending ending);
bool printNumber(game::Game& game, double value, Ending ending);
bool drawLine(game::Game& game, Point from, Point to, int colour = White);
bool drawBox(game::Game& game, Point corner1, Point corner2, int colour, BoxStyle style);
// A point off the screen is ignored; only a bad colour fails.
bool setPixel(game::Game& game, Point point, int colour);
bool captureImage(game::Game& game, Point corner1, Point corner2, game::ImageBuffer& image);
bool putImage(game::Game& game, Point topLeft, const game::ImageBuffer& image, PutMode mode);
// The next keystroke: one character, or character 0 and the scan code; the
// empty string when none is waiting. Never blocks; an empty poll presents
// the screen if it changed.
std::string pollKey(game::Game& game);

// Shows the framebuffer if it changed since it was last shown.
void presentIfChanged(game::Game& game);
// What the polling loops do between empty polls: sleep until the next event.
void waitForInput(game::Game& game);

} // namespace screen
