// Plays a scripted game on the headless host and writes what the browser
// tests compare the page with: the frame shown at every wait, and the list
// file the game leaves.
//
//   jatsi_frames KEYS SECONDS FRAMES LIST [STARTING_LIST]
//
// KEYS holds the headless host's key tokens (lines starting with '#' are
// comments); SECONDS is the time of day the game seeds from, in seconds since
// midnight. FRAMES receives 640 x 480 colour-index bytes per frame, row by
// row: one frame for each wait, then the frame shown when the game ended.
// LIST receives the list file's bytes, or is removed when the game leaves no
// file. STARTING_LIST, when given, is the list file found at the start.
// A line on standard output tells the number of waits, the exit status (null
// when the keys ran out first) and whether a list file was left.
#include "tests/web/frames/frame_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<std::uint8_t>> readBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

void put(std::ofstream& out, std::span<const std::uint8_t> bytes) {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

bool writeFrames(const char* path, const frames::RecordedGame& recorded) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const platform::Framebuffer& frame : recorded.framesAtWaits) {
        put(out, frame);
    }
    put(out, recorded.finalFrame);
    return static_cast<bool>(out.flush());
}

bool writeList(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    put(out, bytes);
    return static_cast<bool>(out.flush());
}

std::optional<float> parseSeconds(const char* text) {
    char* end = nullptr;
    errno = 0;
    const float seconds = std::strtof(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(seconds >= 0.0F && seconds < 86400.0F)) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s KEYS SECONDS FRAMES LIST [STARTING_LIST]\n", argv[0]);
        return 2;
    }
    const std::optional<std::string> keys = platform::readKeyScript(argv[1]);
    if (!keys) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::optional<float> seconds = parseSeconds(argv[2]);
    if (!seconds) {
        std::fprintf(stderr, "%s: '%s' is no time of day in seconds\n", argv[0], argv[2]);
        return 2;
    }
    std::optional<std::vector<std::uint8_t>> startingList;
    if (argc == 6) {
        startingList = readBytes(argv[5]);
        if (!startingList) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[5]);
            return 1;
        }
    }

    frames::RecordedGame recorded;
    try {
        recorded = frames::recordGame(*keys, *seconds, startingList);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.what());
        return 1;
    }
    if (!writeFrames(argv[3], recorded)) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[3]);
        return 1;
    }
    if (recorded.listFile) {
        if (!writeList(argv[4], *recorded.listFile)) {
            std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[4]);
            return 1;
        }
    } else if (std::remove(argv[4]) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "%s: could not remove %s\n", argv[0], argv[4]);
        return 1;
    }
    const std::string status =
        recorded.exitStatus ? std::to_string(*recorded.exitStatus) : std::string("null");
    std::printf("{\"waits\": %zu, \"exitStatus\": %s, \"list\": %s}\n",
                recorded.framesAtWaits.size(), status.c_str(),
                recorded.listFile ? "true" : "false");
    return 0;
}
