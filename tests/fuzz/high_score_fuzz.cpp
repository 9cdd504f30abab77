// Any top-ten file of up to 400 bytes taken through the whole end of a game:
// loaded, deciphered and unscrambled, a new entry inserted or not, the list
// printed, saved, and the final key awaited. A crash, a hang, undefined
// behaviour or a failed check below is a finding; a check aborts with a
// message on standard error, so libFuzzer keeps the input that caused it.
#include "display/font.h"
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "highscores/line_entry.h"
#include "highscores/top_ten.h"
#include "screen/cp437.h"
#include "screen/number_text.h"
#include "screen/services.h"
#include "tests/fuzz/end_of_game.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace screen::literals;

// Longer files are no more interesting: only the first 200 bytes are read,
// and the rest is a tail a save must keep.
constexpr std::size_t LongestInput = 400;

constexpr std::int16_t BestTotal = 374;

// What the qualifying player types, ahead, so that the name is waiting when
// the prompt appears: more than twelve characters, so the field keeps only
// the first twelve, two of them outside ASCII. (Typed ahead, the editor reads
// it without presenting a frame per key, which keeps the fuzzer fast.)
constexpr std::string_view TypedName = "M<0x84>kel<0x84><Space>1234567<Enter>";
constexpr std::string_view KeptName = "Mäkelä 12345"_cp437;
// The final key: a press that gives no keystroke, so a phase that read one
// key more or less than it should leaves the queue or the script uneven.
constexpr std::string_view FinalKey = "<Shift>";

constexpr std::string_view ListHeading = "Tämän hetkinen top-10 on:"_cp437;
// The list is printed from column 1; the score sheet's rules begin in
// column 50, so the list must stay within columns 1 to 49.
constexpr int ListColumns = 49;
constexpr int NameColumns = 14; // the name and the blanks up to the next print zone

// The longest number text a double can give: the sign place, at most 15
// significant digits with a decimal point (16 characters), in exponent form
// "D-" or "D+" and at most three exponent digits (the largest magnitude of a
// binary64 exponent, subnormals included, is 324), and the trailing blank:
// 1 + 16 + 2 + 3 + 1. A plain form has at most 15 digits and the point, so
// it is shorter; NaN and Inf give 5. Printed after the name from column 15,
// such a text ends in column 37, well left of the score sheet.
constexpr std::size_t LongestNumberText = 23;
constexpr int SignificantDigits = 15;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "high_score_fuzz: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what) {
    if (!holds) {
        fail(what);
    }
}

bool sameEntry(const game::HighScoreEntry& a, const game::HighScoreEntry& b) {
    // Bit for bit, so that NaN equals itself and -0 differs from 0.
    return a.name == b.name &&
           std::bit_cast<std::uint64_t>(a.score) == std::bit_cast<std::uint64_t>(b.score);
}

void printEntry(const char* label, int position, const game::HighScoreEntry& entry) {
    std::fprintf(stderr, "  %s %2d:", label, position);
    for (const char character : entry.name) {
        std::fprintf(stderr, " %02x", static_cast<unsigned>(static_cast<unsigned char>(character)));
    }
    std::fprintf(stderr, "  %.17g\n", entry.score);
}

// Whether the tables agree entry by entry; where they do not, both entries go
// to standard error, so that a finding says what differed.
bool sameTable(const game::HighScoreTable& actual, const game::HighScoreTable& expected) {
    bool same = true;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        if (!sameEntry(actual[position], expected[position])) {
            printEntry("listed  ", position, actual[position]);
            printEntry("expected", position, expected[position]);
            same = false;
        }
    }
    return same;
}

// A score the game itself can write: only these must survive a save and a
// load exactly; any other value goes through the transforms unchecked.
bool isGameScore(double score) {
    return score >= 0 && score <= BestTotal && score == std::floor(score);
}

game::NameField fieldOf(std::string_view text) {
    game::NameField field{};
    highscores::storeInField(text, field);
    return field;
}

