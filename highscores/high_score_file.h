// The top-ten list on disk: "vornakip.dat" in the current directory, 200
// bytes, ten records of a 12-byte enciphered name and an 8-byte scrambled
// little-endian binary64 score, record i holding entry i. No header.
#pragma once

#include "highscores/scrambling.h"
#include "state/game.h"
#include "state/state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace highscores {

inline constexpr std::string_view HighScoreFileName = "vornakip.dat";
inline constexpr std::string_view defaultHighScoreName = "Ei tulosta  ";

constexpr std::size_t RecordSize = game::HighScoreNameLength + sizeof(double);
constexpr std::size_t HighScoreFileSize = RecordSize * game::HighScoreCount;
using HighScoreImage = std::array<std::uint8_t, HighScoreFileSize>;

// The file's bytes for a list, and the list for a file's bytes.
HighScoreImage imageOfTable(const CipherAlphabet& alphabet, const game::HighScoreTable& table);
game::HighScoreTable tableOfImage(const CipherAlphabet& alphabet, const HighScoreImage& image);

enum class LoadOutcome {
    FromFile,   // the table holds what the file says
    Defaults,   // there is no such file: the ten default entries
    Unreadable, // the file is there but could not be read: the table is unchanged
};

// Fills the table from the file, read as zero-filled to 200 bytes when it is
// shorter, or with the defaults when there is no ordinary file of that name.
// A failing file operation is handled by the failure policy; nothing is shown.
LoadOutcome loadHighScores(game::Game& game);

// The list file as a game found it when it took the lock to save: open and
// locked when the list came from it, so that no other game changes it before
// this one has put its entry in and saved.
struct HeldList {
    LoadOutcome found = LoadOutcome::Unreadable;
    platform::OpenedFile file{};
    // The file's first bytes as read under the lock: what a failed write
    // puts back.
    HighScoreImage before{};
    std::size_t beforeBytes = 0;
    // Why the list found must not be written, though it is shown: another
    // game keeps the file locked, or something that is no ordinary file
    // (a directory, a FIFO, a link to nothing ...) has the name. Empty when
    // the save may go ahead.
    std::string refusal;
};

// Loads the list again, as loadHighScores does, but keeps the file open and
// locked. Nothing is held for Defaults and Unreadable; an unreadable list is
// reported to the player's terminal, since it will not be saved. A lock that
// another game keeps (EWOULDBLOCK) leaves the list read but not to be
// written; where there are no locks at all, the save goes ahead without.
HeldList holdHighScores(game::Game& game);

enum class SaveOutcome {
    Saved,
    NotSaved,     // reported to the player's terminal; the file keeps its old bytes
    FileAppeared, // there was no file, and another game made one meanwhile
};

// Writes the whole table to the held file and lets go of it: one 200-byte
// image at offset 0, flushed to the disk, bytes past the first 200 kept; a
// write that fails part-way puts the old bytes back. Without a file, a new
// one is made whole or not at all. An unreadable list is not written over,
// nor one with a refusal, which is reported instead.
SaveOutcome saveHighScores(game::Game& game, HeldList& held);

// Holds the file and saves the table as it is.
SaveOutcome saveHighScores(game::Game& game);

} // namespace highscores
