// Plays a scripted game on the headless host and writes what the browser
// tests compare the page with: the frame shown at every wait, and the list
// file the game leaves.
//
//   jatsi_frames [--fail OPERATION=ERROR]... [--descriptions SAID]
//                [--coach TABLE ADVISED] [--coach-mode MODE] KEYS SECONDS FRAMES LIST
//                [STARTING_LIST]
//
// KEYS holds the headless host's key tokens (lines starting with '#' are
// comments); SECONDS is the time of day the game seeds from, in seconds since
// midnight. FRAMES receives 640 x 480 colour-index bytes per frame, row by
// row: one frame for each wait, then the frame shown when the game ended.
// LIST receives the list file's bytes, or is removed when the game leaves no
// file. STARTING_LIST, when given, is the list file found at the start.
// Each --fail makes every call of a file operation (test, open, create, lock,
// read, write, truncate, flush, close) fail with an error named as in errno.h
// (EACCES, EAGAIN, EIO, ENOLCK, ENOSPC), as storage that refuses it does.
// SAID, when given, receives what the game said (Outputs::describe), one
// description a line after the number of waits that came before it and a tab.
// --coach turns the coach on with the compact value table TABLE; ADVISED
// receives what it advised (Outputs::advise), one JSON object a line:
// {"wait": waits before it, "text": its text, "spoken": the same as one line,
// "keys": [[character, scan code], ...]}. --coach-mode puts the coach in
// MODE ("always", the default, "ask" or "tutor").
// A line on standard output tells the number of waits, the exit status (null
// when the keys ran out first) and whether a list file was left.
#include "tests/web/frames/frame_recorder.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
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

// One line a description: the waits before it, a tab, its text.
bool writeDescriptions(const char* path, const frames::RecordedGame& recorded) {
    std::ofstream out(path, std::ios::trunc);
    std::size_t wait = 0;
    for (std::size_t i = 0; i < recorded.descriptions.size(); ++i) {
        while (wait < recorded.descriptionsBeforeWaits.size() &&
               recorded.descriptionsBeforeWaits[wait] <= i) {
            ++wait;
        }
        const std::string& text = recorded.descriptions[i];
        if (text.find('\n') != std::string::npos) {
            return false;
        }
        out << wait << '\t' << text << '\n';
    }
    return static_cast<bool>(out.flush());
}

// A JSON string of UTF-8 text.
std::string jsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            json += escape;
        } else {
            json += c;
        }
    }
    return json + '"';
}

bool writeAdvice(const char* path, const frames::RecordedGame& recorded) {
    std::ofstream out(path, std::ios::trunc);
    std::size_t wait = 0;
    for (std::size_t i = 0; i < recorded.advice.size(); ++i) {
        while (wait < recorded.adviceBeforeWaits.size() && recorded.adviceBeforeWaits[wait] <= i) {
            ++wait;
        }
        const hosts::headless::ToldAdvice& told = recorded.advice[i];
        out << "{\"wait\": " << wait << ", \"text\": " << jsonString(told.text)
            << ", \"spoken\": " << jsonString(told.spoken) << ", \"keys\": [";
        for (std::size_t k = 0; k < told.keys.size(); ++k) {
            out << (k > 0 ? ", " : "") << '[' << static_cast<int>(told.keys[k].character) << ", "
                << static_cast<int>(told.keys[k].scanCode) << ']';
        }
        out << "]}\n";
    }
    return static_cast<bool>(out.flush());
}

using Fault = hosts::headless::MemoryFileSystem::Fault;
using hosts::headless::FileOperation;

struct Named {
    std::string_view name;
    int value;
};

constexpr std::array Operations{
    Named{"test", static_cast<int>(FileOperation::Test)},
    Named{"open", static_cast<int>(FileOperation::Open)},
    Named{"create", static_cast<int>(FileOperation::Create)},
    Named{"lock", static_cast<int>(FileOperation::Lock)},
    Named{"read", static_cast<int>(FileOperation::Read)},
    Named{"write", static_cast<int>(FileOperation::Write)},
    Named{"truncate", static_cast<int>(FileOperation::Truncate)},
    Named{"flush", static_cast<int>(FileOperation::Flush)},
    Named{"close", static_cast<int>(FileOperation::Close)},
};
constexpr std::array Errors{
    Named{"EACCES", EACCES}, Named{"EAGAIN", EAGAIN}, Named{"EIO", EIO},
    Named{"ENOLCK", ENOLCK}, Named{"ENOSPC", ENOSPC},
};

