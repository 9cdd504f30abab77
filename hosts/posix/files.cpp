#include "hosts/posix/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

// How long lockWithin sleeps between its tries.
constexpr int LockPollMilliseconds = 5;
// A clean-up holds a temporary file's lock only to check and remove it.
constexpr int TemporaryLockMilliseconds = 1000;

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
int openWith(int directory, const char* name, int flags) {
    return openAt(directory, name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// The refusals after which less access may still be granted.
bool accessRefused(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ||
           error == EISDIR;
}

// An existing file with the widest access it grants; errno tells why not.
int openExisting(int directory, const char* name, int flags) {
    for (const int access : {O_RDWR, O_WRONLY}) {
        const int handle = openWith(directory, name, access | flags);
        if (handle >= 0 || !accessRefused(errno)) {
            return handle;
        }
    }
    return openWith(directory, name, O_RDONLY | flags);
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
        return {-1, error, false, false};
    }
    return {handle, 0, (flags & O_ACCMODE) != O_RDONLY, (flags & O_ACCMODE) != O_WRONLY};
}

// The directory part of a name with its final slash; empty for a bare name.
std::string_view directoryPart(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
}

// A descriptor that closes itself.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int handle) : handle_(handle) {}
    Descriptor(Descriptor&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.handle_, -1));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return handle_; }
    bool valid() const { return handle_ >= 0; }
    void reset(int handle = -1) {
        if (handle_ >= 0) {
            ::close(handle_);
        }
        handle_ = handle;
    }

private:
    int handle_ = -1;
};

// As many links as the kernel itself follows in one name.
constexpr int MaxLinkHops = 40;

// Where the walk of a name ends: the directory holding the final name, that
// final name (never a link: "." when the walk ends at a directory itself),
// and what it is.
struct Reach {
    Descriptor directory;
    std::string leaf;
    struct stat status {};
    platform::FileError error = 0;
    // A link of the player's was followed on the way.
    bool throughLink = false;
};

// The names of a path onto a stack of what is still to walk, the first on
// top; empty names (doubled or trailing slashes) walk nowhere.
void pushParts(std::vector<std::string>& pending, std::string_view path) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        if (slash > begin) {
            parts.emplace_back(path.substr(begin, slash - begin));
        }
        begin = slash + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

Descriptor pathHandle(int directory, const char* name, int flags = 0) {
    return Descriptor(openAt(directory, name, O_PATH | O_CLOEXEC | flags));
}

// Walks the name one name at a time under the link rule. Each name is
// opened with O_NOFOLLOW from the directory walked so far, so the system
// never follows a link by itself: a link is read through the very handle
// whose owner was checked, and its target walked the same way.
Reach reachOf(const std::string& name) {
    Reach reach;
    if (name.empty()) {
        reach.error = ENOENT;
        return reach;
    }
    Descriptor directory = pathHandle(AT_FDCWD, name.starts_with('/') ? "/" : ".", O_DIRECTORY);
    std::vector<std::string> pending;
    pushParts(pending, name);
    int hops = 0;
    const auto endAtDirectory = [&]() {
        // One character, not "=" of a literal: GCC 12 at -O3 takes that for
        // an overlapping copy (-Wrestrict).
        reach.leaf.assign(1, '.');
        if (fstat(directory.get(), &reach.status) != 0) {
            reach.error = errno;
        }
        reach.directory = std::move(directory);
    };
    while (directory.valid()) {
        if (pending.empty()) {
            endAtDirectory();
            return reach;
        }
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == "." || part == "..") {
            // Never a link; ".." leads to the directory's own parent, as the
            // system's walk of a link's target takes it too.
            if (part == "..") {
                directory = pathHandle(directory.get(), "..", O_DIRECTORY);
            }
            continue;
        }
        Descriptor entry = pathHandle(directory.get(), part.c_str(), O_NOFOLLOW);
        struct stat status {};
        if (!entry.valid() || fstat(entry.get(), &status) != 0) {
            reach.error = errno;
            return reach;
        }
        if (S_ISLNK(status.st_mode)) {
            // A link someone else planted (in a shared directory, say) could
            // point at any file of the player's.
            if (status.st_uid != geteuid()) {
                reach.error = EPERM;
                return reach;
            }
            if (++hops > MaxLinkHops) {
                reach.error = ELOOP;
                return reach;
            }
            std::array<char, PATH_MAX> target{};
            const ssize_t length = readlinkat(entry.get(), "", target.data(), target.size());
            if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
                reach.error = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
                return reach;
            }
            reach.throughLink = true;
            const std::string_view text(target.data(), static_cast<std::size_t>(length));
            // A relative target starts from the link's directory.
            if (text.starts_with('/')) {
                directory = pathHandle(AT_FDCWD, "/", O_DIRECTORY);
            }
            pushParts(pending, text);
            continue;
        }
        if (!pending.empty()) {
            if (!S_ISDIR(status.st_mode)) {
                reach.error = ENOTDIR;
                return reach;
            }
            directory = std::move(entry);
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            directory = std::move(entry);
            endAtDirectory();
            return reach;
        }
        reach.directory = std::move(directory);
        reach.leaf = part;
        reach.status = status;
        return reach;
    }
    reach.error = errno;
    return reach;
}

