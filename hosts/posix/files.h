// The game's files over POSIX, for the window's game and the tests of real
// files alike. Each call means what the platform::Files call of the same name
// means; a name may be a path here, the game passes a bare name.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hosts::posix {

// How createFile makes its temporary file (see there).
enum class TemporaryFile { UnnamedWherePossible, Named };

// How long lockFile waits for another game to release the lock.
inline constexpr int LockWaitMilliseconds = platform::LockWaitMilliseconds;

// An exclusive flock on the open file, waited for at most waitMilliseconds;
// EWOULDBLOCK when another holder keeps it longer. Released when the handle
// is closed.
platform::FileError lockWithin(int handle, int waitMilliseconds);

// Every operation that takes a name walks it itself, one name at a time from
// the working directory (or the root), and refuses with EPERM to go through
// any symbolic link on the way that the effective user does not own: the
// player's own links are followed, at most 40 of them (ELOOP), each read
// only once its owner is checked, so the system never resolves a link that
// was not. createFile follows no link in the final name: any link of that
// name is EEXIST.
class Files : public platform::Files {
public:
    explicit Files(TemporaryFile temporaryFile = TemporaryFile::UnnamedWherePossible)
        : temporary(temporaryFile) {}

    // A regular file, so far as the link rule allows, and what stands there
    // otherwise (kind, and whether the player's own link led there). Anything
    // else of that name, or nothing at all, is no error; other failures of
    // the walk are.
    platform::FilePresence testFile(std::string_view name) override;
    // An existing file: read-write, else write-only (readable false), else
    // read-only; never truncates, never creates (ENOENT). Only a regular file
    // is ever handed out: a directory fails with EISDIR, a FIFO, device or
    // socket with ENXIO, and a FIFO can never make the open wait.
    platform::OpenedFile openFile(std::string_view name) override;
    // A new file holding exactly bytes (mode 0666 less the umask), or none:
    // the bytes go to an unnamed temporary file in the same directory, are
    // flushed, and the file is linked in under name only if nothing of that
    // name exists by then (EEXIST otherwise); the directory is flushed after.
    // A crash at any point leaves either no file or the whole one, and
    // nothing else.
    //
    // Where the system cannot make an unnamed file (or when built with
    // TemporaryFile::Named, for tests), a named temporary file
    // ".<name>.XXXXXXXX" (eight hex digits) takes its place, locked by its
    // maker while it lives. A crash can leave one behind; the next named
    // creation in that directory removes every such leftover of the player's
    // whose lock it can take, so never one a living game uses.
    platform::FileError createFile(std::string_view name,
                                   std::span<const std::uint8_t> bytes) override;
    // lockWithin, waiting lockWaitMilliseconds.
    platform::FileError lockFile(int handle) override;
    // One pread or pwrite at offset; may move fewer bytes than asked. A write
    // beyond a file-size limit fails with EFBIG once SIGXFSZ is ignored.
    platform::FileTransfer readFile(int handle, std::uint64_t offset,
                                    std::span<std::uint8_t> into) override;
    platform::FileTransfer writeFile(int handle, std::uint64_t offset,
                                     std::span<const std::uint8_t> bytes) override;
    platform::FileError truncateFile(int handle, std::uint64_t size) override;
    platform::FileError flushFile(int handle) override;
    platform::FileError closeFile(int handle) override;

    // How long lockFile waits; a test may shorten it.
    int lockWaitMilliseconds = LockWaitMilliseconds;

private:
    TemporaryFile temporary;
};

// What appendLine did.
struct Appended {
    // 0, or why the line was not added (the file is then as it was).
    platform::FileError error = 0;
    // The file holds something else than accepts would have: left as it is.
    bool refused = false;
};

// Adds line and a line feed at the end of the file of that name (made,
// mode 0666 less the umask, if there is none) in one write (one cut short
// is tried once more for the rest, which says why it stopped), under the lock
// that lockWithin takes, and flushes it to the disk. The names are walked
// under the link rule of Files; nothing but a regular file is written.
// accepts is shown the file's first bytes (up to 64) and refuses a file that
// is not the one meant. A file whose last line has no line feed gets one
// first, so the new line stands on a line of its own. A write that fails
// or stops short is undone, the file cut back to its old size.
Appended appendLine(std::string_view name, std::string_view line,
                    bool (*accepts)(std::string_view start));

// The same rules for lines chosen from the whole file: under the lock the
// file's bytes are shown to added, which gives what to write at the end
// (whole lines, each with its line feed; empty adds nothing) or none to
// refuse the file (refused, left as it is). All of it goes in with one
// write, or none of it stays.
Appended
appendAfterReading(std::string_view name,
                   const std::function<std::optional<std::string>(std::string_view)>& added);

// Makes every missing directory of path (mode 0700), as mkdir -p does.
platform::FileError makeDirectories(const std::string& path);

// Makes a write past the file-size limit (RLIMIT_FSIZE) fail with EFBIG
// instead of killing the process with SIGXFSZ, so that a save can undo it.
// Called once at start-up by every host that uses these files.
void ignoreFileSizeSignal();

// Whether path, followed through any links, is a socket that this process's
// real user owns: the user's session bus, say.
bool isOwnSocket(const std::string& path);

} // namespace hosts::posix
