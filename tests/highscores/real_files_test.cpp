// The end of a game against the real file system, in real processes: games
// that end together in one directory, a game killed while it makes the first
// list, a file-size limit and a link planted by another user. Each game runs
// in a child process of its own, in its own current directory, with the same
// POSIX file calls the window host makes.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "highscores/top_ten.h"
#include "hosts/posix/files.h"
#include "tests/support/test_game.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace posix = hosts::posix;
using Bytes = std::vector<std::uint8_t>;
using highscores::HighScoreFileName;
using testing_support::fieldText;
using testing_support::nameField;

// The headless host with the window host's file calls.
class RealFilesHost : public hosts::headless::HeadlessHost {
public:
    RealFilesHost() { posix::ignoreFileSizeSignal(); }

    // The game's view: the headless host's own parts and the real files.
    operator platform::Host() { return {*this, *this, *this, files}; }
    posix::Files files;

    // Runs once, as the game waits for the Enter that ends the name (the
    // script then holds that Enter and the final key).
    void waitForEvent() override {
        if (beforeNamesEnter && script.size() == 2) {
            std::exchange(beforeNamesEnter, nullptr)();
        }
        HeadlessHost::waitForEvent();
    }
    std::function<void()> beforeNamesEnter;
    // Where the lines given to the terminal are written as well, if anywhere.
    int problemsTo = -1;
    void reportProblem(std::string_view line) override {
        HeadlessHost::reportProblem(line);
        if (problemsTo >= 0) {
            const std::string text = std::string(line) + "\n";
            (void)!::write(problemsTo, text.data(), text.size());
        }
    }
};

// How a child's game is set up beyond its directory, total and name.
struct ChildOptions {
    int problemsTo = -1;
    int lockWaitMilliseconds = posix::LockWaitMilliseconds;
    // Where the list's ten lines, as the final screen shows them, are
    // written once the phase has ended, if anywhere.
    int listTo = -1;
};

// What a child's game ended with, as its exit status: 10 plus the lines it
// gave the terminal when the phase ran to its end, 1 when it did not.
constexpr int Ended = 10;

// One game's last phase in the current directory, in this (child) process.
[[noreturn]] void playLastPhase(const std::string& directory, std::int16_t total,
                                std::string_view name, std::function<void()> beforeNamesEnter,
                                ChildOptions options = {}) {
    if (chdir(directory.c_str()) != 0) {
        _exit(2);
    }
    RealFilesHost host;
    host.problemsTo = options.problemsTo;
    host.files.lockWaitMilliseconds = options.lockWaitMilliseconds;
    const auto game = std::make_unique<game::Game>(host);
    testing_support::prepareGame(*game);
    for (int row = 1; row <= game::ScoreRow::Count; ++row) {
        game->state.rowUsed[row] = 1;
    }
    game->state.rowScore[game::ScoreRow::Chance] = total;
    game->state.rowScore[game::ScoreRow::GrandTotal] = total;
    host.addScript(std::string(name) + " <Enter> <Shift>");
    host.beforeNamesEnter = std::move(beforeNamesEnter);
    try {
        highscores::runHighScores(*game);
    } catch (...) {
        _exit(1);
    }
    if (options.listTo >= 0 && host.lastPresented) {
        std::string lines;
        for (int row = 2; row <= 11; ++row) {
            lines += testing_support::readText(*host.lastPresented, row, 1, 19) + "\n";
        }
        (void)!::write(options.listTo, lines.data(), lines.size());
    }
    _exit(Ended + static_cast<int>(host.problems.size()));
}

// A child process running fn; its pid.
pid_t startChild(const std::function<void()>& fn) {
    const pid_t child = fork();
    if (child == 0) {
        fn();
        _exit(3);
    }
    return child;
}

