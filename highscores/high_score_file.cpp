#include "highscores/high_score_file.h"

#include "highscores/line_entry.h"
#include "screen/failure.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <span>
#include <string>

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
Transferred readFromStart(platform::Host& host, int handle, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const platform::FileTransfer transfer = host.readFile(handle, done, buffer.subspan(done));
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
Transferred writeFromStart(platform::Host& host, int handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const platform::FileTransfer transfer = host.writeFile(handle, done, bytes.subspan(done));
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
    if (game.host.closeFile(handle) != 0) {
        screen::reportFailure(game, step);
    }
}

// After a failed write of the new image: the bytes the file had before it,
// so far as they could be read, go back; a file the save created goes away.
void undoPartialSave(game::Game& game, const platform::OpenedFile& file, std::size_t written,
                     std::span<const std::uint8_t> previous) {
    platform::Host& host = game.host;
    if (file.created) {
        closeOrReport(game, file.handle, SaveStep);
        if (host.removeFile(HighScoreFileName) != 0) {
            screen::reportFailure(game, SaveStep);
        }
        return;
    }
    if (written > 0) {
        const std::size_t overwritten = std::min(written, previous.size());
        const bool restored =
            writeFromStart(host, file.handle, previous.first(overwritten)).error == 0 &&
            (written <= previous.size() || host.truncateFile(file.handle, previous.size()) == 0);
        if (!restored) {
            screen::reportFailure(game, SaveStep);
        }
    }
    closeOrReport(game, file.handle, SaveStep);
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
    platform::Host& host = game.host;
    game::HighScoreTable& table = game.state.highScoreTable;
    const platform::FilePresence presence = host.testFile(HighScoreFileName);
    if (presence.error != 0) {
        screen::reportFailure(game, LoadStep);
        return LoadOutcome::Unreadable;
    }
    if (!presence.ordinaryFile) {
        for (game::HighScoreEntry& entry : table.items) {
            storeInField(defaultHighScoreName, entry.name);
            entry.score = 0;
        }
        return LoadOutcome::Defaults;
    }

    const platform::OpenedFile file = host.openFile(HighScoreFileName);
    if (file.error != 0) {
        screen::reportFailure(game, LoadStep);
        return LoadOutcome::Unreadable;
    }
    // A shorter file reads as if zero bytes followed it; bytes past the
    // first 200 are not read at all.
    HighScoreImage image{};
    const Transferred read = readFromStart(host, file.handle, image);
    closeOrReport(game, file.handle, LoadStep);
    if (read.error != 0) {
        screen::reportFailure(game, LoadStep);
        return LoadOutcome::Unreadable;
    }
    table = tableOfImage(game.state.cipherAlphabet, image);
    return LoadOutcome::FromFile;
}

void saveHighScores(game::Game& game) {
    platform::Host& host = game.host;
    const HighScoreImage image = imageOfTable(game.state.cipherAlphabet, game.state.highScoreTable);

    const platform::OpenedFile file = host.openFile(HighScoreFileName);
    if (file.error != 0) {
        screen::reportFailure(game, SaveStep);
        return;
    }
    // What the first 200 bytes held, to put back should the write fail half
    // done. Without them a failed write could not be undone, so a file whose
    // old bytes cannot be read is left as it is (one the save created holds
    // nothing yet and is removed after a failed write).
    HighScoreImage previous{};
    const Transferred before = readFromStart(host, file.handle, previous);
    if (before.error != 0 && !file.created) {
        screen::reportFailure(game, SaveStep);
        closeOrReport(game, file.handle, SaveStep);
        return;
    }

    const Transferred written = writeFromStart(host, file.handle, image);
    if (written.error != 0) {
        screen::reportFailure(game, SaveStep);
        undoPartialSave(game, file, written.bytes, std::span(previous).first(before.bytes));
        return;
    }
    if (host.flushFile(file.handle) != 0) {
        screen::reportFailure(game, SaveStep);
    }
    closeOrReport(game, file.handle, SaveStep);
}

} // namespace highscores
