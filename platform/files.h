// The files of the machine the game runs on: the one file the game keeps
// (the top-ten list), named without a directory so it lives in the current
// directory. Every operation can fail, and tests make each one fail in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The outcome of a file operation: 0, or the system's error number (ENOENT,
// EACCES, ENOSPC, EIO, ...), so that a caller can tell "missing" from "failed".
using FileError = int;

// What a name stands for, as far as the game needs to tell: an ordinary
// file, nothing, or something else that a list can never be saved in.
enum class FileKind : std::uint8_t {
    Missing,
    Regular,
    Directory,
    Fifo,
    Socket,
    Device,
    Other,
};

// The result of the test for an ordinary file. kind and throughLink say,
// for a name that is no ordinary file, what stands there instead: a host
// that leaves them as they are reports a plain missing file.
struct FilePresence {
    bool ordinaryFile = false;
    FileError error = 0;
    FileKind kind = FileKind::Missing;
    // Reached through the player's own symbolic link: with kind Missing, a
    // link that leads nowhere.
    bool throughLink = false;
};

// An open file's handle, or why there is none, and whether the open
// granted writing (it falls back to read-only access).
struct OpenedFile {
    int handle = -1;
    FileError error = 0;
    bool writable = false;
    // False only for the write-only fall-back: the file cannot be read.
    bool readable = true;
};

// How long Files::lockFile waits for another game to let go of the lock
// before it gives up with EWOULDBLOCK (EAGAIN).
inline constexpr int LockWaitMilliseconds = 10000;

// Bytes moved by a read or a write, and why it stopped short, if it failed.
struct FileTransfer {
    std::size_t bytes = 0;
    FileError error = 0;
};

class Files {
public:
    virtual ~Files() = default;

    // A symbolic link of that name is followed only when it is the player's
    // own, and so is every further link it leads through: one that another
    // user planted (in a shared directory, say) is never read or written
    // through, and every operation on the name fails with EPERM.
    //
    // Whether name is an ordinary file (a regular file); a missing file or
    // anything else of that name, a directory say, is no error, and kind
    // says what is there.
    virtual FilePresence testFile(std::string_view name) = 0;
    // Opens an existing regular file for reading and writing, never
    // truncating it; when reading and writing together is refused, the open
    // falls back to write-only and then to read-only access. A missing file
    // is ENOENT: files are made only by createFile.
    virtual OpenedFile openFile(std::string_view name) = 0;
    // Makes a new file of that name holding exactly bytes, or no file at
    // all: a crash or a failure part-way leaves nothing behind. EEXIST, with
    // nothing changed, when a file of that name exists or appeared meanwhile.
    virtual FileError createFile(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
    // Takes the advisory lock that two games ending together share, waiting
    // at most LockWaitMilliseconds for the other one to let go; closeFile
    // releases it. EWOULDBLOCK (EAGAIN) says another game holds it still;
    // any other error, ENOLCK say, that there are no locks to be had here.
    virtual FileError lockFile(int handle) = 0;
    // One read or write at a byte offset; it may move fewer bytes than asked.
    // A read of 0 bytes without an error is the end of the file.
    virtual FileTransfer readFile(int handle, std::uint64_t offset,
                                  std::span<std::uint8_t> into) = 0;
    virtual FileTransfer writeFile(int handle, std::uint64_t offset,
                                   std::span<const std::uint8_t> bytes) = 0;
    // Cuts the file back to size bytes; used only to undo a failed save.
    virtual FileError truncateFile(int handle, std::uint64_t size) = 0;
    // Makes what was written durable on the disk.
    virtual FileError flushFile(int handle) = 0;
    virtual FileError closeFile(int handle) = 0;
};

} // namespace platform
