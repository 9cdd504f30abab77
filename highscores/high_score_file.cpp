#include "highscores/high_score_file.h"

#include "highscores/line_entry.h"
#include "screen/failure.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace highscores {

namespace {

using game::HighScoreCount;
using game::HighScoreNameLength;

constexpr std::string_view LoadStep = "loadHighScores";
constexpr std::string_view SaveStep = "saveHighScores";

void putScore(double score, std::span<std::uint8_t, sizeof(double)> bytes) {
    // Little-endian whatever the host's own byte order.
    auto bits = std::bit_cast<std::uint64_t>(score);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(bits & 0xFFU);
        bits >>= 8U;
    }
}

double scoreAt(std::span<const std::uint8_t, sizeof(double)> bytes) {
    std::uint64_t bits = 0;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
        bits = bits << 8U | *byte;
    }
    return std::bit_cast<double>(bits);
}

// The bytes a run of reads or writes moved, and the error that stopped it.
struct Transferred {
    std::size_t bytes = 0;
    platform::FileError error = 0;
};
// Reads from offset 0 until the buffer is full or the file ends; the buffer
// past the end keeps what it held.
Transferred readFromStart(platform::Files& files, int handle, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const platform::FileTransfer transfer = files.readFile(handle, done, buffer.subspan(done));
        if (transfer.error != 0) {
            return {done, transfer.error};
        }
        if (transfer.bytes == 0) {
            break;
        }
        done += transfer.bytes;
    }
    return {done, 0};
}

// Writes all the bytes from offset 0, going on after short writes.
Transferred writeFromStart(platform::Files& files, int handle,
                           std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const platform::FileTransfer transfer = files.writeFile(handle, done, bytes.subspan(done));
        if (transfer.error != 0) {
            return {done, transfer.error};
        }
        if (transfer.bytes == 0) {
            // A write that moves nothing and names no error would repeat for ever.
            return {done, EIO};
        }
        done += transfer.bytes;
    }
    return {done, 0};
}

void closeOrReport(game::Game& game, int handle, std::string_view step) {
    if (game.host.files.closeFile(handle) != 0) {
        screen::reportFailure(game, step);
    }
}

std::string reason(platform::FileError error) {
    return std::strerror(error);
}

void reportNotSaved(game::Game& game, std::string_view why) {
    game.host.process.reportProblem("the top-ten list could not be saved in " +
                                    std::string(HighScoreFileName) + ": " + std::string(why));
}

void fillWithDefaults(game::HighScoreTable& table) {
    for (game::HighScoreEntry& entry : table.items) {
        storeInField(defaultHighScoreName, entry.name);
        entry.score = 0;
    }
}

// Whether a lock error says that another game holds the lock, rather than
// that the file system has no locks.
bool heldByAnother(platform::FileError error) {
    return error == EWOULDBLOCK || error == EAGAIN;
}

std::string keptLocked() {
    return "another game kept it locked for " +
           std::to_string(platform::LockWaitMilliseconds / 1000) + " seconds";
}

// What stands under the list's name instead of an ordinary file, as the
// reason the list is not saved; empty for nothing at all, where a new file
// may be made.
std::string whatIsThere(const platform::FilePresence& presence) {
    using platform::FileKind;
    const char* kind = nullptr;
    switch (presence.kind) {
    case FileKind::Missing:
        return presence.throughLink ? "it is a symbolic link to nothing" : "";
    case FileKind::Regular:
        return "";
    case FileKind::Directory:
        kind = "a directory";
        break;
    case FileKind::Fifo:
        kind = "a FIFO";
        break;
    case FileKind::Socket:
        kind = "a socket";
        break;
    case FileKind::Device:
        kind = "a device";
        break;
    case FileKind::Other:
        kind = "something other than a regular file";
        break;
    }
    if (presence.throughLink) {
        return std::string("it is a symbolic link to ") + kind;
    }
    if (presence.kind == FileKind::Directory) {
        return "it is a directory";
    }
    return std::string("it is not a regular file (") + kind + ")";
}

