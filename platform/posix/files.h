// The file operations of the host over POSIX, as free functions so that they
// can be tested without a window. Each means what the Host method of the same
// name means; a name may be a path here, the game passes a bare name.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace platform::posix {

// A regular file after following links. Anything else of that name, or
// nothing at all, is no error; other failures of stat are.
FilePresence testFile(std::string_view name);
// Read-write, else write-only, else read-only; never truncates; creates a
// missing file empty (mode 0666 less the umask). Only a regular file is ever
// handed out: a directory fails with EISDIR, a FIFO, device or socket with
// ENXIO, and a FIFO can never make the open wait.
OpenedFile openFile(std::string_view name);
// One pread or pwrite at offset; may move fewer bytes than asked.
FileTransfer readFile(int handle, std::uint64_t offset, std::span<std::uint8_t> into);
FileTransfer writeFile(int handle, std::uint64_t offset, std::span<const std::uint8_t> bytes);
FileError truncateFile(int handle, std::uint64_t size);
FileError flushFile(int handle);
FileError closeFile(int handle);
FileError removeFile(std::string_view name);

} // namespace platform::posix
