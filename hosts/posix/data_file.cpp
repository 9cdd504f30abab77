#include "hosts/posix/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hosts::posix {

namespace {

std::string kindOf(int handle, mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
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
    if (fstat(handle, &status) != 0) {
        problem = because("cannot examine", path, errno);
    } else if (S_ISDIR(status.st_mode)) {
        problem = path + " is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        problem = path + " is not a regular file (" + kindOf(handle, status.st_mode) + ")";
    }
    if (!problem.empty()) {
        ::close(handle);
        return -1;
    }
    return handle;
}

} // namespace

void MappedFile::giveBackPages() const {
    if (size_ > 0) {
        // Read-only and private: nothing of the mapping's own is lost, and
        // a later read maps the file's pages again.
        ::madvise(const_cast<std::uint8_t*>(start_), size_, MADV_DONTNEED);
    }
}

MappedFile::~MappedFile() {
    if (size_ > 0) {
        ::munmap(const_cast<std::uint8_t*>(start_), size_);
    }
}

MappedDataFile mapDataFile(const std::string& path, std::size_t limit) {
    MappedDataFile mapped;
    struct stat status {};
    const int handle = openRegular(path, mapped.problem, status);
    if (handle < 0) {
        return mapped;
    }
    const std::size_t size =
        std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), limit);
    void* start = nullptr;
    if (size > 0) {
        start = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, handle, 0);
        if (start == MAP_FAILED) {
            mapped.problem = because("cannot map", path, errno);
        }
    }
    ::close(handle);
    if (mapped.problem.empty()) {
        mapped.file =
            std::make_shared<const MappedFile>(static_cast<const std::uint8_t*>(start), size);
    }
    return mapped;
}

bool existsAt(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace hosts::posix
