#include "hosts/posix/data_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

DataFile readDataFile(const std::string& path, std::size_t limit) {
    DataFile file;
    int handle = -1;
    do {
        handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        file.problem = because("cannot open", path, errno);
        return file;
    }
    struct stat status {};
    if (fstat(handle, &status) != 0) {
        file.problem = because("cannot examine", path, errno);
    } else if (S_ISDIR(status.st_mode)) {
        file.problem = path + " is a directory";
    } else if (!S_ISREG(status.st_mode)) {
        file.problem = path + " is not a regular file (" + kindOf(handle, status.st_mode) + ")";
    }
    file.bytes.resize(file.problem.empty() ? limit : 0);
    std::size_t got = 0;
    while (got < file.bytes.size()) {
        const ssize_t moved = ::read(handle, file.bytes.data() + got, file.bytes.size() - got);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved < 0) {
            file.problem = because("cannot read", path, errno);
            break;
        }
        if (moved == 0) {
            break;
        }
        got += static_cast<std::size_t>(moved);
    }
    ::close(handle);
    file.bytes.resize(file.problem.empty() ? got : 0);
    return file;
}

} // namespace hosts::posix
