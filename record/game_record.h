// One game as the record keeps it, and its line in the record file: a JSON
// object on a line of its own (JSON Lines), which names its format and
// version first so that any line says what it is (docs/record.md).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// What the first line of the game's own record file begins with.
inline constexpr std::string_view Marker = R"({"format":"jatsi-game")";
inline constexpr int FormatVersion = 1;

struct RecordedTurn {
    // The sorted dice of each throw seen (throwsSeen of them).
    std::array<std::array<int, 5>, 3> throws{};
    int throwsSeen = 0;
    // The positions held (bit p - 1 for position p of the sorted dice) after
    // throws 1 and 2, holdsChosen of them.
    std::array<std::uint8_t, 2> holds{};
    int holdsChosen = 0;
    // The score sheet row entered (1 to 6, 9 to 17), 0 while none is, and
    // the points it holds.
    int row = 0;
    int points = 0;

    friend bool operator==(const RecordedTurn&, const RecordedTurn&) = default;
};

struct GameRecord {
    // The version of the game that played it, and when it ended, as the host
    // tells them ("2025-06-14T18:03:22+03:00").
    std::string gameVersion;
    std::string ended;
    // The name typed for the top ten, UTF-8 without its trailing blanks;
    // none when no name was asked.
    std::optional<std::string> name;
    int score = 0;
    int bonus = 0;
    // Whether the coach was on at any wait, and whether Escape ended the game.
    bool coached = false;
    bool escaped = false;
    std::vector<RecordedTurn> turns;

    // All fifteen turns entered, not ended by Escape.
    bool complete() const;
    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The record's line, without its line feed.
std::string recordLine(const GameRecord& game);

// What a line of the file is.
enum class LineKind { Game, Newer, Damaged };
struct ReadLine {
    LineKind kind = LineKind::Damaged;
    GameRecord game;
};
// A line read back: a game of this version, a record of a newer version
// (left alone), or anything else (damaged). A game must be one that play
// can make: dice 1 to 6 and sorted, every held die in the next throw, no
// row entered twice, a complete game with fifteen turns.
ReadLine readLine(std::string_view line);

// Whether the start of a file is the start of the game's record file: empty,
// or a first line that begins with the marker (or, cut short by a crash,
// with the beginning of it).
bool isRecordFile(std::string_view start);

// The whole file read: its games in the order played, and what was left out.
struct RecordFile {
    std::vector<GameRecord> games;
    // Not the game's file at all: nothing is read from it or added to it.
    bool foreign = false;
    int newer = 0;
    int damaged = 0;
    // The last line has no line feed: a write cut short, ignored.
    bool cutShort = false;
};
RecordFile readRecordFile(std::string_view bytes);

} // namespace record
