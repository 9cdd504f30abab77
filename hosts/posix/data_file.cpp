/*
 * Opens a regular file for reading and reads it by offset. openRegular opens the path and examines
 * what it got, and openDataFile passes the handle to a shared DataFile, which closes it when its
 * last owner lets go. A failure comes back as a line of text beside a null file.
 */
#include "hosts/posix/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace hosts::posix {

namespace {

std::string kindOf(int handle, mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    // A terminal is a character device too, so it must be tested before the devices. isatty needs
    // the handle still open.
    if (S_ISCHR(mode) && isatty(handle) != 0) {
        return "a terminal";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something other than a regular file";
}

std::string because(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// The file at path opened for reading, or -1 with problem set: only a
// regular file, and without waiting for one that is not.
int openRegular(const std::string& path, std::string& problem, struct stat& status) {
    int handle = -1;
    do {
        handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        problem = because("cannot open", path, errno);
        return -1;
    }
    // Examines the open handle and not the path, so the answer holds for the file opened even if
    // the path is replaced meanwhile.
    if (fstat(handle, &status) != 0) {
        problem = because("cannot examine", path, errno);
    } else if (S_ISDIR(status.st_mode)) {
        problem = path + " is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        problem = path + " is not a regular file (" + kindOf(handle, status.st_mode) + ")";
    }
    // The text doubles as the failure flag, so the caller must pass problem in empty.
    if (!problem.empty()) {
        ::close(handle);
        return -1;
    }
    return handle;
}

} // namespace

DataFile::~DataFile() {
    ::close(handle_);
}

bool DataFile::readAt(std::size_t offset, std::span<std::uint8_t> into) const {
    while (!into.empty()) {
        // Checked before the cast, since off_t may not hold every size_t.
        if (offset > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) {
            return false;
        }
        // pread may give less than asked: if 6 of 10 bytes arrive, the next turn asks for 4 at
        // offset + 6.
        const ssize_t got = ::pread(handle_, into.data(), into.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An error, or the end of a file that was cut short.
        if (got <= 0) {
            return false;
        }
        offset += static_cast<std::size_t>(got);
        into = into.subspan(static_cast<std::size_t>(got));
    }
    return true;
}

OpenedDataFile openDataFile(const std::string& path) {
    OpenedDataFile opened;
    struct stat status {};
    const int handle = openRegular(path, opened.problem, status);
    if (handle < 0) {
        return opened;
    }
    opened.file = std::make_shared<const DataFile>(
        handle, static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)));
    return opened;
}

bool existsAt(const std::string& path) {
    struct stat status {};
    // Nothing is opened, so a directory or a file without read permission counts as well.
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace hosts::posix
