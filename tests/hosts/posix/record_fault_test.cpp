// Keeping a game's record killed, or failed, at each system call it makes:
// this program defines the file calls itself (mkdir, openat, fstat, flock,
// pread, write, fsync, ftruncate, close), so that the record's calls reach
// them first. A forked child runs the real keepRecord with the calls counted
// from its start; at call N it is killed with SIGKILL, or the call fails
// with an errno a real system gives, and is otherwise passed on to the C
// library's. Whatever happens, every earlier game stays as it was, the file
// stays a record the game reads, at most the game being kept is missing or
// is a cut line the reader ignores, and the next game is kept after it.
#include "hosts/posix/record_store.h"
#include "tests/record/sample_records.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What happens at one counted call.
enum class Act {
    // Killed before the call is made.
    Kill,
    // The call fails with error, once; the calls after it go through.
    Fail,
    // A write: the first half of its bytes reach the file, then the
    // process is killed (a crash in the middle of the write).
    HalfThenKill,
    // A write: half of its bytes go in and it says so, as a disk that
    // fills up does; every later write fails with ENOSPC.
    HalfThenFull,
};

struct Fault {
    int at = 0;
    Act act = Act::Kill;
    int error = 0;
};

// The child's plan and what it has seen; the parent never arms it.
bool armed = false;
std::vector<Fault> faults;
int calls = 0;
bool diskFull = false;
std::vector<std::string> trace;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The fault planned at this call, counting it; a kill happens here.
const Fault* faultAt(const char* name) {
    if (!armed) {
        return nullptr;
    }
    ++calls;
    trace.emplace_back(name);
    for (const Fault& fault : faults) {
        if (fault.at == calls) {
            if (fault.act == Act::Kill) {
                raise(SIGKILL);
            }
            return &fault;
        }
    }
    return nullptr;
}

// Whether the call fails here; errno is then set.
bool failsAt(const char* name) {
    const Fault* fault = faultAt(name);
    if (fault != nullptr && fault->act == Act::Fail) {
        errno = fault->error;
        return true;
    }
    return false;
}

} // namespace

extern "C" int mkdir(const char* path, mode_t mode) {
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return failsAt("mkdir") ? -1 : real(path, mode);
}

extern "C" int openat(int directory, const char* name, int flags, ...) {
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return failsAt("openat") ? -1 : real(directory, name, flags, mode);
}

extern "C" int fstat(int handle, struct stat* status) {
    static const auto real = next<int (*)(int, struct stat*)>("fstat");
    return failsAt("fstat") ? -1 : real(handle, status);
}

extern "C" int flock(int handle, int operation) {
    static const auto real = next<int (*)(int, int)>("flock");
    return failsAt("flock") ? -1 : real(handle, operation);
}

extern "C" ssize_t pread(int handle, void* into, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return failsAt("pread") ? -1 : real(handle, into, count, offset);
}

extern "C" ssize_t write(int handle, const void* bytes, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const Fault* fault = faultAt("write");
    if (fault != nullptr && fault->act == Act::Fail) {
        errno = fault->error;
        return -1;
    }
    if (fault != nullptr && fault->act != Act::Kill) {
        const ssize_t moved = real(handle, bytes, count / 2);
        if (fault->act == Act::HalfThenKill) {
            raise(SIGKILL);
        }
        diskFull = true;
        return moved;
    }
    if (armed && diskFull) {
        errno = ENOSPC;
        return -1;
    }
    return real(handle, bytes, count);
}

extern "C" int fsync(int handle) {
    static const auto real = next<int (*)(int)>("fsync");
    return failsAt("fsync") ? -1 : real(handle);
}

extern "C" int ftruncate(int handle, off_t size) {
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return failsAt("ftruncate") ? -1 : real(handle, size);
}

extern "C" int close(int handle) {
    static const auto real = next<int (*)(int)>("close");
    if (failsAt("close")) {
        // A close that fails still releases the descriptor.
        real(handle);
        return -1;
    }
    return real(handle);
}

namespace {

namespace posix = hosts::posix;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string lineOf(const record::GameRecord& game) {
    return record::recordLine(game) + "\n";
}

// What one run of keepRecord in a child came to.
struct Outcome {
    bool killed = false;
    // What keepRecord said, when it returned.
    std::string said;
    // The counted calls it made, in order.
    std::vector<std::string> calls;
};

Outcome keptInChild(const std::string& path, const record::GameRecord& game,
                    const std::vector<Fault>& plan) {
    Outcome outcome;
    int pipes[2];
    if (pipe(pipes) != 0) {
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
        return outcome;
    }
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipes[0]);
        faults = plan;
        armed = true;
        const std::string said = posix::keepRecord(path, game);
        armed = false;
        std::string report = said + '\n';
        for (const std::string& call : trace) {
            report += call + ' ';
        }
        const ssize_t written = ::write(pipes[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipes[1]);
    std::string report;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipes[0], buffer, sizeof buffer)) > 0) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipes[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!outcome.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const std::size_t end = report.find('\n');
        outcome.said = report.substr(0, end);
        std::string_view rest = std::string_view(report).substr(std::min(end + 1, report.size()));
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            outcome.calls.emplace_back(rest.substr(0, blank));
            rest.remove_prefix(std::min(blank + 1, rest.size()));
        }
    }
    return outcome;
}

