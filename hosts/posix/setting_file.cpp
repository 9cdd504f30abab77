/*
 * Builds the paths of the user's files from environment values, and reads and replaces small
 * settings. Whatever goes wrong in reading gives no setting, without a reason, while keeping one
 * returns the reason as text. New text goes to a neighbouring file that is renamed over the old
 * one only after it is written and closed, so a reader that opens the path finds the old text or
 * the new, not a mixture.
 */
#include "hosts/posix/setting_file.h"

#include "hosts/posix/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hosts::posix {

namespace {

// Writes all of text to the handle; false with errno set when it cannot.
bool writeAll(int handle, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(handle, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take only a part: if 4 of 10 bytes went out, the next call starts at the
        // fifth.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string userFilePath(const char* xdgHome, const char* home, std::string_view homeDefault,
                         std::string_view rest) {
    std::string path;
    // An empty variable has no leading slash either, so it falls back to HOME just as an unset one
    // does.
    if (xdgHome != nullptr && xdgHome[0] == '/') {
        path = xdgHome;
    } else if (home != nullptr && home[0] == '/') {
        path = home;
        path += '/';
        path += homeDefault;
    } else {
        return {};
    }
    path += '/';
    path += rest;
    return path;
}

std::string settingPath(const char* configHome, const char* home, std::string_view name) {
    std::string rest = "jatsi/";
    rest += name;
    return userFilePath(configHome, home, ".config", rest);
}

std::optional<std::string> readSetting(const std::string& path, std::size_t mostBytes) {
    if (path.empty()) {
        return std::nullopt;
    }
    // Opening a FIFO without O_NONBLOCK would wait for its writer.
    const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // The check is made on the open handle, not on the path, so the file that is tested is the one
    // that is read.
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        return std::nullopt;
    }
    // One byte more than the most tells a file too long.
    std::vector<char> bytes(mostBytes + 1);
    std::size_t length = 0;
    while (length < bytes.size()) {
        const ssize_t got = ::read(handle, bytes.data() + length, bytes.size() - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(handle);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    ::close(handle);
    // With mostBytes 16 the buffer holds 17: a file of 16 bytes ends at length 16 and is accepted,
    // one of 20 stops at 17 and is refused.
    if (length > mostBytes) {
        return std::nullopt;
    }
    return std::string(bytes.data(), length);
}

std::string keepSetting(const std::string& path, std::string_view text, std::string_view what) {
    const std::string notKept = std::string(what) + " could not be kept";
    if (path.empty()) {
        return notKept + ": neither XDG_CONFIG_HOME nor HOME names a directory";
    }
    const std::size_t slash = path.rfind('/');
    // A bare name or a file right under the root has no directory to make.
    if (slash != std::string::npos && slash > 0) {
        if (const platform::FileError error = makeDirectories(path.substr(0, slash))) {
            return notKept + " in " + path + ": " + std::strerror(error);
        }
    }
    // It stands in the same directory because rename cannot move a file to another file system.
    const std::string next = path + ".new";
    // O_TRUNC empties a file left from an earlier attempt, and O_NOFOLLOW fails if the name is a
    // symbolic link.
    const int handle = ::open(
        next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (handle < 0) {
        return notKept + " in " + path + ": " + std::strerror(errno);
    }
    int error = writeAll(handle, text) ? 0 : errno;
    // close can be the first to report a failed write, so it counts too, but it does not replace
    // an earlier error.
    if (::close(handle) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(next.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // The reason is already held in error, so unlink cannot change what is reported.
    if (error != 0) {
        ::unlink(next.c_str());
        return notKept + " in " + path + ": " + std::strerror(error);
    }
    return {};
}

} // namespace hosts::posix
