// A fresh game on the headless host, and ways to read the screen back.
#pragma once

#include "hosts/headless/headless_host.h"
#include "screen/services.h"
#include "state/game.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

struct TestGame {
    hosts::headless::HeadlessHost host;
    game::Game game{host};
};

// The display open and cleared, the failure policy at skip-failed-step and
// the cipher alphabet built, as the game stands once start-up has done so.
void prepareGame(game::Game& game);
std::unique_ptr<TestGame> makeTestGame();
// Rows 7, 8 and 18 used, as start-up leaves them, so the sheet shows the totals.
void markTotalsUsed(game::GameState& state);
// The same with the images built, as loadImages leaves them.
std::unique_ptr<TestGame> withImagesLoaded();

// runGame on a fresh headless game fed with a key script, with the files it
// finds, until the program exits (status set) or the script runs out while
// the game waits (exhausted).
struct ScriptedRun {
    std::unique_ptr<TestGame> test;
    std::optional<int> status;
    bool exhausted = false;

    const platform::Framebuffer& shown() const { return test->host.lastPresented.value(); }
};
ScriptedRun runScripted(std::string_view script, float clockSeconds = 45296.17F,
                        hosts::headless::MemoryFileSystem files = {});

// A name as its fixed-width field holds it (cut to 12 characters,
// blank-padded): as text, as the field, and the field back as text.
std::string padded(std::string_view name);
game::NameField nameField(std::string_view text);
std::string fieldText(const game::NameField& field);

// A rectangle as lines of '.' (colour 0) and 'X' (any other colour).
std::string regionArt(const platform::Framebuffer& pixels, screen::Point topLeft, int width,
                      int height);
std::string regionArt(const screen::Display& display, screen::Point topLeft, int width, int height);

// Image k of the built-in bitmaps (faces 1..6, 7 the hold mark) in the form
// regionArt gives.
std::string bitmapArt(int image);

// The characters shown in text cells, read back from their pixels: each cell
// gives the code page 437 character whose glyph it shows exactly (a blank cell
// reads as ' '), or '?' when it matches no glyph. Only the pixel rows from
// firstLine up to (not including) endLine of each cell are compared, so text
// that a rule runs under or over can still be read: (0, 15) skips the bottom row.
std::string readText(const platform::Framebuffer& pixels, int textRow, int textColumn, int length,
                     int firstLine = 0, int endLine = 16);
std::string readText(const screen::Display& display, int textRow, int textColumn, int length,
                     int firstLine = 0, int endLine = 16);

} // namespace testing_support