// What the record holds before the game is kept.
struct Before {
    const char* name;
    // None: not even the directories are there.
    std::optional<std::string> bytes;
    std::vector<record::GameRecord> games;
};

std::vector<Before> befores() {
    const record::GameRecord first = record_test::sampleGame(111);
    const record::GameRecord second = record_test::sampleGame(222, 50, 50);
    const std::string both = lineOf(first) + lineOf(second);
    return {
        {"no record yet", std::nullopt, {}},
        {"two games", both, {first, second}},
        // A crash cut the last line: the new one starts on a line of its own.
        {"a last line cut short", both + lineOf(first).substr(0, 70), {first, second}},
    };
}

class RecordFault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-record-fault-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
        file = posix::recordPath((directory + "/data").c_str(), nullptr);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    void lay(const Before& before) {
        std::filesystem::remove_all(directory + "/data");
        if (before.bytes) {
            std::filesystem::create_directories(directory + "/data/jatsi");
            std::ofstream(file, std::ios::binary) << *before.bytes;
        }
    }

    // The record after a run that may have been killed or failed: the
    // earlier bytes untouched, the earlier games all read back, the new
    // game there whole exactly when it was said to be kept, and the next
    // game kept after whatever the run left.
    void expectSound(const Before& before, const Outcome& outcome) {
        const std::string bytes = readWhole(file);
        const std::string earlier = before.bytes.value_or("");
        EXPECT_TRUE(bytes.starts_with(earlier)) << "an earlier byte changed";
        const posix::ReadRecords read = posix::readRecords(file);
        EXPECT_EQ(read.problem, "");
        std::vector<record::GameRecord> games = before.games;
        const bool kept = !outcome.killed && outcome.said.empty();
        if (kept) {
            games.push_back(game);
            const std::string separator =
                earlier.empty() || earlier.ends_with('\n') ? std::string() : std::string("\n");
            EXPECT_EQ(bytes, earlier + separator + lineOf(game));
        } else if (read.file.games.size() > games.size()) {
            // Killed after its write: the game may be there, whole.
            EXPECT_TRUE(outcome.killed) << "said it was not kept, yet kept: " << outcome.said;
            games.push_back(game);
        }
        EXPECT_EQ(read.file.games, games);

        EXPECT_EQ(posix::keepRecord(file, nextGame), "");
        const posix::ReadRecords after = posix::readRecords(file);
        EXPECT_EQ(after.problem, "");
        games.push_back(nextGame);
        EXPECT_EQ(after.file.games, games);
    }

    // The calls of a clean run from that record.
    std::vector<std::string> cleanCalls(const Before& before) {
        lay(before);
        const Outcome clean = keptInChild(file, game, {});
        EXPECT_FALSE(clean.killed);
        EXPECT_EQ(clean.said, "");
        return clean.calls;
    }

    std::string directory;
    std::string file;
    const record::GameRecord game = record_test::sampleGame(333);
    const record::GameRecord nextGame = record_test::sampleGame(150);
};

TEST_F(RecordFault, TheLineIsWrittenUnderTheLockAndThenFlushed) {
    for (const Before& before : befores()) {
        SCOPED_TRACE(before.name);
        const std::vector<std::string> seen = cleanCalls(before);
        std::vector<std::string> order;
        for (const std::string& call : seen) {
            if (call == "flock" || call == "write" || call == "fsync") {
                order.push_back(call);
            }
        }
        // One lock, one write of the whole line, one flush of the file; a
        // new file's directory is flushed as well, before the lock.
        const std::vector<std::string> once = {"flock", "write", "fsync"};
        const std::vector<std::string> made = {"fsync", "flock", "write", "fsync"};
        EXPECT_EQ(order, before.bytes ? once : made);
    }
}

TEST_F(RecordFault, AKillAtAnyCallLosesNoEarlierGame) {
    for (const Before& before : befores()) {
        SCOPED_TRACE(before.name);
        const std::vector<std::string> seen = cleanCalls(before);
        ASSERT_FALSE(seen.empty());
        for (int at = 1; at <= static_cast<int>(seen.size()); ++at) {
            SCOPED_TRACE("killed at call " + std::to_string(at) + ", " +
                         seen[static_cast<std::size_t>(at - 1)]);
            lay(before);
            const Outcome outcome = keptInChild(file, game, {{at, Act::Kill}});
            EXPECT_TRUE(outcome.killed);
            expectSound(before, outcome);
        }
    }
}

