#include "hosts/posix/record_store.h"

#include "hosts/posix/files.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace hosts::posix {

namespace {

constexpr std::string_view FileName = "jatsi/games.jsonl";

bool isRecordStart(std::string_view start) {
    return record::isRecordFile(start);
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string recordPath(const char* dataHome, const char* home) {
    // The base directory specification ignores a relative path.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/" + std::string(FileName);
    }
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/" + std::string(FileName);
    }
    return {};
}

std::string recordPath() {
    return recordPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string keepRecord(const std::string& path, const record::GameRecord& game) {
    if (path.empty()) {
        return "the game could not be recorded: neither XDG_DATA_HOME nor HOME names a directory";
    }
    const std::string directory = directoryOf(path);
    if (!directory.empty()) {
        if (const platform::FileError error = makeDirectories(directory)) {
            return "the game could not be recorded in " + path + ": " + std::strerror(error);
        }
    }
    const Appended appended = appendLine(path, record::recordLine(game), isRecordStart);
    if (appended.refused) {
        return "the game was not recorded: " + path +
               " is not a record of Jatsi's games and is left as it is";
    }
    if (appended.error != 0) {
        return "the game could not be recorded in " + path + ": " + std::strerror(appended.error);
    }
    return {};
}

ReadRecords readRecords(const std::string& path) {
    ReadRecords read;
    if (path.empty()) {
        read.problem = "neither XDG_DATA_HOME nor HOME names a directory";
        return read;
    }
    Files files;
    const platform::OpenedFile opened = files.openFile(path);
    if (opened.handle < 0) {
        if (opened.error != ENOENT) {
            read.problem = "cannot read " + path + ": " + std::strerror(opened.error);
        }
        return read;
    }
    if (!opened.readable) {
        read.problem = "cannot read " + path + ": " + std::strerror(EACCES);
        files.closeFile(opened.handle);
        return read;
    }
    std::string bytes;
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const platform::FileTransfer moved = files.readFile(opened.handle, bytes.size(), chunk);
        if (moved.error != 0) {
            read.problem = "cannot read " + path + ": " + std::strerror(moved.error);
            files.closeFile(opened.handle);
            return read;
        }
        if (moved.bytes == 0) {
            break;
        }
        bytes.append(reinterpret_cast<const char*>(chunk.data()), moved.bytes);
    }
    files.closeFile(opened.handle);
    read.file = record::readRecordFile(bytes);
    if (read.file.foreign) {
        read.problem = path + " is not a record of Jatsi's games";
    }
    return read;
}

std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {};
    }
    std::array<char, 40> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S%z", &local);
    // ISO 8601 writes the offset with a colon: +0300 as +03:00.
    const std::string_view made(text.data(), length);
    if (made.size() < 5) {
        return std::string(made);
    }
    std::string written(made.substr(0, made.size() - 2));
    written += ':';
    written += made.substr(made.size() - 2);
    return written;
}

} // namespace hosts::posix
