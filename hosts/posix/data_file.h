// A file of the game's own data, read whole at start-up: the coach's table.
// What stands in its place may be anything a player's directory can hold, so
// the open never waits (a FIFO with no writer) and never makes a terminal the
// game's own, and only a regular file is read: a FIFO, a terminal or another
// device is refused at once instead of being waited for or read for ever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hosts::posix {

struct DataFile {
    std::vector<std::uint8_t> bytes;
    // Empty when the file was read; otherwise one line saying why not.
    std::string problem;
};

// At most limit bytes from the start of the regular file at path (a longer
// file gives its first limit bytes: ask for one byte more than the file
// should hold to see that it is too long).
DataFile readDataFile(const std::string& path, std::size_t limit);

} // namespace hosts::posix