TEST_F(RecordFault, AKillInTheMiddleOfTheWriteLeavesACutLineThatIsIgnored) {
    for (const Before& before : befores()) {
        SCOPED_TRACE(before.name);
        const std::vector<std::string> seen = cleanCalls(before);
        const auto write = std::find(seen.begin(), seen.end(), "write");
        ASSERT_NE(write, seen.end());
        lay(before);
        const int at = static_cast<int>(write - seen.begin()) + 1;
        const Outcome outcome = keptInChild(file, game, {{at, Act::HalfThenKill}});
        EXPECT_TRUE(outcome.killed);
        EXPECT_GT(readWhole(file).size(), before.bytes.value_or("").size());
        expectSound(before, outcome);
    }
}

// A disk that fills up in the middle of the line: the write says how far it
// got and the rest fails, so the line is cut back; and a kill at any call
// of that undoing leaves at most a cut line.
TEST_F(RecordFault, AFullDiskIsUndoneAndAKillWhileUndoingSpoilsNothing) {
    for (const Before& before : befores()) {
        SCOPED_TRACE(before.name);
        const std::vector<std::string> seen = cleanCalls(before);
        const auto write = std::find(seen.begin(), seen.end(), "write");
        ASSERT_NE(write, seen.end());
        const int at = static_cast<int>(write - seen.begin()) + 1;
        lay(before);
        const Outcome full = keptInChild(file, game, {{at, Act::HalfThenFull}});
        ASSERT_FALSE(full.killed);
        EXPECT_EQ(full.said,
                  "the game could not be recorded in " + file + ": " + std::strerror(ENOSPC));
        EXPECT_EQ(readWhole(file), before.bytes.value_or("")) << "the half line is cut back";
        expectSound(before, full);
        for (int kill = at + 1; kill <= static_cast<int>(full.calls.size()); ++kill) {
            SCOPED_TRACE("killed at call " + std::to_string(kill) + ", " +
                         full.calls[static_cast<std::size_t>(kill - 1)]);
            lay(before);
            const Outcome outcome =
                keptInChild(file, game, {{at, Act::HalfThenFull}, {kill, Act::Kill}});
            EXPECT_TRUE(outcome.killed);
            expectSound(before, outcome);
        }
    }
}

// Each call failing with an error a real system gives: EIO anywhere, and
// ENOSPC where a full disk shows (making a directory or the file, the
// write, the flush). The game is then either kept and said so, or not kept
// and said so; nothing else changes.
TEST_F(RecordFault, AFailureAtAnyCallIsSaidAndLeavesTheEarlierGames) {
    for (const Before& before : befores()) {
        SCOPED_TRACE(before.name);
        const std::vector<std::string> seen = cleanCalls(before);
        for (int at = 1; at <= static_cast<int>(seen.size()); ++at) {
            const std::string& call = seen[static_cast<std::size_t>(at - 1)];
            std::vector<int> errors = {EIO};
            if (call == "mkdir" || call == "openat" || call == "write" || call == "fsync") {
                errors.push_back(ENOSPC);
            }
            for (const int error : errors) {
                SCOPED_TRACE("call " + std::to_string(at) + ", " + call +
                             " fails: " + std::strerror(error));
                lay(before);
                const Outcome outcome = keptInChild(file, game, {{at, Act::Fail, error}});
                ASSERT_FALSE(outcome.killed);
                // A flush that fails, of the file or of the directory that
                // holds its new name, leaves the game not surely on the
                // disk: never said to be kept.
                if (call == "fsync") {
                    EXPECT_NE(outcome.said, "");
                }
                if (!outcome.said.empty()) {
                    EXPECT_NE(outcome.said.find(std::strerror(error)), std::string::npos)
                        << outcome.said;
                }
                expectSound(before, outcome);
            }
        }
    }
}

// A signal that cuts a call short is no failure: every call that can be cut
// so is made again, and the game is kept.
TEST_F(RecordFault, ACallCutShortByASignalIsMadeAgain) {
    for (const Before& before : befores()) {
        SCOPED_TRACE(before.name);
        const std::vector<std::string> seen = cleanCalls(before);
        for (int at = 1; at <= static_cast<int>(seen.size()); ++at) {
            const std::string& call = seen[static_cast<std::size_t>(at - 1)];
            // mkdir and fstat never wait, and a close is never made twice.
            if (call == "mkdir" || call == "fstat" || call == "close") {
                continue;
            }
            SCOPED_TRACE("call " + std::to_string(at) + ", " + call + " cut short");
            lay(before);
            const Outcome outcome = keptInChild(file, game, {{at, Act::Fail, EINTR}});
            ASSERT_FALSE(outcome.killed);
            EXPECT_EQ(outcome.said, "");
            expectSound(before, outcome);
        }
    }
}

} // namespace