// The file read from the start, left open (and locked, when asked) for the
// caller when the list came from it.
HeldList readList(game::Game& game, bool lock) {
    platform::Files& files = game.host.files;
    HeldList held;
    const platform::FilePresence presence = files.testFile(HighScoreFileName);
    if (presence.error != 0) {
        screen::reportFailure(game, LoadStep);
        held.file.error = presence.error;
        return held;
    }
    if (!presence.ordinaryFile) {
        // Anything but an ordinary file counts as missing, but only for
        // nothing at all may a new file be made.
        fillWithDefaults(game.state.highScoreTable);
        held.found = LoadOutcome::Defaults;
        held.refusal = whatIsThere(presence);
        return held;
    }
    held.file = files.openFile(HighScoreFileName);
    if (held.file.error != 0) {
        screen::reportFailure(game, LoadStep);
        return held;
    }
    if (!held.file.readable) {
        // The write-only fall-back: nothing to read the list from, and
        // what is in the file must not be written over unseen.
        screen::reportFailure(game, LoadStep);
        closeOrReport(game, held.file.handle, LoadStep);
        held.file = {-1, EACCES, false};
        return held;
    }
    if (lock) {
        if (const platform::FileError error = files.lockFile(held.file.handle)) {
            screen::reportFailure(game, LoadStep);
            if (heldByAnother(error)) {
                // Saving now could lose the other game's entry: the list is
                // read and shown, and the file left as it is.
                held.refusal = keptLocked();
            } else {
                // A file system without locks would otherwise never keep a
                // list: the save goes ahead without the lock.
                game.host.process.reportProblem(
                    std::string(HighScoreFileName) + " could not be locked (" + reason(error) +
                    "); a game ending at the same time may lose its entry");
            }
        }
    }
    // A shorter file reads as if zero bytes followed it; bytes past the
    // first 200 are not read at all.
    const Transferred read = readFromStart(files, held.file.handle, held.before);
    if (read.error != 0) {
        screen::reportFailure(game, LoadStep);
        closeOrReport(game, held.file.handle, LoadStep);
        held.file = {-1, read.error, false};
        held.refusal.clear();
        return held;
    }
    held.beforeBytes = read.bytes;
    game.state.highScoreTable = tableOfImage(game.state.cipherAlphabet, held.before);
    held.found = LoadOutcome::FromFile;
    return held;
}

// After a failed write of the new image: the bytes the file had before it
// go back, and it is cut back to its old size if it was shorter.
void undoPartialSave(game::Game& game, const HeldList& held, std::size_t written,
                     platform::FileError writeError) {
    platform::Files& files = game.host.files;
    if (written == 0) {
        reportNotSaved(game, reason(writeError));
        return;
    }
    const std::span<const std::uint8_t> previous = std::span(held.before).first(held.beforeBytes);
    const std::size_t overwritten = std::min(written, previous.size());
    platform::FileError undoError =
        writeFromStart(files, held.file.handle, previous.first(overwritten)).error;
    if (undoError == 0 && written > previous.size()) {
        undoError = files.truncateFile(held.file.handle, previous.size());
    }
    if (undoError != 0) {
        screen::reportFailure(game, SaveStep);
        reportNotSaved(game, reason(writeError) + ", and its old bytes could not be put back (" +
                                 reason(undoError) + ")");
        return;
    }
    reportNotSaved(game, reason(writeError));
}

// The new image over the held file's first 200 bytes; closes the file.
SaveOutcome writeInPlace(game::Game& game, const HeldList& held, const HighScoreImage& image) {
    platform::Files& files = game.host.files;
    const int handle = held.file.handle;
    if (!held.file.writable) {
        screen::reportFailure(game, SaveStep);
        reportNotSaved(game, "the file is read-only");
        closeOrReport(game, handle, SaveStep);
        return SaveOutcome::NotSaved;
    }
    SaveOutcome outcome = SaveOutcome::Saved;
    const Transferred written = writeFromStart(files, handle, image);
    if (written.error != 0) {
        screen::reportFailure(game, SaveStep);
        undoPartialSave(game, held, written.bytes, written.error);
        outcome = SaveOutcome::NotSaved;
    } else if (const platform::FileError error = files.flushFile(handle)) {
        screen::reportFailure(game, SaveStep);
        reportNotSaved(game, "it may not have reached the disk (" + reason(error) + ")");
        outcome = SaveOutcome::NotSaved;
    }
    if (const platform::FileError error = files.closeFile(handle)) {
        screen::reportFailure(game, SaveStep);
        if (outcome == SaveOutcome::Saved) {
            reportNotSaved(game, "it may not have reached the disk (" + reason(error) + ")");
            outcome = SaveOutcome::NotSaved;
        }
    }
    return outcome;
}

} // namespace

