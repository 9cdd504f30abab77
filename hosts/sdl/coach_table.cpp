#include "hosts/sdl/coach_table.h"

#include "hosts/posix/data_file.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace hosts::sdl {

const std::string_view CoachTableName = "values32.bin";

std::vector<std::string> coachTablePlaces(const char* dataDirectory,
                                          std::string_view executableDirectory) {
    const auto joined = [](std::string directory, std::string_view rest) {
        if (!directory.empty() && directory.back() != '/') {
            directory += '/';
        }
        return directory + std::string(rest);
    };
    if (dataDirectory != nullptr && *dataDirectory != '\0') {
        return {joined(dataDirectory, CoachTableName)};
    }
    if (executableDirectory.empty()) {
        return {};
    }
    const std::string directory(executableDirectory);
    return {joined(joined(directory, "strategy"), CoachTableName),
            joined(joined(directory, "../share/jatsi"), CoachTableName)};
}

namespace {

// Where the binary lies, with a slash at the end; empty when SDL cannot
// tell. SDL needs no start for this.
std::string executableDirectory() {
    char* const base = SDL_GetBasePath();
    if (base == nullptr) {
        return {};
    }
    std::string directory = base;
    SDL_free(base);
    return directory;
}

} // namespace

std::optional<CoachTableBytes> readCoachTableFrom(const std::vector<std::string>& places,
                                                  std::string& problem) {
    if (places.empty()) {
        problem = "the coach's table " + std::string(CoachTableName) +
                  " cannot be found: the game's own directory is unknown (set JATSI_DATA_DIR)";
        return std::nullopt;
    }
    const std::string* found = nullptr;
    for (const std::string& place : places) {
        std::error_code error;
        if (std::filesystem::exists(place, error)) {
            found = &place;
            break;
        }
    }
    if (found == nullptr) {
        std::string tried;
        for (const std::string& place : places) {
            tried += (tried.empty() ? "" : ", ") + place;
        }
        problem = "the coach's table is missing (looked for " + tried + ")";
        return std::nullopt;
    }
    // One byte more than the table, so that a longer file shows as one.
    posix::DataFile file = posix::readDataFile(*found, strategy::ValueTable::CompactFileLimit + 1);
    if (!file.problem.empty()) {
        problem = "the coach's table cannot be used: " + file.problem;
        return std::nullopt;
    }
    std::string refused;
    if (!strategy::ValueTable::compactHeaderSound(file.bytes, &refused)) {
        problem = refusal(*found, refused);
        return std::nullopt;
    }
    return CoachTableBytes{*found, std::move(file.bytes)};
}

std::string refusal(const std::string& path, const std::string& reason) {
    return "the coach's table cannot be used: " + path + ": " + reason;
}

std::unique_ptr<strategy::ValueTable> decodeCoachTable(const CoachTableBytes& read,
                                                       std::string& problem) {
    std::string refused;
    std::optional<strategy::ValueTable> table =
        strategy::ValueTable::fromBytes(read.bytes, &refused);
    if (!table) {
        problem = refusal(read.path, refused);
        return nullptr;
    }
    return std::make_unique<strategy::ValueTable>(std::move(*table));
}

std::unique_ptr<strategy::ValueTable> loadCoachTableFrom(const std::vector<std::string>& places,
                                                         std::string& problem) {
    const std::optional<CoachTableBytes> read = readCoachTableFrom(places, problem);
    return read ? decodeCoachTable(*read, problem) : nullptr;
}

std::optional<CoachTableBytes> readCoachTable(std::string& problem) {
    return readCoachTableFrom(
        coachTablePlaces(std::getenv("JATSI_DATA_DIR"), executableDirectory()), problem);
}

std::unique_ptr<strategy::ValueTable> loadCoachTable(std::string& problem) {
    return loadCoachTableFrom(
        coachTablePlaces(std::getenv("JATSI_DATA_DIR"), executableDirectory()), problem);
}

} // namespace hosts::sdl
