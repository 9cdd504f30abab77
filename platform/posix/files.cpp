#include "platform/posix/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// The system takes names as C strings: a name with a zero byte inside would
// silently stand for a shorter one, so it names nothing.
std::optional<std::string> systemName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name);
}

constexpr auto MaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Larger counts are the system's to cut or refuse; this keeps them defined.
std::size_t transferCount(std::size_t wanted) {
    return std::min(wanted, static_cast<std::size_t>(SSIZE_MAX));
}

FileError notRegularFileError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : ENXIO;
}

// O_NONBLOCK makes the open of a FIFO return at once instead of waiting for
// the other end, O_NOCTTY keeps a terminal of that name from becoming ours.
int openWith(const char* name, int access, bool create) {
    const int flags = access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT | O_EXCL : 0);
    int handle = -1;
    do {
        handle = ::open(name, flags, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// The refusals after which less access may still be granted.
bool accessRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ||
           error == EISDIR;
}

// An existing file with the widest access it grants; errno tells why not.
int openExisting(const char* name) {
    for (const int access : {O_RDWR, O_WRONLY}) {
        const int handle = openWith(name, access, false);
        if (handle >= 0 || !accessRefused(errno)) {
            return handle;
        }
    }
    return openWith(name, O_RDONLY, false);
}

// Hands out only a regular file, and from now on in blocking mode.
OpenedFile keepIfRegular(int handle) {
    struct stat status {};
    FileError error = 0;
    if (fstat(handle, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = notRegularFileError(status.st_mode);
    } else {
        const int flags = fcntl(handle, F_GETFL);
        if (flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::close(handle);
        return {-1, error};
    }
    return {handle, 0, true};
}

} // namespace

FilePresence testFile(std::string_view name) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return {false, EINVAL};
    }
    struct stat status {};
    if (stat(path->c_str(), &status) != 0) {
        const int error = errno;
        // A missing file, or a name whose directory part is a file, is simply absent.
        if (error == ENOENT || error == ENOTDIR) {
            return {false, 0};
        }
        return {false, error};
    }
    return {S_ISREG(status.st_mode), 0};
}

OpenedFile openFile(std::string_view name) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return {-1, EINVAL};
    }
    // Two rounds: a file that another process creates between our open and
    // our exclusive create is opened in the second.
    for (int round = 0; round < 2; ++round) {
        // Something that is plainly not a regular file is not even opened, so
        // a device never sees an open of ours; the check after the open covers
        // whatever takes the name in between.
        struct stat status {};
        if (stat(path->c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            return {-1, notRegularFileError(status.st_mode)};
        }
        int handle = openExisting(path->c_str());
        if (handle >= 0) {
            return keepIfRegular(handle);
        }
        if (errno != ENOENT) {
            return {-1, errno};
        }
        // O_EXCL also refuses to create a file through a dangling link.
        handle = openWith(path->c_str(), O_RDWR, true);
        if (handle >= 0) {
            return keepIfRegular(handle);
        }
        if (errno != EEXIST) {
            return {-1, errno};
        }
    }
    return {-1, EEXIST};
}

FileTransfer readFile(int handle, std::uint64_t offset, std::span<std::uint8_t> into) {
    if (offset > MaxOffset) {
        return {0, EINVAL};
    }
    ssize_t moved = -1;
    do {
        moved = pread(handle, into.data(), transferCount(into.size()), static_cast<off_t>(offset));
    } while (moved < 0 && errno == EINTR);
    if (moved < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(moved), 0};
}

FileTransfer writeFile(int handle, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (offset > MaxOffset) {
        return {0, EINVAL};
    }
    ssize_t moved = -1;
    do {
        moved =
            pwrite(handle, bytes.data(), transferCount(bytes.size()), static_cast<off_t>(offset));
    } while (moved < 0 && errno == EINTR);
    if (moved < 0) {
        return {0, errno};
    }
    return {static_cast<std::size_t>(moved), 0};
}

FileError truncateFile(int handle, std::uint64_t size) {
    if (size > MaxOffset) {
        return EINVAL;
    }
    int result = -1;
    do {
        result = ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

FileError flushFile(int handle) {
    int result = -1;
    do {
        result = fsync(handle);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

FileError closeFile(int handle) {
    // Not retried on EINTR: the descriptor is released either way, and a
    // second close could hit a descriptor opened since.
    return ::close(handle) == 0 ? 0 : errno;
}

FileError createFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    (void)name;
    (void)bytes;
    return ENOSYS;
}

FileError lockFile(int handle) {
    (void)handle;
    return 0;
}

void ignoreFileSizeSignal() {}

} // namespace platform::posix