HighScoreImage imageOfTable(const CipherAlphabet& alphabet, const game::HighScoreTable& table) {
    HighScoreImage image{};
    for (int position = 1; position <= HighScoreCount; ++position) {
        const game::HighScoreEntry& entry = table[position];
        const auto record = std::span(image).subspan(
            RecordSize * static_cast<std::size_t>(position - 1), RecordSize);
        // Every character of an enciphered name has a code from 1 to 255, so
        // a name always gives twelve bytes.
        const std::string name = encryptName(alphabet, nameText(entry.name), nameKey);
        std::copy_n(name.begin(), std::min(name.size(), HighScoreNameLength), record.begin());
        putScore(scrambleScore(entry.score, static_cast<std::int16_t>(position)),
                 record.subspan<HighScoreNameLength, sizeof(double)>());
    }
    return image;
}

game::HighScoreTable tableOfImage(const CipherAlphabet& alphabet, const HighScoreImage& image) {
    game::HighScoreTable table;
    for (int position = 1; position <= HighScoreCount; ++position) {
        const auto record = std::span(image).subspan(
            RecordSize * static_cast<std::size_t>(position - 1), RecordSize);
        const std::string enciphered(record.begin(), record.begin() + HighScoreNameLength);
        game::HighScoreEntry& entry = table[position];
        storeInField(decryptName(alphabet, enciphered, nameKey), entry.name);
        entry.score =
            unscrambleScore(scoreAt(record.subspan<HighScoreNameLength, sizeof(double)>()),
                            static_cast<std::int16_t>(position));
    }
    return table;
}

LoadOutcome loadHighScores(game::Game& game) {
    const HeldList held = readList(game, false);
    if (held.found == LoadOutcome::FromFile) {
        closeOrReport(game, held.file.handle, LoadStep);
    }
    return held.found;
}

HeldList holdHighScores(game::Game& game) {
    HeldList held = readList(game, true);
    if (held.found == LoadOutcome::Unreadable) {
        game.host.process.reportProblem("the top-ten list in " + std::string(HighScoreFileName) +
                                        " could not be read (" + reason(held.file.error) +
                                        "), so it was not saved");
    }
    return held;
}

SaveOutcome saveHighScores(game::Game& game, HeldList& held) {
    const HighScoreImage image = imageOfTable(game.state.cipherAlphabet, game.state.highScoreTable);
    const LoadOutcome found = std::exchange(held.found, LoadOutcome::Unreadable);
    if (!held.refusal.empty() && found != LoadOutcome::Unreadable) {
        reportNotSaved(game, held.refusal);
        if (found == LoadOutcome::FromFile) {
            closeOrReport(game, held.file.handle, SaveStep);
        }
        return SaveOutcome::NotSaved;
    }
    switch (found) {
    case LoadOutcome::FromFile:
        return writeInPlace(game, held, image);
    case LoadOutcome::Defaults: {
        const platform::FileError error = game.host.files.createFile(HighScoreFileName, image);
        if (error == EEXIST) {
            return SaveOutcome::FileAppeared;
        }
        // A host whose creation takes the lock (the browser's) gives up as
        // lockFile does when another game keeps it.
        if (heldByAnother(error)) {
            screen::reportFailure(game, SaveStep);
            reportNotSaved(game, keptLocked());
            return SaveOutcome::NotSaved;
        }
        if (error != 0) {
            screen::reportFailure(game, SaveStep);
            reportNotSaved(game, reason(error));
            return SaveOutcome::NotSaved;
        }
        return SaveOutcome::Saved;
    }
    case LoadOutcome::Unreadable:
        break;
    }
    // A list that could not be read is not written over: the file keeps the
    // list it holds, which may only have been out of reach for a moment.
    return SaveOutcome::NotSaved;
}

SaveOutcome saveHighScores(game::Game& game) {
    const game::HighScoreTable table = game.state.highScoreTable;
    HeldList held = holdHighScores(game);
    game.state.highScoreTable = table;
    return saveHighScores(game, held);
}

} // namespace highscores
