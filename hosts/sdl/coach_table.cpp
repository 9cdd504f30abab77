/*
 * Finds the coach's table on disk and opens it for reading in blocks. The two loaders without a
 * list of places build one from the environment and the binary's directory and pass it to
 * loadCoachTableFrom, which settles on one file, opens it and hands its reader to the table. Each
 * way to fail there sets problem and returns null.
 */
#include "hosts/sdl/coach_table.h"

#include "hosts/posix/data_file.h"

#include <SDL.h>
#include <cstdlib>
#include <optional>
#include <utility>

namespace hosts::sdl {

// The header's extern gives this constant external linkage; a namespace-scope const would
// otherwise be private to its source file.
const std::string_view CoachTableName = "values32.bin";

std::vector<std::string> coachTablePlaces(const char* dataDirectory,
                                          std::string_view executableDirectory) {
    // Adds a slash only where one is missing, so "/usr/games/" and "/usr/games" both give
    // "/usr/games/strategy". An empty directory stays empty and does not turn into the root.
    const auto joined = [](std::string directory, std::string_view rest) {
        if (!directory.empty() && directory.back() != '/') {
            directory += '/';
        }
        return directory + std::string(rest);
    };
    if (dataDirectory != nullptr && *dataDirectory != '\0') {
        return {joined(dataDirectory, CoachTableName)};
    }
    // With an empty directory the joins below would give "strategy/values32.bin", a path that
    // depends on the working directory.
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
    // SDL's string is copied before it is freed.
    std::string directory = base;
    SDL_free(base);
    return directory;
}

} // namespace

std::unique_ptr<strategy::ValueTable> loadCoachTableFrom(const std::vector<std::string>& places,
                                                         std::string& problem, std::string* path,
                                                         bool whole) {
    if (places.empty()) {
        problem = "the coach's table " + std::string(CoachTableName) +
                  " cannot be found: the game's own directory is unknown (set JATSI_DATA_DIR)";
        return nullptr;
    }
    // Points into places, which outlives the call, so no path is copied.
    const std::string* found = nullptr;
    for (const std::string& place : places) {
        // Looked at with stat: std::filesystem would bring some 128 kB of
        // the C++ library's code into the game's memory for this one test.
        if (posix::existsAt(place)) {
            found = &place;
            // Existence alone decides: if this file is refused further down, the later places are
            // not tried.
            break;
        }
    }
    if (found == nullptr) {
        std::string tried;
        for (const std::string& place : places) {
            tried += (tried.empty() ? "" : ", ") + place;
        }
        problem = "the coach's table is missing (looked for " + tried + ")";
        return nullptr;
    }
    posix::OpenedDataFile opened = posix::openDataFile(*found);
    if (!opened.problem.empty()) {
        problem = "the coach's table cannot be used: " + opened.problem;
        return nullptr;
    }
    // Read where it lies, a block at a time as the coach asks for it: the
    // game's memory holds the blocks decoded, never the file.
    const std::size_t size = opened.file->size();
    std::string refused;
    // The size is read into a variable beforehand because the lambda takes the file over, and the
    // order in which a call's arguments are evaluated is not fixed.
    std::optional<strategy::ValueTable> table = strategy::ValueTable::readThrough(
        size,
        [file = std::move(opened.file)](std::size_t offset, std::span<std::uint8_t> into) {
            return file->readAt(offset, into);
        },
        &refused,
        whole ? strategy::ValueTable::CompactBlockCount : strategy::ValueTable::CompactCacheBlocks);
    // A block that fails the check drops the table, so both kinds of failure leave through the one
    // refusal below.
    if (table && whole && !table->checkEveryBlock(&refused)) {
        table.reset();
    }
    if (!table) {
        problem = refusal(*found, refused);
        return nullptr;
    }
    // Written on success only; a failed load leaves the caller's string as it was.
    if (path != nullptr) {
        *path = *found;
    }
    return std::make_unique<strategy::ValueTable>(std::move(*table));
}

std::string refusal(const std::string& path, const std::string& reason) {
    return "the coach's table cannot be used: " + path + ": " + reason;
}

std::unique_ptr<strategy::ValueTable> loadCoachTable(std::string& problem, std::string* path) {
    return loadCoachTableFrom(
        coachTablePlaces(std::getenv("JATSI_DATA_DIR"), executableDirectory()), problem, path);
}

std::unique_ptr<strategy::ValueTable> loadWholeCoachTable(std::string& problem) {
    return loadCoachTableFrom(
        coachTablePlaces(std::getenv("JATSI_DATA_DIR"), executableDirectory()), problem, nullptr,
        true);
}

} // namespace hosts::sdl
