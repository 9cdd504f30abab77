/*
 * Imitates the file calls of a system on maps in memory. Each operation first asks nextFault,
 * which counts the call and may make it fail, and only then looks at names or handles. An open
 * handle holds a file's name and not its bytes, so handles on one file see each other's writes,
 * and the entry in files must stay there while a handle is open.
 */
#include "hosts/headless/memory_files.h"

#include <algorithm>
#include <cerrno>

namespace hosts::headless {

platform::FileError MemoryFileSystem::nextFault(FileOperation operation) {
    // Counted before the hook and the faults are consulted, so the first call is number 1.
    const int call = ++calls[operation];
    // The hook runs before the search below, so it can still add a fault for this very call or
    // change the files it will find.
    if (onCall) {
        onCall(operation, call);
    }
    // The first matching entry decides. A fault on Write with call 2 fails the second write alone;
    // with call 0 it fails them all.
    for (const Fault& fault : faults) {
        if (fault.operation == operation &&
            (fault.call == call || fault.call == Fault::EveryCall)) {
            return fault.error;
        }
    }
    return 0;
}

platform::FilePresence MemoryFileSystem::testFile(std::string_view name) {
    if (const platform::FileError error = nextFault(FileOperation::Test)) {
        return {false, error};
    }
    // Links are looked up first, so a name that is also in another collection is still refused as
    // a link.
    if (foreignLinks.contains(name)) {
        return {false, EPERM};
    }
    // Not present as an ordinary file, yet no error: only the kind tells a directory from a free
    // name.
    if (directories.contains(name)) {
        return {false, 0, platform::FileKind::Directory};
    }
    if (files.contains(name)) {
        return {true, 0, platform::FileKind::Regular};
    }
    return {false, 0};
}

platform::OpenedFile MemoryFileSystem::openFile(std::string_view name) {
    if (const platform::FileError error = nextFault(FileOperation::Open)) {
        return {-1, error};
    }
    if (foreignLinks.contains(name)) {
        return {-1, EPERM};
    }
    if (directories.contains(name)) {
        return {-1, EISDIR};
    }
    const auto file = files.find(name);
    if (file == files.end()) {
        return {-1, ENOENT};
    }
    // Read-write, else write-only, else read-only, as the real open falls back.
    const File& opened = file->second;
    if (!opened.readable && !opened.writable) {
        return {-1, EACCES};
    }
    // Numbers only go up and are not used again, so a closed handle stays invalid instead of
    // reaching a later file.
    const int handle = nextHandle++;
    // Access is fixed here: changing the file's flags afterwards does not affect this handle.
    openFiles[handle] = OpenFile{std::string(name), opened.readable, opened.writable};
    return {handle, 0, opened.writable, opened.readable};
}

platform::FileError MemoryFileSystem::createFile(std::string_view name,
                                                 std::span<const std::uint8_t> bytes) {
    if (const platform::FileError error = nextFault(FileOperation::Create)) {
        return error;
    }
    // Tested before the directory's permission, so a taken name gives EEXIST even where nothing
    // may be created.
    if (foreignLinks.contains(name) || directories.contains(name) || files.contains(name)) {
        return EEXIST;
    }
    if (!directoryWritable) {
        return EACCES;
    }
    files.emplace(std::string(name), File{{bytes.begin(), bytes.end()}});
    return 0;
}

platform::FileError MemoryFileSystem::lockFile(int handle) {
    if (const platform::FileError error = nextFault(FileOperation::Lock)) {
        return error;
    }
    OpenFile* open = openFileOf(handle);
    if (open == nullptr) {
        return EBADF;
    }
    // The mark belongs to this handle alone; writeFile reads it to choose its counter, and closing
    // drops it.
    open->locked = true;
    return 0;
}

MemoryFileSystem::OpenFile* MemoryFileSystem::openFileOf(int handle) {
    const auto open = openFiles.find(handle);
    return open == openFiles.end() ? nullptr : &open->second;
}

platform::FileTransfer MemoryFileSystem::readFile(int handle, std::uint64_t offset,
                                                  std::span<std::uint8_t> into) {
    if (const platform::FileError error = nextFault(FileOperation::Read)) {
        return {0, error};
    }
    const OpenFile* open = openFileOf(handle);
    if (open == nullptr || !open->readable) {
        return {0, EBADF};
    }
    const std::vector<std::uint8_t>& bytes = files.at(open->name).bytes;
    // At or past the end is no error but a read of 0 bytes. The test also keeps the subtraction
    // below from wrapping: with 10 bytes stored, offset 8 and room for 4, the count is 2.
    if (offset >= bytes.size()) {
        return {0, 0};
    }
    // At most into.size(), so it fits a size_t wherever that is narrower.
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), bytes.size() - offset));
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
    return {count, 0};
}

platform::FileTransfer MemoryFileSystem::writeFile(int handle, std::uint64_t offset,
                                                   std::span<const std::uint8_t> bytes) {
    if (const platform::FileError error = nextFault(FileOperation::Write)) {
        return {0, error};
    }
    const OpenFile* open = openFileOf(handle);
    if (open == nullptr || !open->writable) {
        return {0, EBADF};
    }
    // Counts writes that got past the fault and the handle check, including one refused below as
    // too large.
    ++(open->locked ? lockedWrites : unlockedWrites);
    std::vector<std::uint8_t>& stored = files.at(open->name).bytes;
    // With a limit of 4, a write of 10 bytes stores 4 and reports 4; the caller must go on from
    // there.
    const std::size_t count = std::min(bytes.size(), writeLimit.value_or(bytes.size()));
    const std::uint64_t end = offset + count;
    if (end > stored.max_size()) {
        return {0, EFBIG};
    }
    // Grows the file but never shrinks it, and fills a gap with zeros: 3 bytes at offset 8 of a
    // 5-byte file make it 11 long, with bytes 5 to 7 zero.
    if (stored.size() < end) {
        stored.resize(static_cast<std::size_t>(end));
    }
    std::copy_n(bytes.begin(), count, stored.begin() + static_cast<std::ptrdiff_t>(offset));
    return {count, 0};
}

platform::FileError MemoryFileSystem::truncateFile(int handle, std::uint64_t size) {
    if (const platform::FileError error = nextFault(FileOperation::Truncate)) {
        return error;
    }
    const OpenFile* open = openFileOf(handle);
    if (open == nullptr || !open->writable) {
        // A handle without write access gives EINVAL here, where writeFile gives EBADF.
        return open == nullptr ? EBADF : EINVAL;
    }
    std::vector<std::uint8_t>& stored = files.at(open->name).bytes;
    if (size > stored.max_size()) {
        return EFBIG;
    }
    // Works both ways: a smaller size cuts the end off, a larger one adds zeros.
    stored.resize(static_cast<std::size_t>(size));
    return 0;
}

platform::FileError MemoryFileSystem::flushFile(int handle) {
    if (const platform::FileError error = nextFault(FileOperation::Flush)) {
        return error;
    }
    // Writes reach the stored bytes at once, so only the handle is left to check.
    return openFileOf(handle) == nullptr ? EBADF : 0;
}

platform::FileError MemoryFileSystem::closeFile(int handle) {
    // A failing close still releases the handle, as it does on a real system.
    const platform::FileError error = nextFault(FileOperation::Close);
    // The handle goes whether or not a fault was injected, and an unknown handle outranks the
    // injected error.
    if (openFiles.erase(handle) == 0) {
        return EBADF;
    }
    return error;
}

} // namespace hosts::headless
