/*
 * Appends finished games to a record file, reads it back whole, copies its games to a new file and
 * adds games from another one. Reading goes through readWhole, which takes no lock; adding goes
 * through appendLine or appendAfterReading, which hold the file's lock while they write. An empty
 * path means that the environment gave no place for the record. Failures come back as one line of
 * text, and an empty text means there was none.
 */
#include "hosts/posix/record_store.h"

#include "hosts/posix/files.h"
#include "hosts/posix/setting_file.h"
#include "record/exchange.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <span>
#include <sys/stat.h>

namespace hosts::posix {

namespace {

constexpr std::string_view FileName = "jatsi/games.jsonl";

// appendLine takes a plain function pointer and shows it at most the first 64 bytes, so this
// judges a beginning that may stop in the middle of a line.
bool isRecordStart(std::string_view start) {
    return record::isRecordFile(start);
}

// A bare name and a file right under the root, such as "/games.jsonl", both give an empty string,
// for which keepRecord makes no directory.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string recordPath(const char* dataHome, const char* home) {
    return userFilePath(dataHome, home, ".local/share", FileName);
}

std::string recordPath() {
    return recordPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string keepRecord(const std::string& path, const record::GameRecord& game) {
    if (path.empty()) {
        return "the game could not be recorded: neither XDG_DATA_HOME nor HOME names a directory";
    }
    const std::string directory = directoryOf(path);
    if (!directory.empty()) {
        if (const platform::FileError error = makeDirectories(directory)) {
            return "the game could not be recorded in " + path + ": " + std::strerror(error);
        }
    }
    const Appended appended = appendLine(path, record::recordLine(game), isRecordStart);
    // A refusal has its own flag beside error, so it is tested apart; otherwise a file left
    // untouched could be reported as kept.
    if (appended.refused) {
        return "the game was not recorded: " + path +
               " is not a record of Jatsi's games and is left as it is";
    }
    if (appended.error != 0) {
        return "the game could not be recorded in " + path + ": " + std::strerror(appended.error);
    }
    return {};
}

namespace {

// The whole of the regular file at path under the link rule, or why not:
// the error, with missing true for a file that is not there.
struct WholeFile {
    std::string bytes;
    std::string problem;
    // Set only together with problem, so a caller that accepts an absent file has to test this as
    // well.
    bool missing = false;
};
// Whenever problem is set, bytes is empty. Once the open has succeeded, every way out closes the
// handle.
WholeFile readWhole(const std::string& path) {
    WholeFile whole;
    Files files;
    const platform::OpenedFile opened = files.openFile(path);
    if (opened.handle < 0) {
        whole.missing = opened.error == ENOENT;
        whole.problem = "cannot read " + path + ": " + std::strerror(opened.error);
        return whole;
    }
    // openFile also hands out a file that it could open only for writing. The handle is a real one
    // and still has to be closed.
    if (!opened.readable) {
        whole.problem = "cannot read " + path + ": " + std::strerror(EACCES);
        files.closeFile(opened.handle);
        return whole;
    }
    // A record of years is megabytes: room for all of it at once, not in
    // doublings that copy it again and again.
    struct stat status {};
    // The size is only a hint for the reservation: if fstat fails or the file changes its length,
    // the loop still reads on to the end.
    if (fstat(opened.handle, &status) == 0 && status.st_size > 0) {
        whole.bytes.reserve(static_cast<std::size_t>(status.st_size));
    }
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        // The offset is the number of bytes gathered so far, so a short read simply goes on from
        // there. A file of 150000 bytes read in full chunks is asked for at 0, 65536 and 131072,
        // and the read at 150000 moves nothing and ends the loop.
        const platform::FileTransfer moved =
            files.readFile(opened.handle, whole.bytes.size(), chunk);
        if (moved.error != 0) {
            whole.problem = "cannot read " + path + ": " + std::strerror(moved.error);
            // A part of the file must not pass for the whole.
            whole.bytes.clear();
            break;
        }
        if (moved.bytes == 0) {
            break;
        }
        whole.bytes.append(reinterpret_cast<const char*>(chunk.data()), moved.bytes);
    }
    files.closeFile(opened.handle);
    return whole;
}

} // namespace

ReadRecords readRecords(const std::string& path) {
    ReadRecords read;
    if (path.empty()) {
        read.problem = "neither XDG_DATA_HOME nor HOME names a directory";
        return read;
    }
    const WholeFile whole = readWhole(path);
    if (!whole.problem.empty()) {
        // A missing file is a record of no games yet.
        if (!whole.missing) {
            read.problem = whole.problem;
        }
        return read;
    }
    read.file = record::readRecordFile(whole.bytes);
    if (read.file.foreign) {
        read.problem = path + " is not a record of Jatsi's games";
    }
    return read;
}

Exported exportRecords(const std::string& recordFile, const std::string& target) {
    Exported exported;
    ReadRecords read = readRecords(recordFile);
    // A missing record is no problem here, so it is exported as a record of no games.
    if (!read.problem.empty()) {
        exported.problem = read.problem;
        return exported;
    }
    // Counted before the write, so left is set even when createFile fails, while games then stays
    // 0.
    exported.left = read.file.newer + read.file.damaged;
    const std::string bytes = record::recordBytes(read.file.games);
    const platform::FileError error = Files().createFile(
        target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (error == EEXIST) {
        exported.problem = target + " is there already; the export writes only a new file";
    } else if (error != 0) {
        exported.problem = "cannot write " + target + ": " + std::strerror(error);
    } else {
        exported.games = static_cast<int>(read.file.games.size());
    }
    return exported;
}

// Looks at the record twice. The first look, without the lock, can refuse the file or find nothing
// to add before a directory is made; the second, under the lock, decides what is written.
Imported importRecords(const std::string& recordFile, const std::string& source) {
    Imported imported;
    if (recordFile.empty()) {
        imported.problem = "neither XDG_DATA_HOME nor HOME names a directory";
        return imported;
    }
    const WholeFile whole = readWhole(source);
    if (!whole.problem.empty()) {
        imported.problem = whole.problem;
        return imported;
    }
    const record::ImportedFile file = record::importedGames(whole.bytes);
    if (!file.problem.empty()) {
        imported.problem = source + " is not imported: " + file.problem;
        return imported;
    }
    // Nothing new is nothing to write: the record is not even made.
    const WholeFile held = readWhole(recordFile);
    if (!held.problem.empty() && !held.missing) {
        imported.problem = held.problem;
        return imported;
    }
    // A missing record arrives here as no bytes, so isRecordFile has to accept an empty text for a
    // first import to go through.
    if (!record::isRecordFile(held.bytes)) {
        imported.problem = recordFile + " is not a record of Jatsi's games and is left as it is";
        return imported;
    }
    record::NewGames found = record::newGames(held.bytes, file.games);
    if (found.added == 0) {
        imported.already = found.already;
        return imported;
    }
    if (const platform::FileError error = makeDirectories(directoryOf(recordFile))) {
        imported.problem = "cannot import into " + recordFile + ": " + std::strerror(error);
        return imported;
    }
    // Under the lock the record is read again: a game ended meanwhile, or
    // another import, counts too.
    const Appended appended =
        appendAfterReading(recordFile, [&](std::string_view bytes) -> std::optional<std::string> {
            // No value refuses the file, whereas an empty string would only add nothing.
            if (!record::isRecordFile(bytes)) {
                return std::nullopt;
            }
            // found is replaced, so the counts reported match the lines written. If the first look
            // found 3 new games and 2 held, and another process has added one of the 3 since, this
            // gives 2 and 3.
            found = record::newGames(bytes, file.games);
            return found.lines;
        });
    if (appended.refused) {
        imported.problem = recordFile + " is not a record of Jatsi's games and is left as it is";
    } else if (appended.error != 0) {
        imported.problem =
            "cannot import into " + recordFile + ": " + std::strerror(appended.error);
    } else {
        // The counts are passed on only after a successful append; after a failure both stay 0.
        imported.added = found.added;
        imported.already = found.already;
    }
    return imported;
}

std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    std::array<char, 40> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S%z", &local);
    // ISO 8601 writes the offset with a colon: +0300 as +03:00.
    const std::string_view made(text.data(), length);
    // strftime returns 0 when the text does not fit. Fewer than five characters cannot hold an
    // offset such as +0300, and with fewer than two the subtraction below would wrap round.
    if (made.size() < 5) {
        return std::string(made);
    }
    // "2025-06-14T18:03:22+0300" is split before its last two characters, into
    // "2025-06-14T18:03:22+03" and "00", with the colon put between them.
    std::string written(made.substr(0, made.size() - 2));
    written += ':';
    written += made.substr(made.size() - 2);
    return written;
}

} // namespace hosts::posix
