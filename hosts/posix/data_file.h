// A file of the game's own data, opened at start-up: the coach's table.
// What stands in its place may be anything a player's directory can hold,
// so the open never waits (a FIFO with no writer) and never makes a terminal
// the game's own, and only a regular file is read: a FIFO, a terminal or
// another device is refused at once instead of being waited for or read for
// ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hosts::posix {

// A regular file kept open, read a part at a time where it lies: memory
// holds only what is read, for as long as the reader keeps it. (A mapping
// maps the page cache's whole folio around each byte read, 512 kB of the
// coach's table for one byte where the cache holds it in large folios, and
// a file cut short in place would kill the game with SIGBUS; a read says so
// instead.) The bytes stay as they were at the open
// as long as the file is replaced (renamed over), not written in place, as
// installs do.
class DataFile {
public:
    DataFile(int handle, std::size_t size) : handle_(handle), size_(size) {}
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // The file's size at the open.
    std::size_t size() const { return size_; }

    // Exactly into.size() bytes from offset: false when the file cannot be
    // read there or no longer holds them all.
    bool readAt(std::size_t offset, std::span<std::uint8_t> into) const;

private:
    int handle_;
    std::size_t size_;
};

struct OpenedDataFile {
    // Null when the file cannot be opened.
    std::shared_ptr<const DataFile> file;
    // Empty when the file was opened; otherwise one line saying why not.
    std::string problem;
};

// The regular file at path, opened for reading.
OpenedDataFile openDataFile(const std::string& path);

// Whether anything stands at path, a link followed to what it names: false
// for nothing there, a dangling link, or a path that cannot be looked at.
bool existsAt(const std::string& path);

} // namespace hosts::posix