// The number text of a value read back: the sign place, a body that says
// the same value to 15 significant digits, one trailing blank.
void checkNumberText(double value) {
    const std::string text = screen::numberText(value);
    check(text.size() >= 3 && text.size() <= LongestNumberText,
          "a number text is longer than any double should give");
    check(text.back() == ' ', "a number text does not end in a blank");
    check(text.front() == (std::signbit(value) && value != 0 && !std::isnan(value) ? '-' : ' '),
          "a number text has the wrong sign place");
    const std::string body = text.substr(1, text.size() - 2);
    if (std::isnan(value) || std::isinf(value)) {
        check(body == (std::isnan(value) ? "NaN" : "Inf"), "NaN or Inf prints as digits");
        return;
    }
    check(body.find_first_not_of("0123456789.D+-") == std::string::npos,
          "a number text holds a character no number has");
    const std::size_t exponentMark = body.find('D');
    const std::string mantissa = body.substr(0, exponentMark);
    std::string digits;
    std::copy_if(mantissa.begin(), mantissa.end(), std::back_inserter(digits),
                 [](char c) { return c != '.'; });
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    check(!digits.empty() || value == 0, "a number other than 0 prints without a digit");
    check(digits.size() <= SignificantDigits, "a number text has more than 15 significant digits");

    std::string parsable = body;
    if (exponentMark != std::string::npos) {
        parsable[exponentMark] = 'e';
    }
    // Long double reads a value rounded up past the largest double, too.
    char* end = nullptr;
    const long double shown = std::strtold(parsable.c_str(), &end);
    check(end == parsable.c_str() + parsable.size(), "a number text does not read as a number");
    // Rounding to 15 significant digits moves a value by at most half a unit
    // of the 15th digit: 5e-15 of it, relative.
    const long double exact = std::fabs(static_cast<long double>(value));
    check(std::fabs(shown - exact) <= exact * 5.0000001e-15L, "a number text says another value");
}

// Whether the text row shows the text in its first 49 cells (blanks past
// its end), pixel for pixel: the glyphs' set bits white, the others black.
void checkRowShows(const screen::Display& display, int textRow, std::string_view text) {
    for (int line = 0; line < screen::CellHeight; ++line) {
        std::array<std::uint8_t, ListColumns * screen::CellWidth> expected{};
        for (std::size_t at = 0; at < std::min<std::size_t>(text.size(), ListColumns); ++at) {
            const std::uint8_t bits =
                screen::glyph(static_cast<std::uint8_t>(text[at]))[static_cast<std::size_t>(line)];
            for (std::size_t bit = 0; bit < screen::CellWidth; ++bit) {
                expected[at * screen::CellWidth + bit] =
                    (bits & (0x80U >> bit)) != 0 ? screen::White : screen::Black;
            }
        }
        const int y = (textRow - 1) * screen::CellHeight + line;
        const std::uint8_t* shown =
            &display.pixels[static_cast<std::size_t>(screen::Display::index(0, y))];
        check(std::memcmp(shown, expected.data(), expected.size()) == 0,
              "the list on the screen is not the list of the table");
    }
}

// The heading, one line per entry (the name's twelve bytes drawn as glyphs,
// whatever they are, and the score from column 15), and nothing else left of
// the score sheet.
void checkListShown(const screen::Display& display, const game::HighScoreTable& table) {
    checkRowShows(display, 1, ListHeading);
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        std::string line(highscores::nameText(table[position].name));
        line.resize(NameColumns, ' ');
        line += screen::numberText(table[position].score);
        checkRowShows(display, position + 1, line);
    }
    // Below the list, every pixel left of the sheet is black.
    constexpr std::array<std::uint8_t, ListColumns * screen::CellWidth> blackRow{};
    for (int y = (game::HighScoreCount + 1) * screen::CellHeight; y < screen::ScreenHeight; ++y) {
        const std::uint8_t* shown =
            &display.pixels[static_cast<std::size_t>(screen::Display::index(0, y))];
        check(std::memcmp(shown, blackRow.data(), blackRow.size()) == 0,
              "something is drawn below the list");
    }
}

// The file after the save: the image of the listed table in its first 200
// bytes, then exactly the old tail, if the old file had one.
void checkSaved(const game::Game& game, const std::vector<std::uint8_t>& old,
                const std::vector<std::uint8_t>& saved) {
    const game::HighScoreTable& listed = game.state.highScoreTable;
    check(saved.size() == std::max(old.size(), highscores::HighScoreFileSize),
          "the saved file is not 200 bytes and the old tail");
    check(std::equal(old.begin() + static_cast<std::ptrdiff_t>(
                                       std::min(old.size(), highscores::HighScoreFileSize)),
                     old.end(),
                     saved.begin() + static_cast<std::ptrdiff_t>(highscores::HighScoreFileSize)),
          "the save changed the bytes past the first 200");

    highscores::HighScoreImage image{};
    std::copy_n(saved.begin(), image.size(), image.begin());
    check(image == highscores::imageOfTable(game.state.cipherAlphabet, listed),
          "the saved records are not those of the listed table");
    const game::HighScoreTable reread = highscores::tableOfImage(game.state.cipherAlphabet, image);
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        check(reread[position].name == listed[position].name,
              "a listed name does not read back from the saved file");
        check(!isGameScore(listed[position].score) ||
                  reread[position].score == listed[position].score,
              "a game score does not read back exactly from the saved file");
    }
}

