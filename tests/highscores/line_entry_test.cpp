/*
 * Types scripted keys into a game on a headless host and checks what the line reader, the item
 * parser and the key wait make of them: stored field, bells, screen text and cursor. A script that
 * completes a valid line lets readLine return, while one that stops short makes it throw
 * ScriptExhausted at the next key, which freezes the screen in mid-line for inspection. Text rows
 * and columns count from 1, pixels from 0, and a text cell is 8 by 16 pixels. The game's display
 * holds the text without the caret and the host's lastPresented holds the frame as shown, so the
 * caret tests compare the two.
 */
#include "highscores/line_entry.h"
#include "platform/scan_codes.h"
#include "screen/cp437.h"
#include "screen/failure.h"
#include "screen/services.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using highscores::readLine;
using testing_support::fieldText;
using testing_support::makeTestGame;
using testing_support::padded;
using testing_support::readText;
using testing_support::regionArt;
using testing_support::TestGame;
using namespace screen::literals;

// Thirty characters in code page 437, one byte to a cell. Printed from column 1 it puts the first
// typed character in column 31 and leaves 50 cells on an 80-column row; the positions in the tests
// below depend on that length.
constexpr std::string_view NamePrompt = "Anna nimesi (max 12 merkkiä): "_cp437;

// The token is repeated whole, so it can be a key name such as <Delete> as well as a single
// character. Zero times gives an empty string, which the empty-line case relies on.
std::string repeated(std::string_view token, int times) {
    std::string tokens;
    for (int i = 0; i < times; ++i) {
        tokens += token;
    }
    return tokens;
}

struct Entry {
    std::string field;
    int bells = 0;
};

// Types the script into readLine with a short prompt and returns what was
// stored; the script must end the line.
Entry typeLine(const std::string& script) {
    auto t = makeTestGame();
    t->host.addScript(script);
    game::NameField field{};
    readLine(t->game, "? ", field);
    // Leftover keys would mean that the line ended earlier than the script intended, so the field
    // and bell count would belong to a different line.
    EXPECT_TRUE(t->host.script.empty()) << "keys left after the line was entered";
    return {fieldText(field), t->host.bellCount};
}

// A reading that the script leaves waiting for the next key, as the player
// sees it then.
std::unique_ptr<TestGame> waitingAfter(const std::string& script, int textRow = 2) {
    auto t = makeTestGame();
    screen::locate(t->game, textRow, 1);
    t->host.addScript(script);
    game::NameField field{};
    // Running out of keys is the expected way out here. The exception leaves the game as it stood
    // when readLine asked for the next key, so callers can inspect the display and the last frame;
    // the field is local and is lost.
    EXPECT_THROW(readLine(t->game, NamePrompt, field), hosts::headless::ScriptExhausted);
    return t;
}

// Uses the text form of regionArt: eight pixel characters and a newline for each pixel line. That
// makes nine characters a line, which is why the caret tests cut the art at multiples of 9.
std::string blankRows(int rows) {
    return repeated("........\n", rows);
}
std::string litRows(int rows) {
    return repeated("XXXXXXXX\n", rows);
}
std::string inverted(std::string art) {
    for (char& pixel : art) {
        // Characters other than the two pixel marks, such as the newlines, pass through, so the
        // art keeps its shape.
        pixel = pixel == '.' ? 'X' : pixel == 'X' ? '.' : pixel;
    }
    return art;
}

