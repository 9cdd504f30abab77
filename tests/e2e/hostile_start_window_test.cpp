// The real game started the way a careless or hostile caller may start it:
// under a file-size limit that refuses its save, with standard error a pipe
// that nobody reads any more, with SIGHUP and SIGINT ignored as nohup leaves
// them, with its standard descriptors closed, and ended by SIGTERM while
// another game holds the list's lock.
#include "highscores/high_score_file.h"
#include "state/state.h"
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::caption;
using e2e::Picture;
using e2e::TypedName;
using testing_support::padded;

// A descriptor of the test's, closed when it goes.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void reset() {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
};

// A score of 1 or more enters a list of the default entries.
const TypedName Player{{"R", "a", "j", "a"}, padded("Raja")};

class HostileStart : public e2e::GameWindowTest {
protected:
    std::vector<std::uint8_t> listBytes() const {
        std::ifstream in(highScoreFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The names in the scratch directory, sorted.
    std::vector<std::string> filesInScratch() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A whole game up to the top-ten list, the name entered.
    void playToTheList() {
        const std::optional<int> score = playToTheNamePrompt();
        ASSERT_TRUE(score);
        ASSERT_NO_FATAL_FAILURE(enterName(Player));
        ASSERT_NO_FATAL_FAILURE(expectListShown({{Player.stored, *score}}));
    }
};

// How the save is refused, and where the game reports it.
struct RefusedSave {
    const char* name;
    bool listExists;         // an old list to write over in place, or none
    bool errorToAClosedPipe; // standard error a pipe whose read end is closed
};

class FileSizeLimit : public HostileStart, public testing::WithParamInterface<RefusedSave> {};

// With RLIMIT_FSIZE at 100 bytes, no 200-byte list gets written: the save
// fails (SIGXFSZ must not end the game), an old list keeps its bytes, a new
// one leaves no file behind, and the failure is one line on standard error.
// The game then ends normally, even when that line goes to a pipe that
// nobody reads any more (SIGPIPE must not end it either).
TEST_P(FileSizeLimit, TheSaveFailsWithOneLineAndTheOldBytesStay) {
    std::vector<std::uint8_t> before;
    if (GetParam().listExists) {
        const highscores::HighScoreImage image = writeList({});
        before.assign(image.begin(), image.end());
    }
    Descriptor errorPipe;
    if (GetParam().errorToAClosedPipe) {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        errorPipe.fd = ends[1];
        errorFd = ends[1];
    }
    launcher = {"prlimit", "--fsize=100"};
    ASSERT_NO_FATAL_FAILURE(startGame());
    // The game's end of the pipe is the only one left.
    errorPipe.reset();
    errorFd = -1;
    ASSERT_NO_FATAL_FAILURE(playToTheList());
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    // Nor is the record's line, longer than the limit; standard error, a
    // file under the same limit, holds the first 100 bytes of what is said.
    const std::string said = "jatsi: the top-ten list could not be saved in vornakip.dat: "
                             "File too large\n"
                             "jatsi: the game could not be recorded in " +
                             dataHome + "/jatsi/games.jsonl: File too large\n";
    expectEndedWith(0, GetParam().errorToAClosedPipe ? "" : said.substr(0, 100));
    std::vector<std::string> files;
    if (!GetParam().errorToAClosedPipe) {
        files.emplace_back("stderr.txt");
    }
    if (GetParam().listExists) {
        EXPECT_EQ(listBytes(), before) << "the old list changed";
        files.emplace_back("vornakip.dat");
    }
    EXPECT_EQ(filesInScratch(), files) << "a new list or a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(EveryWay, FileSizeLimit,
                         testing::Values(RefusedSave{"NewList", false, false},
                                         RefusedSave{"OldList", true, false},
                                         RefusedSave{"OldListReportToAClosedPipe", true, true}),
                         [](const testing::TestParamInfo<RefusedSave>& save) {
                             return std::string(save.param.name);
                         });

// Whether a signal is ignored in a process, as /proc shows its dispositions.
bool ignoredIn(pid_t process, int signal) {
    std::ifstream in("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("SigIgn:")) {
            const std::uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1) & 1U) != 0;
        }
    }
    ADD_FAILURE() << "no SigIgn line for process " << process;
    return false;
}