// The list the load must find in a file: its first 200 bytes, zero-filled.
game::HighScoreTable tableOfFile(std::span<const std::uint8_t> file) {
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    highscores::HighScoreImage image{};
    std::copy_n(file.begin(), std::min(file.size(), image.size()), image.begin());
    return highscores::tableOfImage(alphabet, image);
}

// The grand total a file is tried with, one per run to keep the fuzzer fast,
// picked by a hash of the bytes so that any change of the file may pick
// another: none, a good game, the best possible, and the tenth entry's score
// and one more, the edge of qualifying, when that score is a game's.
std::int16_t totalFor(std::span<const std::uint8_t> file, const game::HighScoreTable& loaded) {
    std::uint32_t hash = 2166136261U; // FNV-1a
    for (const std::uint8_t byte : file) {
        hash = (hash ^ byte) * 16777619U;
    }
    const double tenth = loaded[game::HighScoreCount].score;
    switch (hash % 5) {
    case 0:
        return 0;
    case 1:
        return BestTotal;
    case 3:
        if (isGameScore(tenth)) {
            return static_cast<std::int16_t>(tenth);
        }
        break;
    case 4:
        if (isGameScore(tenth) && tenth < BestTotal) {
            return static_cast<std::int16_t>(tenth + 1);
        }
        break;
    default:
        break;
    }
    return 215;
}

// Every run builds a new game, always in this memory: a new allocation of
// its frames (over half a megabyte) would meet fresh pages on every run
// under AddressSanitizer, which keeps freed memory aside for a while, and the
// page faults would cost more than the run itself.
alignas(fuzzing::EndOfGame) std::byte gameMemory[sizeof(fuzzing::EndOfGame)];

// A new game in gameMemory for the length of one run.
class FreshGame {
public:
    explicit FreshGame(std::int16_t total) : end(*new (gameMemory) fuzzing::EndOfGame) {
        fuzzing::prepareEndOfGame(end, total);
    }
    ~FreshGame() { end.~EndOfGame(); }
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;

    fuzzing::EndOfGame& end;
};

void runWithTotal(std::span<const std::uint8_t> input, const game::HighScoreTable& loaded,
                  std::int16_t total) {
    const std::vector<std::uint8_t> old(input.begin(), input.end());
    FreshGame fresh(total);
    game::Game& game = fresh.end.game;
    hosts::headless::HeadlessHost& host = fresh.end.host;
    host.fileSystem.files[std::string(highscores::HighScoreFileName)].bytes = old;

    // What the phase must list: the file's list, with the new entry when the
    // total beats the tenth.
    game::HighScoreTable expected = loaded;
    // A NaN, which only a damaged file holds, ranks below every total.
    const double tenth = expected[game::HighScoreCount].score;
    const bool qualifies = std::isnan(tenth) || total > tenth;
    if (qualifies) {
        highscores::insertHighScore(expected, total, fieldOf(KeptName));
        host.addScript(TypedName);
        for (const hosts::headless::ScriptedPress& press : host.script) {
            host.typedAhead.push_back(press.keystroke);
        }
        host.script.clear();
    }
    host.addScript(FinalKey);

    try {
        highscores::runHighScores(game);
    } catch (const hosts::headless::HostExit&) {
        fail("the phase ended the program");
    } catch (const hosts::headless::ScriptExhausted&) {
        fail("the phase waited for a key the script does not hold");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "high_score_fuzz: %s\n", error.what());
        fail("the phase threw");
    }

    check(host.script.empty() && host.typedAhead.empty(),
          qualifies ? "the phase did not take the name of a qualifying total"
                    : "the phase took keys it should not have read");
    check(host.openFileCount() == 0, "the phase left a file open");
    check(host.problems.empty(), "the phase reported a problem with a file that works");
    check(sameTable(game.state.highScoreTable, expected),
          "the listed table is not the file's list with the new entry in its place");
    for (const game::HighScoreEntry& entry : expected.items) {
        checkNumberText(entry.score);
    }
    checkListShown(game.display, game.state.highScoreTable);
    const auto& saved = host.fileSystem.files.at(std::string(highscores::HighScoreFileName));
    checkSaved(game, old, saved.bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > LongestInput) {
        return 0;
    }
    const std::span<const std::uint8_t> input(data, size);
    const game::HighScoreTable loaded = tableOfFile(input);
    runWithTotal(input, loaded, totalFor(input, loaded));

    // The raw score fields as doubles, before the transform: any bit
    // pattern at all, subnormals and negative zero included, must print soundly.
    for (std::size_t offset = game::HighScoreNameLength; offset + sizeof(double) <= size;
         offset += highscores::RecordSize) {
        std::uint64_t bits = 0;
        for (std::size_t byte = sizeof(double); byte-- > 0;) {
            bits = bits << 8U | input[offset + byte];
        }
        checkNumberText(std::bit_cast<double>(bits));
    }
    return 0;
}