std::optional<int> valueOf(std::span<const Named> table, std::string_view name) {
    for (const Named& named : table) {
        if (named.name == name) {
            return named.value;
        }
    }
    return std::nullopt;
}

// OPERATION=ERROR, as the fault of every call of the operation.
std::optional<Fault> parseFault(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> operation = valueOf(Operations, text.substr(0, equals));
    const std::optional<int> error = valueOf(Errors, text.substr(equals + 1));
    if (!operation || !error) {
        return std::nullopt;
    }
    return Fault{static_cast<FileOperation>(*operation), *error, Fault::EveryCall};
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
    const char* const program = argv[0];
    std::vector<Fault> faults;
    const char* saidPath = nullptr;
    const char* tablePath = nullptr;
    const char* advisedPath = nullptr;
    coach::Mode coachMode = coach::Mode::Always;
    while (argc >= 3 && (std::string_view(argv[1]) == "--fail" ||
                         std::string_view(argv[1]) == "--descriptions" ||
                         std::string_view(argv[1]) == "--coach" ||
                         std::string_view(argv[1]) == "--coach-mode")) {
        if (std::string_view(argv[1]) == "--coach-mode") {
            const std::optional<coach::Mode> mode = coach::modeNamed(argv[2]);
            if (!mode) {
                std::fprintf(stderr, "%s: '%s' is no mode of the coach\n", program, argv[2]);
                return 2;
            }
            coachMode = *mode;
        } else if (std::string_view(argv[1]) == "--coach") {
            if (argc < 4) {
                break;
            }
            tablePath = argv[2];
            advisedPath = argv[3];
            --argc;
            ++argv;
        } else if (std::string_view(argv[1]) == "--descriptions") {
            saidPath = argv[2];
        } else {
            const std::optional<Fault> fault = parseFault(argv[2]);
            if (!fault) {
                std::fprintf(stderr, "%s: '%s' is no OPERATION=ERROR\n", program, argv[2]);
                return 2;
            }
            faults.push_back(*fault);
        }
        argc -= 2;
        argv += 2;
    }
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: %s [--fail OPERATION=ERROR]... [--descriptions SAID] [--coach TABLE "
                     "ADVISED] [--coach-mode MODE] KEYS SECONDS FRAMES LIST [STARTING_LIST]\n",
                     program);
        return 2;
    }
    const std::optional<std::string> keys = hosts::headless::readKeyScript(argv[1]);
    if (!keys) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, argv[1]);
        return 1;
    }
    const std::optional<float> seconds = parseSeconds(argv[2]);
    if (!seconds) {
        std::fprintf(stderr, "%s: '%s' is no time of day in seconds\n", program, argv[2]);
        return 2;
    }
    std::optional<std::vector<std::uint8_t>> startingList;
    if (argc == 6) {
        startingList = readBytes(argv[5]);
        if (!startingList) {
            std::fprintf(stderr, "%s: cannot read %s\n", program, argv[5]);
            return 1;
        }
    }

    std::optional<strategy::ValueTable> table;
    if (tablePath != nullptr) {
        std::string error;
        table = strategy::ValueTable::loadCompact(tablePath, &error);
        if (!table) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        }
    }

    frames::RecordedGame recorded;
    try {
        recorded = frames::recordGame(*keys, *seconds, startingList, faults,
                                      table ? &*table : nullptr, coachMode);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s: %s: %s\n", program, argv[1], error.what());
        return 1;
    }
    if (!writeFrames(argv[3], recorded)) {
        std::fprintf(stderr, "%s: could not write %s\n", program, argv[3]);
        return 1;
    }
    if (saidPath != nullptr && !writeDescriptions(saidPath, recorded)) {
        std::fprintf(stderr, "%s: could not write %s\n", program, saidPath);
        return 1;
    }
    if (advisedPath != nullptr && !writeAdvice(advisedPath, recorded)) {
        std::fprintf(stderr, "%s: could not write %s\n", program, advisedPath);
        return 1;
    }
    if (recorded.listFile) {
        if (!writeList(argv[4], *recorded.listFile)) {
            std::fprintf(stderr, "%s: could not write %s\n", program, argv[4]);
            return 1;
        }
    } else if (std::remove(argv[4]) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "%s: could not remove %s\n", program, argv[4]);
        return 1;
    }
    const std::string status =
        recorded.exitStatus ? std::to_string(*recorded.exitStatus) : std::string("null");
    std::printf("{\"waits\": %zu, \"exitStatus\": %s, \"list\": %s}\n",
                recorded.framesAtWaits.size(), status.c_str(),
                recorded.listFile ? "true" : "false");
    return 0;
}
