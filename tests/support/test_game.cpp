/*
 * Builds games on a headless host and turns what they draw into text that tests can compare. The
 * set-up helpers give a game in graphics mode, with or without its images, while runScripted runs
 * the game from a script and reports how it ended. The rest pads names to their fixed width and
 * reads framebuffers back, as dots and X's or as characters matched against the font.
 */
#include "tests/support/test_game.h"

#include "display/font.h"
#include "game/main_sequence.h"
#include "screen/dice_images.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace testing_support {

void prepareGame(game::Game& game) {
    EXPECT_TRUE(screen::setGraphicsMode(game));
    screen::clearScreen(game);
    game.state.failurePolicy = game::FailurePolicy::SkipFailedStep;
    game::buildCipherAlphabet(game.state.cipherAlphabet);
}

std::unique_ptr<TestGame> makeTestGame() {
    auto test = std::make_unique<TestGame>();
    prepareGame(test->game);
    return test;
}

void markTotalsUsed(game::GameState& state) {
    for (const int row :
         {game::ScoreRow::UpperTotal, game::ScoreRow::Bonus, game::ScoreRow::GrandTotal}) {
        state.rowUsed[row] = 1;
    }
}

std::unique_ptr<TestGame> withImagesLoaded() {
    auto test = makeTestGame();
    screen::loadImages(test->game);
    return test;
}

ScriptedRun runScripted(std::string_view script, float clockSeconds,
                        hosts::headless::MemoryFileSystem files) {
    // The game starts without prepareGame, so runGame meets it as constructed. If runGame simply
    // returns, status stays empty and exhausted false.
    ScriptedRun run{std::make_unique<TestGame>(), std::nullopt, false};
    run.test->host.clockSeconds = clockSeconds;
    run.test->host.fileSystem = std::move(files);
    run.test->host.addScript(script);
    try {
        game::runGame(run.test->game);
    } catch (const hosts::headless::HostExit& exit) {
        run.status = exit.status;
    } catch (const hosts::headless::ScriptExhausted&) {
        run.exhausted = true;
    }
    return run;
}

std::string padded(std::string_view name) {
    // Longer names are cut and shorter ones filled with spaces, so the result has exactly
    // HighScoreNameLength characters, the number that nameField copies into its field.
    std::string field(name.substr(0, game::HighScoreNameLength));
    field.resize(game::HighScoreNameLength, ' ');
    return field;
}

game::NameField nameField(std::string_view text) {
    game::NameField field{};
    const std::string name = padded(text);
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

std::string fieldText(const game::NameField& field) {
    return {field.begin(), field.end()};
}

std::string regionArt(const platform::Framebuffer& pixels, screen::Point topLeft, int width,
                      int height) {
    std::string art;
    for (int y = topLeft.y; y < topLeft.y + height; ++y) {
        for (int x = topLeft.x; x < topLeft.x + width; ++x) {
            // Any colour but 0 becomes an X, so the art does not tell colours apart.
            art += pixels[static_cast<std::size_t>(screen::Display::index(x, y))] == 0 ? '.' : 'X';
        }
        art += '\n';
    }
    return art;
}

std::string regionArt(const screen::Display& display, screen::Point topLeft, int width,
                      int height) {
    return regionArt(display.pixels, topLeft, width, height);
}

std::string bitmapArt(int image) {
    std::string art;
    // Images are numbered from 1: image 1 is entry 0, and an image of 0 would be out of range.
    for (std::string_view row : screen::ImageBitmaps[static_cast<std::size_t>(image - 1)]) {
        art += std::string(row) + '\n';
    }
    return art;
}

namespace {

screen::Glyph cellPattern(const platform::Framebuffer& pixels, int textRow, int textColumn) {
    screen::Glyph pattern{};
    // Text rows and columns count from 1, so column 3 starts at x = 2 * CellWidth.
    const int left = (textColumn - 1) * screen::CellWidth;
    const int top = (textRow - 1) * screen::CellHeight;
    for (int line = 0; line < screen::CellHeight; ++line) {
        std::uint8_t bits = 0;
        for (int bit = 0; bit < screen::CellWidth; ++bit) {
            if (pixels[static_cast<std::size_t>(screen::Display::index(left + bit, top + line))] !=
                0) {
                // The leftmost pixel goes to the highest bit, as in the font's glyphs: pixels 0
                // and 7 alone give 0x80 | 0x01 = 0x81.
                bits = static_cast<std::uint8_t>(bits | (0x80 >> bit));
            }
        }
        pattern[static_cast<std::size_t>(line)] = bits;
    }
    return pattern;
}

} // namespace

std::string readText(const platform::Framebuffer& pixels, int textRow, int textColumn, int length,
                     int firstLine, int endLine) {
    // Compares lines firstLine up to but not including endLine, so text can be read where
    // something else is drawn over the cell's other lines. Both must lie within the glyph's
    // height; an empty range makes every cell read as a blank.
    const auto sameLines = [firstLine, endLine](const screen::Glyph& a, const screen::Glyph& b) {
        return std::equal(a.begin() + firstLine, a.begin() + endLine, b.begin() + firstLine);
    };
    std::string text;
    for (int column = textColumn; column < textColumn + length; ++column) {
        const screen::Glyph pattern = cellPattern(pixels, textRow, column);
        char found = '?';
        // Blank first: several code points share the empty glyph.
        if (sameLines(pattern, screen::glyph(' '))) {
            found = ' ';
        } else {
            // The lowest matching code wins when glyphs agree on the compared lines. With no match
            // the '?' stays, which looks the same as a question mark really drawn.
            for (int code = 1; code < 256; ++code) {
                if (sameLines(screen::glyph(static_cast<std::uint8_t>(code)), pattern)) {
                    found = static_cast<char>(code);
                    break;
                }
            }
        }
        text += found;
    }
    return text;
}

std::string readText(const screen::Display& display, int textRow, int textColumn, int length,
                     int firstLine, int endLine) {
    return readText(display.pixels, textRow, textColumn, length, firstLine, endLine);
}

} // namespace testing_support