int waitStatus(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class RealFiles : public testing::Test {
protected:
    void SetUp() override {
        // Not the sticky temporary directory itself: there the kernel's own
        // link protection would refuse what the game must refuse.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-real-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        root = pattern;
        game::buildCipherAlphabet(alphabet);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::string freshDirectory(const std::string& name) const {
        const std::string directory = root + "/" + name;
        std::filesystem::create_directory(directory);
        return directory;
    }
    static std::optional<Bytes> contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    Bytes imageOf(const game::HighScoreTable& table) const {
        const highscores::HighScoreImage image = highscores::imageOfTable(alphabet, table);
        return {image.begin(), image.end()};
    }
    game::HighScoreTable tableOf(const Bytes& bytes) const {
        highscores::HighScoreImage image{};
        std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
        return highscores::tableOfImage(alphabet, image);
    }
    static game::HighScoreTable defaults() {
        game::HighScoreTable table;
        for (game::HighScoreEntry& entry : table.items) {
            entry = {nameField("Ei tulosta"), 0};
        }
        return table;
    }
    static std::set<std::string> namesIn(const std::string& directory) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // Everything until the other end closes.
    static std::string readAll(int fd) {
        std::string text;
        char byte = 0;
        while (read(fd, &byte, 1) == 1) {
            text += byte;
        }
        close(fd);
        return text;
    }
    static bool holds(const game::HighScoreTable& table, std::string_view name, double score) {
        return std::any_of(table.items.begin(), table.items.end(), [&](const auto& entry) {
            return fieldText(entry.name) == fieldText(nameField(name)) && entry.score == score;
        });
    }

    std::string root;
    game::CipherAlphabet alphabet;
};

// Both games have read the list and wait for the Enter of their names; then
// both go on at the same moment.
TEST_F(RealFiles, TwoGamesEndingTogetherBothKeepTheirEntries) {
    constexpr int Pairs = 20;
    int lost = 0;
    for (int pair = 0; pair < Pairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        const std::string directory = freshDirectory("pair" + std::to_string(pair));
        // Half the pairs start without a file, and both make the first one.
        if (pair % 2 == 1) {
            write(directory + "/vornakip.dat", imageOf(defaults()));
        }
        int ready[2];
        int go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const auto atTheName = [&] {
            close(go[1]);
            const char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            char released = 0;
            (void)!::read(go[0], &released, 1);
        };
        const pid_t first = startChild([&] { playLastPhase(directory, 101, "Eka", atTheName); });
        const pid_t second = startChild([&] { playLastPhase(directory, 202, "Toka", atTheName); });
        close(ready[1]);
        close(go[0]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        close(go[1]); // both at once
        close(ready[0]);
        for (const pid_t child : {first, second}) {
            const int status = waitStatus(child);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), Ended) << "a clean save says nothing";
        }
        const std::optional<Bytes> saved = contents(directory + "/vornakip.dat");
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->size(), 200U);
        const game::HighScoreTable list = tableOf(*saved);
        lost += (holds(list, "Eka", 101) ? 0 : 1) + (holds(list, "Toka", 202) ? 0 : 1);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1)
            << "nothing but the list is left in the directory";
    }
    EXPECT_EQ(lost, 0);
    std::cout << Pairs << " pairs of games ending together lost " << lost << " entries\n";
}

// Killed at any moment after the name's Enter, a game that makes the first
// list leaves either no file or the whole list, and nothing else.
TEST_F(RealFiles, AGameKilledWhileMakingTheFirstListLeavesNoneOrAll) {
    constexpr int Runs = 150;
    int none = 0;
    int whole = 0;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string directory = freshDirectory("kill" + std::to_string(run));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = startChild([&] {
            playLastPhase(directory, 150, "Kuollut", [&] {
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
            });
        });
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        // From at once to well after the save, 3 µs further each run.
        usleep(static_cast<useconds_t>(3 * run));
        kill(child, SIGKILL);
        waitStatus(child);

        const std::optional<Bytes> saved = contents(directory + "/vornakip.dat");
        const auto entries = std::distance(std::filesystem::directory_iterator(directory), {});
        if (!saved) {
            EXPECT_EQ(entries, 0);
            ++none;
            continue;
        }
        EXPECT_EQ(entries, 1);
        ASSERT_EQ(saved->size(), 200U);
        EXPECT_TRUE(holds(tableOf(*saved), "Kuollut", 150));
        ++whole;
    }
    EXPECT_EQ(none + whole, Runs);
    std::cout << Runs << " games killed after the name: " << none << " left no file, " << whole
              << " the whole list, none anything else\n";
}

// A file-size limit of 100 bytes: the write of the 200-byte list stops half
// way, the old bytes go back, and the game ends as usual and says so.
TEST_F(RealFiles, AFileSizeLimitIsAFailedSaveThatIsUndone) {
    const std::string directory = freshDirectory("limit");
    game::HighScoreTable old = defaults();
    old[1] = {nameField("Vanha"), 50};
    const Bytes before = imageOf(old);
    write(directory + "/vornakip.dat", before);
    const pid_t child = startChild([&] {
        const rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(4);
        }
        playLastPhase(directory, 120, "Raja", nullptr);
    });
    const int status = waitStatus(child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), Ended + 1) << "one line says the list was not saved";
    EXPECT_EQ(contents(directory + "/vornakip.dat"), before);
}

