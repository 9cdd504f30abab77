#include "display/font.h"
#include "screen/cp437.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using namespace screen::literals;

std::uint8_t code(std::string_view cp437Text) {
    return static_cast<std::uint8_t>(cp437Text[0]);
}

// The glyph's rows as '.' and 'X', leftmost pixel first.
std::string art(const screen::Glyph& rows) {
    std::string picture;
    for (const std::uint8_t row : rows) {
        for (int bit = 0; bit < 8; ++bit) {
            picture += (row & (0x80 >> bit)) != 0 ? 'X' : '.';
        }
        picture += '\n';
    }
    return picture;
}

bool isEmpty(const screen::Glyph& rows) {
    for (const std::uint8_t row : rows) {
        if (row != 0) {
            return false;
        }
    }
    return true;
}

int runsOfPixels(std::uint8_t row) {
    int runs = 0;
    bool inRun = false;
    for (int bit = 0; bit < 8; ++bit) {
        const bool lit = (row & (0x80 >> bit)) != 0;
        runs += lit && !inRun ? 1 : 0;
        inRun = lit;
    }
    return runs;
}

// Three codes draw nothing: 0, the blank and the no-break space. Any other
// empty or repeated glyph would be a hole in the table or a shifted table, and
// would make characters read back from the screen ambiguous.
TEST(Glyph, OnlyTheBlanksAreEmptyAndEveryOtherGlyphIsDistinct) {
    std::map<screen::Glyph, int> firstCodeOf;
    for (int character = 0; character < 256; ++character) {
        SCOPED_TRACE(character);
        const screen::Glyph& rows = screen::glyph(static_cast<std::uint8_t>(character));
        const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
        EXPECT_EQ(isEmpty(rows), blank) << art(rows);
        if (!blank) {
            const auto [place, isNew] = firstCodeOf.emplace(rows, character);
            EXPECT_TRUE(isNew) << "same glyph as code " << place->second << "\n" << art(rows);
        }
    }
}

// The block characters fix the layout: rows run from the top and the most
// significant bit is the leftmost pixel.
TEST(Glyph, BlocksShowRowOrderAndBitOrder) {
    struct Case {
        const char* name;
        std::uint8_t character;
        std::uint8_t topRow;
        std::uint8_t bottomRow;
    };
    const Case cases[] = {
        {"full block", 0xDB, 0xFF, 0xFF},       {"lower half block", 0xDC, 0x00, 0xFF},
        {"left half block", 0xDD, 0xF0, 0xF0},  {"right half block", 0xDE, 0x0F, 0x0F},
        {"upper half block", 0xDF, 0xFF, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const screen::Glyph& rows = screen::glyph(c.character);
        EXPECT_EQ(rows.front(), c.topRow) << art(rows);
        EXPECT_EQ(rows.back(), c.bottomRow) << art(rows);
    }
}

// The game's own texts use ä and ö; a player may type Ä and Ö. Each must show
// two dots over its letter, so a table in another code page order (where these
// codes hold other letters) or the wrong code for a letter shows here.
TEST(Glyph, FinnishLettersHaveTwoDotsAboveTheirLetter) {
    struct Case {
        const char* name;
        std::uint8_t character;
        std::uint8_t baseLetter;
    };
    const Case cases[] = {
        {"a with diaeresis", code("ä"_cp437), 'a'},
        {"o with diaeresis", code("ö"_cp437), 'o'},
        {"capital A with diaeresis", code("Ä"_cp437), 'A'},
        {"capital O with diaeresis", code("Ö"_cp437), 'O'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const screen::Glyph& rows = screen::glyph(c.character);
        std::size_t top = 0;
        while (top < rows.size() && rows[top] == 0) {
            ++top;
        }
        ASSERT_LT(top + 2, rows.size()) << art(rows);
        EXPECT_EQ(runsOfPixels(rows[top]), 2) << art(rows);
        EXPECT_EQ(rows[top + 1], 0) << art(rows);
        EXPECT_NE(rows[top + 2] | rows[top + 3], 0) << art(rows);
        EXPECT_NE(rows, screen::glyph(c.baseLetter)) << art(rows);
    }
}

// The small letters keep the whole shape of a and o under the dots, which
// the capitals, squeezed below theirs, do not.
TEST(Glyph, SmallFinnishLettersAreTheirLetterPlusDots) {
    for (const auto& [withDots, letter] : {std::pair{code("ä"_cp437), std::uint8_t{'a'}},
                                           std::pair{code("ö"_cp437), std::uint8_t{'o'}}}) {
        SCOPED_TRACE(letter);
        const screen::Glyph& dotted = screen::glyph(withDots);
        const screen::Glyph& plain = screen::glyph(letter);
        int extraRows = 0;
        for (std::size_t row = 0; row < dotted.size(); ++row) {
            if (plain[row] != 0) {
                EXPECT_EQ(dotted[row], plain[row]) << art(dotted) << art(plain);
            } else if (dotted[row] != 0) {
                ++extraRows;
            }
        }
        EXPECT_EQ(extraRows, 1) << art(dotted);
    }
}

} // namespace