platform::FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return platform::FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return platform::FileKind::Directory;
    }
    if (S_ISFIFO(mode)) {
        return platform::FileKind::Fifo;
    }
    if (S_ISSOCK(mode)) {
        return platform::FileKind::Socket;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return platform::FileKind::Device;
    }
    return platform::FileKind::Other;
}

// One pwrite at offset, retried when a signal cuts it short.
platform::FileTransfer writeAt(int handle, std::uint64_t offset,
                               std::span<const std::uint8_t> bytes) {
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

// fsync, retried when a signal cuts it short.
platform::FileError flushHandle(int handle) {
    int result = -1;
    do {
        result = fsync(handle);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Writes all the bytes from offset 0, going on after short writes, and
// flushes them to the disk.
platform::FileError fillAndFlush(int handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const platform::FileTransfer moved = writeAt(handle, done, bytes.subspan(done));
        if (moved.error != 0) {
            return moved.error;
        }
        if (moved.bytes == 0) {
            return EIO;
        }
        done += moved.bytes;
    }
    return flushHandle(handle);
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

// The name of a named temporary file for leaf: "." + leaf + "." + eight
// lowercase hex digits.
constexpr std::size_t SuffixDigits = 8;

bool isTemporaryName(std::string_view entry, std::string_view leaf) {
    if (entry.size() != leaf.size() + 2 + SuffixDigits || !entry.starts_with('.') ||
        entry.substr(1, leaf.size()) != leaf || entry[leaf.size() + 1] != '.') {
        return false;
    }
    return std::all_of(entry.end() - SuffixDigits, entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether entry of the directory is still the file that status describes.
bool stillNamed(int directory, const char* entry, const struct stat& status) {
    struct stat now {};
    return fstatat(directory, entry, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, status);
}

// Removes the named temporary files for leaf that games killed while making
// the list left behind. Each maker holds its file's lock until it is done,
// so a lock that can be taken is one whose maker is gone. Only a regular
// file of the player's is touched, never through a link, and it is removed
// only while its name still holds the very file whose lock was taken.
void removeLeftovers(int directory, std::string_view leaf) {
    const int listing = openAt(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = readdir(entries)) {
        if (isTemporaryName(entry->d_name, leaf)) {
            candidates.emplace_back(entry->d_name);
        }
    }
    closedir(entries);
    for (const std::string& candidate : candidates) {
        struct stat status {};
        if (fstatat(directory, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
            continue;
        }
        const Descriptor file(openAt(directory, candidate.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!file.valid() || fstat(file.get(), &opened) != 0 || !sameFile(opened, status) ||
            flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        if (stillNamed(directory, candidate.c_str(), opened)) {
            unlinkat(directory, candidate.c_str(), 0);
        }
    }
}

// Where no unnamed file can be made: a named temporary file beside the new
// one, locked while it lives, linked in once whole and then removed. A crash
// between its creation and its removal leaves it behind, for the next named
// creation to remove.
platform::FileError createNamed(int directory, const std::string& leaf,
                                std::span<const std::uint8_t> bytes) {
    removeLeftovers(directory, leaf);
    std::string temporary;
    Descriptor handle;
    // O_EXCL settles a clash; the process and the moment only make one rare.
    std::uint64_t seed =
        (static_cast<std::uint64_t>(getpid()) << 32U) ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100 && !handle.valid(); ++attempt) {
        seed = seed * 6364136223846793005U + 1442695040888963407U;
        std::array<char, SuffixDigits + 1> suffix{};
        std::snprintf(suffix.data(), suffix.size(), "%08x", static_cast<unsigned>(seed >> 32U));
        temporary = "." + leaf + "." + suffix.data();
        handle.reset(
            openAt(directory, temporary.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666));
        if (!handle.valid()) {
            if (errno != EEXIST) {
                return errno;
            }
            continue;
        }
        // Another game's clean-up may take the new file's lock before this
        // one does, and remove it; then another name is tried. Where the file
        // system has no locks, no clean-up can take one either.
        const platform::FileError locked = lockWithin(handle.get(), TemporaryLockMilliseconds);
        struct stat status {};
        const bool stillOurs =
            fstat(handle.get(), &status) == 0 && stillNamed(directory, temporary.c_str(), status);
        if (locked == EWOULDBLOCK || !stillOurs) {
            if (stillOurs) {
                unlinkat(directory, temporary.c_str(), 0);
            }
            handle.reset();
        }
    }
    if (!handle.valid()) {
        // Neither EEXIST, which would say the file itself appeared, nor
        // EAGAIN, which would say another game holds its lock.
        return EBUSY;
    }
    platform::FileError error = fillAndFlush(handle.get(), bytes);
    if (error == 0 && linkat(directory, temporary.c_str(), directory, leaf.c_str(), 0) != 0) {
        error = errno;
    }
    unlinkat(directory, temporary.c_str(), 0);
    return error;
}

} // namespace

platform::FilePresence Files::testFile(std::string_view name) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return {false, EINVAL};
    }
    const Reach reach = reachOf(*path);
    if (reach.error != 0) {
        // A missing file, or a name whose directory part is a file, is simply
        // absent; through a link, the link leads nowhere.
        if (reach.error == ENOENT || reach.error == ENOTDIR) {
            return {false, 0, platform::FileKind::Missing, reach.throughLink};
        }
        return {false, reach.error};
    }
    const platform::FileKind kind = kindOf(reach.status.st_mode);
    return {kind == platform::FileKind::Regular, 0, kind, reach.throughLink};
}

platform::OpenedFile Files::openFile(std::string_view name) {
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
    const int handle = openExisting(reach.directory.get(), reach.leaf.c_str(), O_NOFOLLOW);
    if (handle < 0) {
        return {-1, errno, false};
    }
    return keepIfRegular(handle);
}

platform::FileTransfer Files::readFile(int handle, std::uint64_t offset,
                                       std::span<std::uint8_t> into) {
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

platform::FileTransfer Files::writeFile(int handle, std::uint64_t offset,
                                        std::span<const std::uint8_t> bytes) {
    return writeAt(handle, offset, bytes);
}

platform::FileError Files::truncateFile(int handle, std::uint64_t size) {
    if (size > MaxOffset) {
        return EINVAL;
    }
    int result = -1;
    do {
        result = ftruncate(handle, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

platform::FileError Files::flushFile(int handle) {
    return flushHandle(handle);
}

platform::FileError Files::closeFile(int handle) {
    // Not retried on EINTR: the descriptor is released either way, and a
    // second close could hit a descriptor opened since.
    return ::close(handle) == 0 ? 0 : errno;
}

platform::FileError Files::createFile(std::string_view name, std::span<const std::uint8_t> bytes) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return EINVAL;
    }
    // Whatever has that name, a link of anyone's included, makes the link
    // into place fail with EEXIST, so this needs no check of its own.
    const std::string_view prefix = directoryPart(*path);
    const std::string leaf = path->substr(prefix.size());
    // Everything happens in this one directory, whatever its name comes to
    // mean meanwhile, reached under the link rule and opened for reading so
    // that it can be flushed.
    const Reach reach = reachOf(prefix.empty() ? std::string(".") : std::string(prefix));
    if (reach.error != 0) {
        return reach.error;
    }
    if (!S_ISDIR(reach.status.st_mode)) {
        return ENOTDIR;
    }
    const Descriptor directory(
        openAt(reach.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) {
        return errno;
    }
    std::optional<platform::FileError> unnamed;
    if (temporary == TemporaryFile::UnnamedWherePossible) {
        unnamed = createUnnamed(directory.get(), leaf, bytes);
    }
    platform::FileError error = unnamed ? *unnamed : createNamed(directory.get(), leaf, bytes);
    // The new name reaches the disk only with its directory. Should that
    // flush fail, the whole file stays: another game may have found it
    // already, and removing it could lose that game's list.
    if (error == 0) {
        error = flushHandle(directory.get());
    }
    return error;
}

platform::FileError Files::lockFile(int handle) {
    return lockWithin(handle, lockWaitMilliseconds);
}

platform::FileError lockWithin(int handle, int waitMilliseconds) {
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

bool isOwnSocket(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == getuid();
}

namespace {

// The file to append to, open for reading and writing, or why not: an
// existing one under the link rule, else a new one (O_EXCL: a file that
// appears meanwhile is opened as existing in the next round).
platform::OpenedFile openForAppending(const std::string& path) {
    for (int round = 0; round < 3; ++round) {
        const Reach reach = reachOf(path);
        if (reach.error == 0) {
            if (!S_ISREG(reach.status.st_mode)) {
                return {-1, notRegularFileError(reach.status.st_mode), false};
            }
            const int handle =
                openWith(reach.directory.get(), reach.leaf.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW);
            if (handle < 0) {
                return {-1, errno, false};
            }
            return keepIfRegular(handle);
        }
        // A link of the player's that leads nowhere is not followed to make
        // a file where it points.
        if (reach.error != ENOENT || reach.throughLink) {
            return {-1, reach.error, false};
        }
        const std::string_view prefix = directoryPart(path);
        const std::string leaf = path.substr(prefix.size());
        const Reach parent = reachOf(prefix.empty() ? std::string(".") : std::string(prefix));
        if (parent.error != 0) {
            return {-1, parent.error, false};
        }
        if (!S_ISDIR(parent.status.st_mode)) {
            return {-1, ENOTDIR, false};
        }
        const Descriptor directory(
            openAt(parent.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!directory.valid()) {
            return {-1, errno, false};
        }
        const int handle =
            openAt(directory.get(), leaf.c_str(),
                   O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (handle >= 0) {
            // The new name reaches the disk only with its directory. Should
            // that flush fail, nothing is written and the game is said not to
            // be kept; the empty file stays, as another game may have found
            // it already.
            if (const platform::FileError error = flushHandle(directory.get())) {
                ::close(handle);
                return {-1, error, false};
            }
            return keepIfRegular(handle);
        }
        if (errno != EEXIST) {
            return {-1, errno, false};
        }
    }
    return {-1, EBUSY, false};
}

} // namespace

namespace {

// bytes (after a line feed when the file's last byte, last, is none) at the
// end of the open, locked file of size size, in one write (one cut short is
// tried once more for the rest), then flushed; a write that fails or stops
// short is undone, the file cut back to size.
platform::FileError writeAtEnd(int handle, std::uint64_t size, char last, std::string_view added) {
    std::string bytes;
    bytes.reserve(added.size() + 1);
    if (last != '\n') {
        bytes += '\n';
    }
    bytes += added;
    ssize_t moved = -1;
    do {
        moved = ::write(handle, bytes.data(), bytes.size());
    } while (moved < 0 && errno == EINTR);
    platform::FileError error = moved < 0 ? errno : 0;
    if (moved >= 0 && static_cast<std::size_t>(moved) != bytes.size()) {
        // A write stops short where the disk or the file-size limit is
        // full; the rest, tried once, says which (or goes in after all,
        // still under the lock).
        const std::size_t done = static_cast<std::size_t>(moved);
        ssize_t rest = -1;
        do {
            rest = ::write(handle, bytes.data() + done, bytes.size() - done);
        } while (rest < 0 && errno == EINTR);
        if (rest < 0) {
            error = errno;
        } else if (static_cast<std::size_t>(rest) != bytes.size() - done) {
            error = ENOSPC;
        }
    }
    if (error == 0) {
        error = flushHandle(handle);
    }
    if (error != 0 && moved > 0) {
        // No part of it stays: the file goes back to what it held.
        int result = -1;
        do {
            result = ftruncate(handle, static_cast<off_t>(size));
        } while (result != 0 && errno == EINTR);
    }
    return error;
}

// The byte at offset of the open file, or the error reading it.
platform::FileError byteAt(int handle, std::uint64_t offset, char& byte) {
    std::uint8_t read = '\n';
    const platform::FileTransfer moved = Files().readFile(handle, offset, std::span(&read, 1));
    byte = moved.bytes == 1 ? static_cast<char>(read) : '\n';
    return moved.error;
}

// The record's file opened for appending and locked, in file; or why not.
platform::FileError lockedForAppending(std::string_view name, Descriptor& file) {
    const std::optional<std::string> path = systemName(name);
    if (!path) {
        return EINVAL;
    }
    const platform::OpenedFile opened = openForAppending(*path);
    if (opened.handle < 0) {
        return opened.error;
    }
    file = Descriptor(opened.handle);
    return lockWithin(file.get(), LockWaitMilliseconds);
}

} // namespace

Appended appendLine(std::string_view name, std::string_view line,
                    bool (*accepts)(std::string_view start)) {
    Descriptor file;
    if (const platform::FileError error = lockedForAppending(name, file)) {
        return {error, false};
    }
    // Under the lock the end stays where it is until this write.
    struct stat status {};
    if (fstat(file.get(), &status) != 0) {
        return {errno, false};
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    std::array<std::uint8_t, 64> start{};
    char last = '\n';
    if (size > 0) {
        const platform::FileTransfer head = Files().readFile(
            file.get(), 0, std::span(start).first(std::min<std::uint64_t>(size, 64)));
        if (head.error != 0) {
            return {head.error, false};
        }
        if (const platform::FileError error = byteAt(file.get(), size - 1, last)) {
            return {error, false};
        }
        const std::string_view shown(reinterpret_cast<const char*>(start.data()), head.bytes);
        if (!accepts(shown)) {
            return {0, true};
        }
    }
    std::string bytes(line);
    bytes += '\n';
    return {writeAtEnd(file.get(), size, last, bytes), false};
}

Appended
appendAfterReading(std::string_view name,
                   const std::function<std::optional<std::string>(std::string_view)>& added) {
    Descriptor file;
    if (const platform::FileError error = lockedForAppending(name, file)) {
        return {error, false};
    }
    // The whole file as it stands under the lock, which keeps it so.
    std::string whole;
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const platform::FileTransfer moved = Files().readFile(file.get(), whole.size(), chunk);
        if (moved.error != 0) {
            return {moved.error, false};
        }
        if (moved.bytes == 0) {
            break;
        }
        whole.append(reinterpret_cast<const char*>(chunk.data()), moved.bytes);
    }
    const std::optional<std::string> bytes = added(whole);
    if (!bytes) {
        return {0, true};
    }
    if (bytes->empty()) {
        return {0, false};
    }
    const char last = whole.empty() ? '\n' : whole.back();
    return {writeAtEnd(file.get(), whole.size(), last, *bytes), false};
}

platform::FileError makeDirectories(const std::string& path) {
    const std::optional<std::string> name = systemName(path);
    if (!name) {
        return EINVAL;
    }
    for (std::size_t slash = 1; slash <= name->size(); ++slash) {
        if (slash != name->size() && (*name)[slash] != '/') {
            continue;
        }
        const std::string prefix = name->substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    return 0;
}

} // namespace hosts::posix