// A link of the list's name is followed only when the player owns it.
TEST_F(RealFiles, OnlyThePlayersOwnLinkIsFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a link owned by another user can be made only as root";
    }
    const Bytes victim = {'e', 'x', 'p', 'o', 'r', 't', ' ', 'P', 'S', '1', '\n'};
    enum class Way { Planted, OwnToPlanted, Own };
    for (const Way way : {Way::Planted, Way::OwnToPlanted, Way::Own}) {
        const bool planted = way != Way::Own;
        const char* const names[] = {"planted", "own-to-planted", "own"};
        const char* const wayName = names[static_cast<int>(way)];
        SCOPED_TRACE(wayName);
        const std::string directory = freshDirectory(wayName);
        const std::string target =
            freshDirectory(std::string(planted ? "victim-" : "elsewhere-") + wayName) + "/list";
        write(target, planted ? victim : imageOf(defaults()));
        const std::string link = directory + "/vornakip.dat";
        // The player's own link to another user's, which leads to the file.
        const std::string planter = directory + "/planted";
        ASSERT_EQ(
            symlink(target.c_str(), way == Way::OwnToPlanted ? planter.c_str() : link.c_str()), 0);
        if (way == Way::OwnToPlanted) {
            ASSERT_EQ(symlink("planted", link.c_str()), 0);
        }
        if (planted) {
            const std::string& foreign = way == Way::OwnToPlanted ? planter : link;
            ASSERT_EQ(lchown(foreign.c_str(), 65534, 65534), 0) << std::strerror(errno);
        }
        const pid_t child = startChild([&] { playLastPhase(directory, 120, "Uhri", nullptr); });
        const int status = waitStatus(child);
        ASSERT_TRUE(WIFEXITED(status));
        if (planted) {
            EXPECT_EQ(WEXITSTATUS(status), Ended + 1) << "the list was shown but not saved";
            EXPECT_EQ(contents(target), victim);
        } else {
            EXPECT_EQ(WEXITSTATUS(status), Ended);
            const std::optional<Bytes> saved = contents(target);
            ASSERT_TRUE(saved.has_value());
            EXPECT_TRUE(holds(tableOf(*saved), "Uhri", 120));
        }
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself stays";
    }
}

// Everything that keeps a list from being read goes by one rule, another
// user's link as much as a file the player may not read: the list shown is
// the one the game started the phase with (no entry of the file, no default
// entry either), nothing is written, and one line says why.
TEST_F(RealFiles, EveryListThatCannotBeReadIsShownAlike) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a link owned by another user can be made only as root";
    }
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    game::HighScoreTable stored = defaults();
    stored[1] = {nameField("Toinen"), 300};
    const Bytes list = imageOf(stored);
    struct Case {
        const char* what;
        std::function<void(const std::string& directory)> make;
        bool asNobody;
        const char* reason;
    };
    const Case cases[] = {
        {"another user's link to a list of the player's",
         [&](const std::string& directory) {
             write(directory + "/list", list);
             (void)!symlink("list", (directory + "/vornakip.dat").c_str());
             (void)!lchown((directory + "/vornakip.dat").c_str(), 65534, 65534);
         },
         false, "Operation not permitted"},
        {"a list the player may not read",
         [&](const std::string& directory) {
             write(directory + "/vornakip.dat", list);
             chmod((directory + "/vornakip.dat").c_str(), 0000);
         },
         true, "Permission denied"},
        {"41 links of the player's in a row",
         [&](const std::string& directory) {
             write(directory + "/list", list);
             std::string previous = "list";
             for (int link = 1; link <= 41; ++link) {
                 const std::string name = link == 41 ? "vornakip.dat" : "l" + std::to_string(link);
                 (void)!symlink(previous.c_str(), (directory + "/" + name).c_str());
                 previous = name;
             }
         },
         false, "Too many levels of symbolic links"},
    };
    // The entry typed, then nine places of 12 zero bytes and 0.
    std::string expected = "Nimi           120 \n";
    for (int place = 2; place <= 10; ++place) {
        expected += std::string(15, ' ') + "0   \n";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string directory = freshDirectory(std::to_string(&c - cases));
        ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
        c.make(directory);
        const std::set<std::string> before = namesIn(directory);
        int lines[2];
        int shown[2];
        ASSERT_EQ(pipe(lines), 0);
        ASSERT_EQ(pipe(shown), 0);
        const pid_t child = startChild([&] {
            close(lines[0]);
            close(shown[0]);
            if (c.asNobody && (setgid(65534) != 0 || setuid(65534) != 0)) {
                _exit(4);
            }
            playLastPhase(directory, 120, "Nimi", nullptr, {lines[1], {}, shown[1]});
        });
        close(lines[1]);
        close(shown[1]);
        const std::string said = readAll(lines[0]);
        const std::string listShown = readAll(shown[0]);
        const int status = waitStatus(child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), Ended + 1);
        EXPECT_EQ(listShown, expected);
        EXPECT_EQ(said, std::string("the top-ten list in vornakip.dat could not be read (") +
                            c.reason + "), so it was not saved\n");
        EXPECT_EQ(namesIn(directory), before) << "something was made beside it";
        const std::string target =
            directory +
            (std::filesystem::is_symlink(directory + "/vornakip.dat") ? "/list" : "/vornakip.dat");
        EXPECT_EQ(contents(target), list) << "the list was written";
    }
}