// Started as nohup starts it, with SIGHUP and SIGINT ignored: they stay
// ignored, and a game that gets them goes on and ends normally.
TEST_F(HostileStart, SignalsIgnoredAtTheStartStayIgnored) {
    launcher = {"sh", "-c", "trap '' HUP INT; exec \"$@\"", "sh"};
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<Picture> start =
        waitForPicture("the first hold choice",
                       [](const Picture& picture) { return caption(picture) == "Heitto1"; });
    ASSERT_TRUE(start);
    EXPECT_TRUE(ignoredIn(game.pid(), SIGHUP));
    EXPECT_TRUE(ignoredIn(game.pid(), SIGINT));
    EXPECT_FALSE(ignoredIn(game.pid(), SIGTERM));
    ASSERT_EQ(kill(game.pid(), SIGHUP), 0);
    ASSERT_EQ(kill(game.pid(), SIGINT), 0);
    // A key after the signals still counts: the mark above die 1 shows.
    ASSERT_NO_FATAL_FAILURE(press({"1"}));
    ASSERT_TRUE(waitForPicture("the mark above die 1", [](const Picture& picture) {
        return caption(picture) == "Heitto1" && e2e::holdMarkShown(picture, 1);
    }));
    // Escape in the category menu ends the game.
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    ASSERT_TRUE(waitForPicture("the category menu", [](const Picture& picture) {
        return caption(picture) == "Heitto3" &&
               testing_support::readText(picture.pixels, 1, 1, 3) == "1) ";
    }));
    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    expectEndedWith(0);
}

// Started with standard error closed ("jatsi --speak 2>&-"), or all three
// standard descriptors: the game finds each one open on /dev/null, so that
// no connection of its own takes that number and gets the line it says
// there (no speech service here). The window shows and answers keys, and
// the game ends as usual.
TEST_F(HostileStart, ClosedStandardDescriptorsAreOpenedOnDevNull) {
    struct Case {
        const char* closed;
        const char* redirections;
    };
    const Case cases[] = {
        {"standard error", "2>&-"},
        {"standard input, output and error", "0<&- 1>&- 2>&-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        launcher = {"sh", "-c", std::string("exec \"$@\" ") + c.redirections, "sh"};
        gameArguments = {"--speak"};
        environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + scratch + "/no-speechd.sock"};
        ASSERT_NO_FATAL_FAILURE(startGame());
        const std::optional<Picture> start =
            waitForPicture("the first hold choice",
                           [](const Picture& picture) { return caption(picture) == "Heitto1"; });
        ASSERT_TRUE(start);
        const std::string descriptors = "/proc/" + std::to_string(game.pid()) + "/fd/";
        for (const char* standard : {"0", "1", "2"}) {
            std::error_code error;
            EXPECT_EQ(std::filesystem::read_symlink(descriptors + standard, error), "/dev/null")
                << "descriptor " << standard << ": " << error.message();
        }
        ASSERT_NO_FATAL_FAILURE(press({"1"}));
        ASSERT_TRUE(waitForPicture("the mark above die 1", [](const Picture& picture) {
            return caption(picture) == "Heitto1" && e2e::holdMarkShown(picture, 1);
        }));
        ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
        ASSERT_TRUE(waitForPicture("the category menu", [](const Picture& picture) {
            return caption(picture) == "Heitto3" &&
                   testing_support::readText(picture.pixels, 1, 1, 3) == "1) ";
        }));
        ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
        // Nothing reaches the test's file: the game's standard error is not it.
        ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
    }
}

// Another game holds the list's lock when this one comes to save: SIGTERM
// while it waits ends it with 143, and the list keeps its old 200 bytes,
// neither written over nor cut short.
TEST_F(HostileStart, SigtermWhileTheLockIsHeldLeavesTheListWhole) {
    const highscores::HighScoreImage image = writeList({});
    const std::vector<std::uint8_t> before(image.begin(), image.end());
    // Held as another game holds it while it saves.
    Descriptor held(open(highScoreFile().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(held.fd, 0);
    ASSERT_EQ(flock(held.fd, LOCK_EX), 0);

    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<int> score = playToTheNamePrompt();
    ASSERT_TRUE(score);
    ASSERT_NO_FATAL_FAILURE(enterName(Player));
    // Once the name is in, the game opens the list to lock it.
    const std::string descriptors = "/proc/" + std::to_string(game.pid()) + "/fd";
    const auto listOpen = [&] {
        std::error_code error;
        for (const auto& fd : std::filesystem::directory_iterator(descriptors, error)) {
            if (std::filesystem::read_symlink(fd.path(), error) == highScoreFile()) {
                return true;
            }
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
    while (!listOpen()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the game never opened the list";
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    const std::optional<e2e::ExitStatus> status = game.waitForExit(e2e::ExitTimeout);
    held.reset();
    ASSERT_TRUE(status) << "the game is still running";
    EXPECT_TRUE(status->exited) << "ended by signal " << status->code;
    EXPECT_EQ(status->code, 128 + SIGTERM);
    EXPECT_EQ(listBytes(), before) << "the list changed";
    EXPECT_EQ(errorOutput(), "");
}

} // namespace
