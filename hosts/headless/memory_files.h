// The headless host's file system: the one file the game keeps, in memory,
// with the failures a real one gives, injected operation by operation.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::headless {

enum class FileOperation { Test, Open, Create, Lock, Read, Write, Truncate, Flush, Close };

// A file system in memory for the one file the game keeps, with the failures
// a real one gives, injected operation by operation.
struct MemoryFileSystem : platform::Files {
    struct File {
        std::vector<std::uint8_t> bytes;
        bool readable = true;
        bool writable = true;
    };
    // Makes the n-th call (from 1) of an operation fail with this error, or
    // every call of it (EveryCall), as a file system that refuses it does.
    struct Fault {
        static constexpr int EveryCall = 0;
        FileOperation operation = FileOperation::Open;
        platform::FileError error = 0;
        int call = 1;
    };

    std::map<std::string, File, std::less<>> files;
    // Names that are directories: never ordinary files, never opened.
    std::set<std::string, std::less<>> directories;
    // Names that are symbolic links another user planted: never followed.
    std::set<std::string, std::less<>> foreignLinks;
    // Whether new files may be created in the directory.
    bool directoryWritable = true;
    std::vector<Fault> faults;
    // When set, each write moves at most this many bytes.
    std::optional<std::size_t> writeLimit;
    std::map<FileOperation, int> calls;
    // Runs at each call (counted from 1) before it does anything: a test's
    // stand-in for another game that changes the directory meanwhile.
    std::function<void(FileOperation operation, int call)> onCall;

    // Whether a handle holds the lock; writes are counted by whether they did.
    int lockedWrites = 0;
    int unlockedWrites = 0;

    // The error injected for this call of the operation, counting the call.
    platform::FileError nextFault(FileOperation operation);

    // Each operation counted and failing as the faults say, on the files above.
    platform::FilePresence testFile(std::string_view name) override;
    platform::OpenedFile openFile(std::string_view name) override;
    platform::FileError createFile(std::string_view name,
                                   std::span<const std::uint8_t> bytes) override;
    platform::FileError lockFile(int handle) override;
    platform::FileTransfer readFile(int handle, std::uint64_t offset,
                                    std::span<std::uint8_t> into) override;
    platform::FileTransfer writeFile(int handle, std::uint64_t offset,
                                     std::span<const std::uint8_t> bytes) override;
    platform::FileError truncateFile(int handle, std::uint64_t size) override;
    platform::FileError flushFile(int handle) override;
    platform::FileError closeFile(int handle) override;

    // Handles opened and not yet closed.
    int openFileCount() const { return static_cast<int>(openFiles.size()); }

private:
    struct OpenFile {
        std::string name;
        bool readable = false;
        bool writable = false;
        bool locked = false;
    };

    // The open file of a handle, or nullptr for a handle that is not open.
    OpenFile* openFileOf(int handle);

    std::map<int, OpenFile> openFiles;
    int nextHandle = 3;
};

} // namespace hosts::headless