// Whatever stands under the list's name that is no ordinary file: the list
// is shown from the defaults, nothing is written anywhere, and one line
// says what is there.
TEST_F(RealFiles, WhatIsNoOrdinaryFileIsNamedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string& name)> make;
        const char* reason;
    };
    const auto linkTo = [](const std::string& target) {
        return [target](const std::string& name) { (void)!symlink(target.c_str(), name.c_str()); };
    };
    const Case cases[] = {
        {"directory", [](const std::string& name) { std::filesystem::create_directory(name); },
         "it is a directory"},
        {"fifo", [](const std::string& name) { (void)!mkfifo(name.c_str(), 0644); },
         "it is not a regular file (a FIFO)"},
        {"socket", [](const std::string& name) { (void)!mknod(name.c_str(), S_IFSOCK | 0644, 0); },
         "it is not a regular file (a socket)"},
        {"dangling", linkTo("nowhere"), "it is a symbolic link to nothing"},
        {"to-directory", linkTo("."), "it is a symbolic link to a directory"},
        {"to-full", linkTo("/dev/full"), "it is a symbolic link to a device"},
        {"to-zero", linkTo("/dev/zero"), "it is a symbolic link to a device"},
        {"to-null", linkTo("/dev/null"), "it is a symbolic link to a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string directory = freshDirectory(c.what);
        const std::string name = directory + "/vornakip.dat";
        c.make(name);
        std::error_code error;
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(name, error)));
        int lines[2];
        ASSERT_EQ(pipe(lines), 0);
        const pid_t child = startChild([&] {
            close(lines[0]);
            playLastPhase(directory, 120, "Nimi", nullptr, {lines[1]});
        });
        close(lines[1]);
        std::string said;
        char byte = 0;
        while (read(lines[0], &byte, 1) == 1) {
            said += byte;
        }
        close(lines[0]);
        const int status = waitStatus(child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), Ended + 1);
        EXPECT_EQ(said, std::string("the top-ten list could not be saved in vornakip.dat: ") +
                            c.reason + "\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1)
            << "nothing was made beside it";
    }
}

// Another game holds the lock for longer than the wait: this one shows the
// list, leaves the file as it is, and says why. (The wait is cut short here
// so that the test need not wait the game's ten seconds.)
TEST_F(RealFiles, AListAnotherGameKeepsLockedIsLeftAsItIs) {
    const std::string directory = freshDirectory("locked");
    game::HighScoreTable old = defaults();
    old[1] = {nameField("Toinen"), 300};
    const Bytes before = imageOf(old);
    const std::string list = directory + "/vornakip.dat";
    write(list, before);
    const int other = open(list.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    int lines[2];
    ASSERT_EQ(pipe(lines), 0);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = startChild([&] {
        close(lines[0]);
        playLastPhase(directory, 120, "Nimi", nullptr, {lines[1], 50});
    });
    close(lines[1]);
    std::string said;
    char byte = 0;
    while (read(lines[0], &byte, 1) == 1) {
        said += byte;
    }
    close(lines[0]);
    const int status = waitStatus(child);
    const auto took = std::chrono::steady_clock::now() - started;
    close(other);
    // The wait of 50 ms and what a busy machine adds: never 50 seconds.
    EXPECT_LT(took, std::chrono::seconds(5))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), Ended + 1);
    EXPECT_EQ(said, "the top-ten list could not be saved in vornakip.dat: another game kept it "
                    "locked for 10 seconds\n");
    EXPECT_EQ(contents(list), before);
}

} // namespace