TEST(ReadLine, EditingKeys) {
    // 255 characters is the longest line readLine accepts; one more rings the bell.
    const std::string fullLine = repeated("x", 255);
    struct Case {
        const char* what;
        std::string script;
        std::string field;
        int bells;
    };
    // The field shows just twelve characters, so cases about the far end of a long line delete
    // from the front until the end comes into view. With 250 characters typed, the Tab stands at
    // 250 % 8 = 2 and needs 6 blanks, making 256, one too many: it rings once and inserts none.
    // The y then lands right behind the x's and is what remains after 250 deletes. Had part of the
    // Tab gone in, blanks would come first.
    const Case cases[] = {
        {"plain typing", "Ville<Enter>", padded("Ville"), 0},
        {"overtype after Home", "abc<Home>x<Enter>", padded("xbc"), 0},
        {"overtype in the middle, appending past the end", "abcd<Left><Left>xyz<Enter>",
         padded("abxyz"), 0},
        {"Insert inserts until Right moves the cursor", "abc<Home><Insert>xy<Right>z<Enter>",
         padded("xyazc"), 0},
        {"Left and Home end inserting too", "abc<Insert><Left>y<Insert><Home>z<Enter>",
         padded("zby"), 0},
        {"a second Insert keeps inserting", "abc<Home><Insert><Insert>x<Enter>", padded("xabc"), 0},
        {"inserting survives typing and Backspace", "abc<Home><Insert>x<Backspace>y<Enter>",
         padded("yabc"), 0},
        {"Backspace deletes before the cursor", "abc<Left><Backspace><Enter>", padded("ac"), 0},
        {"Backspace at the start does nothing", "ab<Home><Backspace><Enter>", padded("ab"), 0},
        {"Delete deletes under the cursor", "abc<Home><Delete><Enter>", padded("bc"), 0},
        {"Delete at the end does nothing", "abc<Delete><Enter>", padded("abc"), 0},
        {"Left and Right stop at the ends", "ab<Home><Left>x<End><Right>y<Enter>", padded("xby"),
         0},
        {"Escape erases the line", "abc<Esc>de<Enter>", padded("de"), 0},
        // Leading blanks are no part of an item: a quote typed over the first
        // blank keeps the rest of them.
        {"Tab from position 0 inserts 8 blanks", "<Tab>x<Home>\"<Enter>", padded("       x"), 0},
        {"Tab from position 2 inserts 6 blanks, even in overtype",
         "abcdef<Home><Right><Right><Tab><Enter>", padded("ab      cdef"), 0},
        {"Tab from position 3 inserts 5 blanks", "abc<Tab>x<Enter>", padded("abc     x"), 0},
        {"Tab from position 8 inserts 8 blanks",
         "abcdefgh<Tab>x<Home>" + repeated("<Delete>", 7) + "\"<Enter>", padded("        x"), 0},
        {"code page 437 letters are typed", "<0x84><0x94><0x8E><0xFF><Enter>",
         padded(std::string("äöÄ"_cp437) + '\xFF'), 0},
        {"the 255th character fits, the 256th rings",
         repeated("x", 254) + "yz<Home>" + repeated("<Delete>", 254) + "<Enter>", padded("y"), 1},
        {"a full line refuses an insert", fullLine + "<Home><Insert>y<Enter>", padded(fullLine), 1},
        {"a full line still takes overtyping", fullLine + "<Home>y<Enter>", padded("y" + fullLine),
         0},
        {"a Tab that does not fit whole changes nothing",
         repeated("x", 250) + "<Tab>y<Home>" + repeated("<Delete>", 250) + "<Enter>", padded("y"),
         1},
        {"unused keys ring and change nothing",
         "a<Up><Down><PgUp><PgDn><F1><F12><0x01><0x00><0x0A>b<Enter>", padded("ab"), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // typeLine makes a new game for each case, so the bells count from zero and no editing
        // state carries over.
        const Entry entry = typeLine(c.script);
        EXPECT_EQ(entry.field, c.field);
        EXPECT_EQ(entry.bells, c.bells);
    }
}

// The parser's two kinds of emptiness must stay apart: a blank line or "" is a valid empty item,
// while nullopt refuses the line and makes readLine ask again.
TEST(TakeItem, OneItemPerLine) {
    struct Case {
        const char* line;
        std::optional<std::string> item;
    };
    // Blanks around an item are dropped and those inside it stay. A quote opens a quoted item only
    // as the first character after the blanks, so ab"c keeps its quote. Inside quotes commas and
    // blanks are text, and the closing quote may be missing. After it just blanks may follow; a
    // comma outside quotes refuses the line, even with nothing behind it.
    const Case cases[] = {
        {"  abc  ", "abc"},
        {"a b ", "a b"},
        {"", ""},
        {"    ", ""},
        {"\"a,b\"", "a,b"},
        {"  \"  x \"  ", "  x "},
        {"\"abc\"  ", "abc"},
        {"\"\"", ""},
        {"\"ab c", "ab c"},
        {"ab\"c", "ab\"c"},
        {"a,b", std::nullopt},
        {"abc,", std::nullopt},
        {",", std::nullopt},
        {"\"abc\" x", std::nullopt},
        {"\"abc\",", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line [") + c.line + "]");
        EXPECT_EQ(highscores::takeItem(c.line), c.item);
    }
}

TEST(StoreInField, CutsOrPadsToTwelve) {
    struct Case {
        const char* item;
        const char* field;
    };
    // Twelve characters is the edge where neither padding nor cutting happens; of fourteen the
    // last two are dropped.
    const Case cases[] = {
        {"abc", "abc         "},
        {"", "            "},
        {"abcdefghijkl", "abcdefghijkl"},
        {"abcdefghijklmn", "abcdefghijkl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        game::NameField field;
        // Filled with a mark that is in none of the items, so that cells storeInField failed to
        // write would show up instead of passing for blanks.
        field.fill('#');
        highscores::storeInField(c.item, field);
        EXPECT_EQ(fieldText(field), c.field);
    }
}

TEST(ReadLine, PromptThenEchoAfterIt) {
    auto t = makeTestGame();
    screen::locate(t->game, 2, 1);
    t->host.addScript("Ville<Enter>");
    game::NameField field{};
    readLine(t->game, NamePrompt, field);

    EXPECT_EQ(readText(t->game.display, 2, 1, 30), NamePrompt);
    // Reads one cell more than was typed, to see that nothing follows the echo.
    EXPECT_EQ(readText(t->game.display, 2, 31, 6), "Ville ");
    EXPECT_EQ(fieldText(field), padded("Ville"));
    EXPECT_EQ(t->game.display.textRow, 3);
    EXPECT_EQ(t->game.display.textColumn, 1);
}

TEST(ReadLine, RejectedLineAsksAgainBelow) {
    auto t = makeTestGame();
    screen::locate(t->game, 2, 1);
    // The first line has a comma outside quotes and is refused. The second carries the same text
    // in quotes after two blanks, which is accepted.
    t->host.addScript("a,b<Enter><Space><Space>\"a,b\"<Enter>");
    game::NameField field{};
    readLine(t->game, NamePrompt, field);

    EXPECT_EQ(readText(t->game.display, 2, 1, 33), std::string(NamePrompt) + "a,b");
    EXPECT_EQ(readText(t->game.display, 3, 1, 16), "Redo from start ");
    // The prompt is printed again in full: 30 cells, then two blanks and the five characters of
    // the quoted item. The echo keeps the blanks and quotes that the stored field leaves out.
    EXPECT_EQ(readText(t->game.display, 4, 1, 37), std::string(NamePrompt) + "  \"a,b\"");
    EXPECT_EQ(fieldText(field), padded("a,b"));
    EXPECT_EQ(t->game.display.textRow, 5);
    EXPECT_EQ(t->game.display.textColumn, 1);
}

TEST(ReadLine, LongLineWrapsAndShorterLineErasesItsCells) {
    // 50 characters fill row 2 after the prompt, the next ten go to row 3.
    const std::string typed = repeated("0123456789", 6);
    auto t = waitingAfter(typed);
    const screen::Display& display = t->game.display;
    EXPECT_EQ(readText(display, 2, 31, 50), typed.substr(0, 50));
    EXPECT_EQ(readText(display, 3, 1, 11), typed.substr(50) + " ");

    // 60 - 15 leaves 45 characters: the last five cells of row 2 and the ten on row 3 must be
    // blanked, although the line no longer reaches row 3.
    auto shortened = waitingAfter(typed + repeated("<Backspace>", 15));
    EXPECT_EQ(readText(shortened->game.display, 2, 31, 50), typed.substr(0, 45) + "     ");
    EXPECT_EQ(readText(shortened->game.display, 3, 1, 10), std::string(10, ' '));
    // Editing in the middle repaints the rest of the line where it now stands.
    auto edited = waitingAfter(typed + "<Home><Delete>");
    EXPECT_EQ(readText(edited->game.display, 2, 31, 50), typed.substr(1, 50));
    // Of the 59 characters left, 50 stand on row 2 and nine on row 3, so the tenth cell there must
    // have been erased.
    EXPECT_EQ(readText(edited->game.display, 3, 1, 10), typed.substr(51) + " ");
}

TEST(ReadLine, EnterLeavesCursorOnRowAfterLastCharacter) {
    struct Case {
        const char* what;
        int typed;
        int row;
    };
    // The prompt leaves 50 cells on row 2.
    const Case cases[] = {
        {"empty line", 0, 3},
        {"line ending in column 80", 50, 3},
        {"line wrapped onto row 3", 51, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = makeTestGame();
        screen::locate(t->game, 2, 1);
        t->host.addScript(repeated("a", c.typed) + "<Enter>");
        game::NameField field{};
        readLine(t->game, NamePrompt, field);
        EXPECT_EQ(t->game.display.textRow, c.row);
        EXPECT_EQ(t->game.display.textColumn, 1);
    }
}

// A game whose cursor stands on row 29 under a row 28 that reads "above",
// with "row 30" below, and a key script to type there.
std::unique_ptr<TestGame> atTheBottom(const std::string& script, int column = 1) {
    auto t = makeTestGame();
    // Row 30 lies below the part of the screen that scrolls. Its text is a marker: it must stay
    // put while "above" shows by its row how often the rest has scrolled.
    screen::locate(t->game, 30, 1);
    screen::printString(t->game, "row 30", screen::Ending::None);
    screen::locate(t->game, 28, 1);
    screen::printString(t->game, "above", screen::Ending::None);
    // The cursor is placed last because readLine prints its prompt where the cursor stands.
    screen::locate(t->game, 29, column);
    t->host.addScript(script);
    return t;
}

TEST(ReadLine, LineEndingInColumn80OfRow29ScrollsOnlyWhenTheRowBelowIsNeeded) {
    // 78 characters fill row 29 after the prompt. The cursor then stands past
    // the end of that row, and the screen stays as it is until a character
    // goes past column 80. The commas get the line rejected later on.
    const std::string typed = repeated("abcdefghijkl,", 6);
    const std::string allButLast = typed.substr(0, 77);
    struct Case {
        const char* what;
        std::string script;
        std::string row28;
        std::string row29;
        // Column 81 means that the cursor waits past the end of the full row: the move to the next
        // row is put off until a character or Enter needs it.
        int cursorColumn;
    };
    // In the last case Left puts the cursor on the final comma in column 80. The inserted Z takes
    // that cell and pushes the comma to the next row, which forces the scroll; the cursor stays on
    // the comma, now in column 1 of row 29.
    const Case cases[] = {
        {"the line reaches column 80", typed, "above ", "? " + typed, 81},
        {"Backspace there", typed + "<Backspace>", "above ", "? " + allButLast + " ", 80},
        {"Left there", typed + "<Left>", "above ", "? " + typed, 80},
        {"overtyping the last character", typed + "<Left>Z", "above ", "? " + allButLast + "Z", 81},
        // Only these two need row 30, so the window scrolls once.
        {"one character more", typed + "z", "? " + typed, "z" + std::string(79, ' '), 2},
        {"a character inserted before the last", typed + "<Left><Insert>Z", "? " + allButLast + "Z",
         typed.substr(77) + std::string(79, ' '), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = atTheBottom(c.script);
        game::NameField field{};
        EXPECT_THROW(readLine(t->game, "? ", field), hosts::headless::ScriptExhausted);
        const screen::Display& display = t->game.display;
        // Derived from the expected text: if row 28 is no longer to read "above", the window has
        // moved up one row and that marker is looked for on row 27.
        const bool scrolled = c.row28 != "above ";
        EXPECT_EQ(readText(display, scrolled ? 27 : 28, 1, 5), "above");
        EXPECT_EQ(readText(display, 28, 1, static_cast<int>(c.row28.size())), c.row28);
        EXPECT_EQ(readText(display, 29, 1, 80), c.row29);
        EXPECT_EQ(readText(display, 30, 1, 6), "row 30");
        EXPECT_EQ(display.textRow, 29);
        EXPECT_EQ(display.textColumn, c.cursorColumn);
    }

    // Enter needs the row below: the line moves up to row 28 with it.
    // "Redo from start" on row 29 and the Enter after "ok" each scroll once more.
    auto entered = atTheBottom(typed + "<Enter>ok<Enter>");
    game::NameField field{};
    readLine(entered->game, "? ", field);
    const screen::Display& after = entered->game.display;
    // Three scrolls take the marker from row 28 to row 25: one for Enter on the full line, one
    // after "Redo from start" and one for Enter after "ok".
    EXPECT_EQ(readText(after, 25, 1, 5), "above");
    EXPECT_EQ(readText(after, 26, 1, 80), "? " + typed);
    EXPECT_EQ(readText(after, 27, 1, 16), "Redo from start ");
    EXPECT_EQ(readText(after, 28, 1, 5), "? ok ");
    EXPECT_EQ(readText(after, 29, 1, 80), std::string(80, ' '));
    EXPECT_EQ(readText(after, 30, 1, 6), "row 30");
    EXPECT_EQ(after.textRow, 29);
    EXPECT_EQ(after.textColumn, 1);
    EXPECT_EQ(fieldText(field), padded("ok"));
}

TEST(ReadLine, PromptEndingInColumn80OfRow29ScrollsAtTheFirstCharacterOrEnter) {
    // The name prompt from column 51 fills row 29 to column 80.
    struct Case {
        const char* what;
        std::string script;
        int scrolls;
        // Text expected on row 29 once the keys are handled; its length also sets how many cells
        // are read.
        std::string lastRow;
        int cursorColumn;
    };
    // Backspace and Delete have nothing to remove from an empty line, so they must not trigger the
    // scroll that is still put off.
    const Case cases[] = {
        {"nothing typed yet", "", 0, std::string(NamePrompt), 81},
        {"the first character", "V", 1, "V ", 2},
        {"Backspace and Delete on the empty line", "<Backspace><Delete>", 0,
         std::string(NamePrompt), 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = atTheBottom(c.script, 51);
        game::NameField field{};
        EXPECT_THROW(readLine(t->game, NamePrompt, field), hosts::headless::ScriptExhausted);
        const screen::Display& display = t->game.display;
        EXPECT_EQ(readText(display, 28 - c.scrolls, 1, 5), "above");
        EXPECT_EQ(readText(display, 29 - c.scrolls, 51, 30), NamePrompt);
        // The start column follows from the scroll count: without a scroll row 29 still holds the
        // prompt from column 51, after one scroll it holds the typed text from column 1.
        EXPECT_EQ(
            readText(display, 29, 1 + 50 * (1 - c.scrolls), static_cast<int>(c.lastRow.size())),
            c.lastRow);
        EXPECT_EQ(display.textRow, 29);
        EXPECT_EQ(display.textColumn, c.cursorColumn);
    }

    auto entered = atTheBottom("<Enter>", 51);
    game::NameField field;
    // An accepted empty line has to overwrite the marks with blanks, as the last check of this
    // test shows.
    field.fill('#');
    readLine(entered->game, NamePrompt, field);
    const screen::Display& after = entered->game.display;
    EXPECT_EQ(readText(after, 27, 1, 5), "above");
    EXPECT_EQ(readText(after, 28, 51, 30), NamePrompt);
    EXPECT_EQ(readText(after, 29, 1, 80), std::string(80, ' '));
    EXPECT_EQ(after.textRow, 29);
    EXPECT_EQ(after.textColumn, 1);
    EXPECT_EQ(fieldText(field), padded(""));
}

TEST(ReadLine, ControlCPrintsBreakAndEndsTheProgram) {
    auto t = makeTestGame();
    screen::locate(t->game, 2, 1);
    t->host.addScript("Ville<Ctrl+C>");
    game::NameField field;
    // The marks must survive: a line broken off by Ctrl+C stores nothing, not even the "Ville"
    // typed so far.
    field.fill('#');
    try {
        readLine(t->game, NamePrompt, field);
        ADD_FAILURE() << "readLine returned";
    } catch (const hosts::headless::HostExit& exit) {
        EXPECT_EQ(exit.status, 130);
    }
    EXPECT_EQ(fieldText(field), std::string(12, '#'));
    // The display has to be closed by the time the exit reaches the host.
    EXPECT_FALSE(t->host.displayOpen);
    // The player saw it: the last frame shows *Break* on the next row, without the caret.
    ASSERT_TRUE(t->host.lastPresented.has_value());
    EXPECT_EQ(readText(*t->host.lastPresented, 2, 31, 6), "Ville ");
    EXPECT_EQ(readText(*t->host.lastPresented, 3, 1, 8), "*Break* ");
    EXPECT_EQ(*t->host.lastPresented, t->game.display.pixels);
}

TEST(ReadLine, CaretShowsOnlyInThePresentedFrame) {
    // The cell of the 'b' after Left: row 2, column 32.
    const screen::Point cell{31 * 8, 16};
    struct Case {
        const char* what;
        std::string script;
        screen::Point at;
        // Counted up from the bottom of the 16-line cell: 2 for the underline, 8 for the lower
        // half.
        int invertedLines;
    };
    const Case cases[] = {
        {"underline at the end of the line", "ab", {32 * 8, 16}, 2},
        {"underline under a character after Left", "ab<Left>", cell, 2},
        {"lower half while inserting", "ab<Left><Insert>", cell, 8},
        // After Escape every typed character goes to the end of the line, so
        // only the caret tells that overtyping is back.
        {"Escape ends inserting", "xy<Left><Insert><Esc>ab", {32 * 8, 16}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = waitingAfter(c.script);
        ASSERT_TRUE(t->host.lastPresented.has_value());
        const platform::Framebuffer& shown = *t->host.lastPresented;
        const std::string drawn = regionArt(t->game.display, c.at, 8, 16);

        // The frame differs from the model only in the caret's lines of its cell.
        platform::Framebuffer expected = t->game.display.pixels;
        // For an underline on row 2 this covers y = 30 and 31, the last two lines of the cell that
        // starts at 16.
        for (int y = c.at.y + 16 - c.invertedLines; y < c.at.y + 16; ++y) {
            for (int x = c.at.x; x < c.at.x + 8; ++x) {
                auto& pixel = expected[static_cast<std::size_t>(screen::Display::index(x, y))];
                // Flips the four low bits of the colour index, so blank 0 turns into 15 and 15
                // into 0. The xor yields an int, hence the cast back to a byte.
                pixel = static_cast<std::uint8_t>(pixel ^ 15);
            }
        }
        // Whole frames are compared, so a stray change outside the caret's cell fails too; the
        // message draws just that cell to keep the output readable.
        EXPECT_TRUE(shown == expected) << "presented cell:\n"
                                       << regionArt(shown, c.at, 8, 16) << "drawn cell:\n"
                                       << drawn;
        // The model still holds just the text: 'b', or a blank cell at the end.
        EXPECT_EQ(readText(t->game.display, 2, 31, 3), "ab ");
    }
}

TEST(ReadLine, CaretIsGoneOnceTheLineIsEntered) {
    auto t = makeTestGame();
    t->host.addScript("ab<Enter>");
    game::NameField field{};
    readLine(t->game, "? ", field);
    // The last frame shown while readLine waited still had the caret. Presenting once more shows
    // whether readLine hid it in the display state before returning.
    screen::presentIfChanged(t->game);
    ASSERT_TRUE(t->host.lastPresented.has_value());
    EXPECT_TRUE(*t->host.lastPresented == t->game.display.pixels);
}

TEST(PresentIfChanged, CaretChangesPresentAgainWithoutTouchingPixels) {
    auto t = makeTestGame();
    screen::Display& display = t->game.display;
    screen::locate(t->game, 3, 5);
    screen::printString(t->game, "W", screen::Ending::None);
    const screen::Point cellOfW{4 * 8, 2 * 16};
    const std::string glyphW = regionArt(display, cellOfW, 8, 16);
    // Printing moved the cursor past the W. It goes back because the caret is drawn in the cell
    // where the cursor stands.
    screen::locate(t->game, 3, 5);
    screen::presentIfChanged(t->game);
    // Later counts are taken relative to this one, so each step below shows whether it presented
    // exactly one frame or none.
    const int presents = t->host.presentCount;
    const platform::Framebuffer drawn = display.pixels;

    display.caret = screen::Caret::Underline;
    screen::presentIfChanged(t->game);
    EXPECT_EQ(t->host.presentCount, presents + 1);
    const std::string underlined = regionArt(*t->host.lastPresented, cellOfW, 8, 16);
    // Fourteen lines of nine characters: the part of the cell above the two-line underline must be
    // unchanged.
    EXPECT_EQ(underlined.substr(0, 14 * 9), glyphW.substr(0, 14 * 9));
    // The glyph's bottom rows are blank, so the underline shows fully lit.
    EXPECT_EQ(glyphW.substr(14 * 9), blankRows(2));
    EXPECT_EQ(underlined.substr(14 * 9), litRows(2));

    screen::presentIfChanged(t->game);
    EXPECT_EQ(t->host.presentCount, presents + 1) << "nothing changed, nothing to present";

    display.caret = screen::Caret::LowerHalf;
    screen::presentIfChanged(t->game);
    EXPECT_EQ(t->host.presentCount, presents + 2);
    EXPECT_EQ(regionArt(*t->host.lastPresented, cellOfW, 8, 16),
              glyphW.substr(0, 8 * 9) + inverted(glyphW.substr(8 * 9)));

    // Moving the cursor moves the caret to a blank cell.
    screen::locate(t->game, 3, 6);
    screen::presentIfChanged(t->game);
    EXPECT_EQ(t->host.presentCount, presents + 3);
    // The caret must leave no trace in the cell it left, so the W appears whole again.
    EXPECT_EQ(regionArt(*t->host.lastPresented, cellOfW, 8, 16), glyphW);
    EXPECT_EQ(regionArt(*t->host.lastPresented, {5 * 8, 2 * 16}, 8, 16), blankRows(8) + litRows(8));

    display.caret = screen::Caret::Hidden;
    screen::presentIfChanged(t->game);
    EXPECT_EQ(t->host.presentCount, presents + 4);
    // Hiding the caret brings back the very frame from before it was first shown.
    EXPECT_TRUE(*t->host.lastPresented == drawn);
    EXPECT_TRUE(display.pixels == drawn) << "the caret must never reach the pixels";
}

TEST(WaitForKey, EndsOnlyAtAPressAfterItBegan) {
    auto t = makeTestGame();
    // This key is already in the queue when the wait starts, which sets it apart from the scripted
    // presses that arrive during a wait.
    t->host.typedAhead.push_back({'x', 0});
    // A key typed ahead does not end the wait: with no press to come, it
    // would wait for ever.
    EXPECT_THROW(highscores::waitForKey(t->game), hosts::headless::ScriptExhausted);

    screen::printString(t->game, "list", screen::Ending::None);
    // Two presses for two waits: Shift, which queues no character, and then y.
    t->host.addScript("<Shift>y");
    highscores::waitForKey(t->game);
    // Shift alone ended it and the screen was shown first.
    EXPECT_EQ(t->host.script.size(), 1U);
    ASSERT_TRUE(t->host.lastPresented.has_value());
    EXPECT_TRUE(*t->host.lastPresented == t->game.display.pixels);
    // The key that ends a wait is not read: it stays queued behind the old one.
    highscores::waitForKey(t->game);
    // Two entries, not three: Shift added none, and neither wait removed the x. The assertion also
    // guards the indexing below.
    ASSERT_EQ(t->host.typedAhead.size(), 2U);
    EXPECT_EQ(t->host.typedAhead[0].character, 'x');
    EXPECT_EQ(t->host.typedAhead[1].character, 'y');
}

} // namespace
