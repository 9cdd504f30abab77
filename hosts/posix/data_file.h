// A file of the game's own data, mapped at start-up: the coach's table.
// What stands in its place may be anything a player's directory can hold,
// so the open never waits (a FIFO with no writer) and never makes a terminal
// the game's own, and only a regular file is mapped: a FIFO, a terminal or
// another device is refused at once instead of being waited for or read for
// ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hosts::posix {

// A regular file's first bytes mapped read-only: memory that only the pages
// read take up. The bytes stay as they were at the mapping as long as the
// file is replaced (renamed over), not written in place, as installs do.
class MappedFile {
public:
    MappedFile(const std::uint8_t* start, std::size_t size) : start_(start), size_(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return {start_, size_}; }

    // The pages read so far, and those the kernel mapped around them, given
    // back: they count in the game's memory until then. The bytes stay
    // readable; a read maps its page again.
    void giveBackPages() const;

private:
    const std::uint8_t* start_;
    std::size_t size_;
};

struct MappedDataFile {
    // Null when the file cannot be mapped.
    std::shared_ptr<const MappedFile> file;
    // Empty when the file was mapped; otherwise one line saying why not.
    std::string problem;
};

// At most limit bytes from the start of the regular file at path, mapped
// (a longer file gives its first limit bytes: ask for one byte more than
// the file should hold to see that it is too long); an empty file maps to
// no bytes.
MappedDataFile mapDataFile(const std::string& path, std::size_t limit);

// Whether anything stands at path, a link followed to what it names: false
// for nothing there, a dangling link, or a path that cannot be looked at.
bool existsAt(const std::string& path);

} // namespace hosts::posix
