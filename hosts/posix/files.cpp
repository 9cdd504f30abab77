#include "hosts/posix/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace hosts::posix {

namespace {

// The system takes names as C strings: a name with a zero byte inside would
// silently stand for a shorter one, so it names nothing.
std::optional<std::string> systemName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(name);
}

// How long lockFile sleeps between its tries.
constexpr int LockPollMilliseconds = 5;

constexpr auto MaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Larger counts are the system's to cut or refuse; this keeps them defined.
std::size_t transferCount(std::size_t wanted) {
    return std::min(wanted, static_cast<std::size_t>(SSIZE_MAX));
}

platform::FileError notRegularFileError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : ENXIO;
}

int openAt(int directory, const char* name, int flags, mode_t mode = 0) {
    int handle = -1;
    do {
        handle = ::openat(directory, name, flags, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// O_NONBLOCK makes the open of a FIFO return at once instead of waiting for
// the other end, O_NOCTTY keeps a terminal of that name from becoming ours.
int openWith(const char* name, int flags) {
    return openAt(AT_FDCWD, name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// The refusals after which less access may still be granted.
bool accessRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ||
           error == EISDIR;
}

// An existing file with the widest access it grants; errno tells why not.
int openExisting(const char* name, int flags) {
    for (const int access : {O_RDWR, O_WRONLY}) {
        const int handle = openWith(name, access | flags);
        if (handle >= 0 || !accessRefused(errno)) {
            return handle;
        }
    }
    return openWith(name, O_RDONLY | flags);
}

// Hands out only a regular file, and from now on in blocking mode.
platform::OpenedFile keepIfRegular(int handle) {
    struct stat status {};
    platform::FileError error = 0;
    int flags = 0;
    if (fstat(handle, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        error = notRegularFileError(status.st_mode);
    } else {
        flags = fcntl(handle, F_GETFL);
        if (flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::close(handle);
        return {-1, error, false};
    }
    return {handle, 0, (flags & O_ACCMODE) != O_RDONLY};
}

// The directory part of a name with its final slash; empty for a bare name.
std::string_view directoryPart(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

// What an operation on a name may reach by the link rule, and what is there.
struct Reach {
    // The name itself, to be opened without following a final link, or the
    // target of the player's own link, to be opened as it stands.
    std::string path;
    int openFlags = O_NOFOLLOW;
    struct stat status {};
    platform::FileError error = 0;
};

// From an O_PATH handle on the name itself, its final link not followed.
Reach reachFrom(int handle, const std::string& name) {
    Reach reach;
    if (fstat(handle, &reach.status) != 0) {
        reach.error = errno;
        return reach;
    }
    if (!S_ISLNK(reach.status.st_mode)) {
        reach.path = name;
        return reach;
    }
    // A link someone else planted (in a shared directory, say) could point
    // at any file of the player's.
    if (reach.status.st_uid != geteuid()) {
        reach.error = EPERM;
        return reach;
    }
    // The target comes from the very link whose owner was checked, so a
    // link swapped in under the name meanwhile is never the one followed.
    // What is not checked is the target's own way: its directories and
    // any further link in a chain are followed whoever owns them.
    std::array<char, PATH_MAX> target{};
    const ssize_t length = readlinkat(handle, "", target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) {
        reach.error = length < 0 ? errno : ENAMETOOLONG;
        return reach;
    }
    const std::string_view text(target.data(), static_cast<std::size_t>(length));
    // A relative target starts from the link's directory.
    reach.path =
        text.starts_with('/') ? std::string(text) : std::string(directoryPart(name)).append(text);
    reach.openFlags = 0;
    if (stat(reach.path.c_str(), &reach.status) != 0) {
        reach.error = errno;
    }
    return reach;
}

Reach reachOf(const std::string& name) {
    const int handle = openAt(AT_FDCWD, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0) {
        Reach none;
        none.error = errno;
        return none;
    }
    Reach reach = reachFrom(handle, name);
    ::close(handle);
    return reach;
}

// Writes all the bytes from offset 0, going on after short writes, and
// flushes them to the disk.
platform::FileError fillAndFlush(int handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const platform::FileTransfer moved = writeFile(handle, done, bytes.subspan(done));
        if (moved.error != 0) {
            return moved.error;
        }
        if (moved.bytes == 0) {
            return EIO;
        }
        done += moved.bytes;
    }
    return flushFile(handle);
}

// The new file made as an unnamed file of the directory and linked in under
// leaf once whole: a crash before the link leaves nothing at all. No result
// where the system cannot do that (a file system without O_TMPFILE, an old
// kernel, no /proc to name the file by), and the caller goes the named way.
std::optional<platform::FileError> createUnnamed(int directory, const std::string& leaf,
                                       std::span<const std::uint8_t> bytes) {
    const int handle = openAt(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (handle < 0) {
        const int error = errno;
        // An old kernel reads O_TMPFILE as O_DIRECTORY and refuses to open a
        // directory for writing.
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
            return std::nullopt;
        }
        return error;
    }
    const std::string byNumber = "/proc/self/fd/" + std::to_string(handle);
    struct stat entry {};
    if (lstat(byNumber.c_str(), &entry) != 0) {
        ::close(handle);
        return std::nullopt;
    }
    platform::FileError error = fillAndFlush(handle, bytes);
    // linkat never replaces anything: a file, directory or link of that name,
    // dangling or not, gives EEXIST.
    if (error == 0 &&
        linkat(AT_FDCWD, byNumber.c_str(), directory, leaf.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
    }
    ::close(handle);
    return error;
}

// Where no unnamed file can be made: a named temporary file beside the new
// one, linked in once whole and then removed. Only a crash between its
// creation and its removal can leave it behind.
platform::FileError createNamed(int directory, const std::string& leaf, std::span<const std::uint8_t> bytes) {
    std::string temporary;
    int handle = -1;
    // O_EXCL settles a clash; the process and the moment only make one rare.
    std::uint64_t seed =
        (static_cast<std::uint64_t>(getpid()) << 32U) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100 && handle < 0; ++attempt) {
        seed = seed * 6364136223846793005U + 1442695040888963407U;
        std::array<char, 9> suffix{};
        std::snprintf(suffix.data(), suffix.size(), "%08x", static_cast<unsigned>(seed >> 32U));
        temporary = "." + leaf + "." + suffix.data();
        handle = openAt(directory, temporary.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (handle < 0 && errno != EEXIST) {
            return errno;
        }
    }
    if (handle < 0) {
        // Not EEXIST: that would say the file itself appeared.
        return EAGAIN;
    }
    platform::FileError error = fillAndFlush(handle, bytes);
    if (error == 0 && linkat(directory, temporary.c_str(), directory, leaf.c_str(), 0) != 0) {
        error = errno;
    }
    unlinkat(directory, temporary.c_str(), 0);
    ::close(handle);
    return error;
}

} // namespace

platform::FilePresence testFile(std::string_view name) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return {false, EINVAL};
    }
    const Reach reach = reachOf(*path);
    if (reach.error != 0) {
        // A missing file, or a name whose directory part is a file, is simply absent.
        if (reach.error == ENOENT || reach.error == ENOTDIR) {
            return {false, 0};
        }
        return {false, reach.error};
    }
    return {S_ISREG(reach.status.st_mode), 0};
}

platform::OpenedFile openFile(std::string_view name) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return {-1, EINVAL, false};
    }
    const Reach reach = reachOf(*path);
    if (reach.error != 0) {
        return {-1, reach.error, false};
    }
    // Something that is plainly not a regular file is not even opened, so a
    // device never sees an open of ours; the check after the open covers
    // whatever takes the name in between. A link that takes it is refused
    // by O_NOFOLLOW (ELOOP).
    if (!S_ISREG(reach.status.st_mode)) {
        return {-1, notRegularFileError(reach.status.st_mode), false};
    }
    const int handle = openExisting(reach.path.c_str(), reach.openFlags);
    if (handle < 0) {
        return {-1, errno, false};
    }
    return keepIfRegular(handle);
}

platform::FileTransfer readFile(int handle, std::uint64_t offset, std::span<std::uint8_t> into) {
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

platform::FileTransfer writeFile(int handle, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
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

platform::FileError truncateFile(int handle, std::uint64_t size) {
    if (size > MaxOffset) {
        return EINVAL;
    }
    int result = -1;
    do {
        result = ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

platform::FileError flushFile(int handle) {
    int result = -1;
    do {
        result = fsync(handle);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

platform::FileError closeFile(int handle) {
    // Not retried on EINTR: the descriptor is released either way, and a
    // second close could hit a descriptor opened since.
    return ::close(handle) == 0 ? 0 : errno;
}

platform::FileError createFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return EINVAL;
    }
    // Whatever has that name, a link of anyone's included, makes the link
    // into place fail with EEXIST, so this needs no check of its own.
    const std::string_view prefix = directoryPart(*path);
    const std::string leaf = path->substr(prefix.size());
    const std::string directoryName = prefix.empty() ? std::string(".") : std::string(prefix);
    // Everything happens in this one directory, whatever its name comes to
    // mean meanwhile, and it is opened for reading so that it can be flushed.
    const int directory =
        openAt(AT_FDCWD, directoryName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return errno;
    }
    platform::FileError error = 0;
    if (const std::optional<platform::FileError> unnamed = createUnnamed(directory, leaf.c_str(), bytes)) {
        error = *unnamed;
    } else {
        error = createNamed(directory, leaf, bytes);
    }
    // The new name reaches the disk only with its directory. Should that
    // flush fail, the whole file stays: another game may have found it
    // already, and removing it could lose that game's list.
    if (error == 0) {
        error = flushFile(directory);
    }
    ::close(directory);
    return error;
}

platform::FileError lockFile(int handle, int waitMilliseconds) {
    // Polled rather than waited for in flock itself, which only a signal
    // could cut short.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (flock(handle, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            return error;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return EWOULDBLOCK;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(LockPollMilliseconds));
    }
    return 0;
}

void ignoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace hosts::posix
