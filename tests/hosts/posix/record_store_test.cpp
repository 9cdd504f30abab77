// The desktop's record file on the real file system: what keeping a game
// does with each file it may find, and two games ending together.
#include "hosts/posix/record_store.h"
#include "tests/record/sample_records.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace posix = hosts::posix;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// keepRecord in a child process with the file-size limit given (none for
// 0), the way a full disk stops a write; what it said comes back.
std::string keptInChild(const std::string& path, const record::GameRecord& game, rlim_t limit) {
    int pipes[2];
    if (pipe(pipes) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        if (limit > 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited{};
            getrlimit(RLIMIT_FSIZE, &limited);
            limited.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        const std::string said = posix::keepRecord(path, game);
        const ssize_t written = write(pipes[1], said.data(), said.size());
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(pipes[1]);
    std::string said;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipes[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return said;
}

class RecordStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-record-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
        file = posix::recordPath((directory + "/data").c_str(), nullptr);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    std::string directory;
    std::string file;
};

TEST_F(RecordStore, LiesUnderTheDataHomeOrTheHome) {
    EXPECT_EQ(posix::recordPath("/d", "/h"), "/d/jatsi/games.jsonl");
    EXPECT_EQ(posix::recordPath(nullptr, "/h"), "/h/.local/share/jatsi/games.jsonl");
    // A relative data home is ignored, as the base directories say.
    EXPECT_EQ(posix::recordPath("rel", "/h"), "/h/.local/share/jatsi/games.jsonl");
    EXPECT_EQ(posix::recordPath("", nullptr), "");
}

TEST_F(RecordStore, KeepsTheGameOrLeavesTheFileAsItIs) {
    const record::GameRecord game = record_test::sampleGame(222);
    const std::string line = record::recordLine(game) + "\n";
    const std::string earlier = record::recordLine(record_test::sampleGame(111)) + "\n";
    enum class Setup { None, OwnLink, PlantedLink, ReadOnly, FullDisk, Directory };
    struct Case {
        const char* name;
        std::optional<std::string> before;
        Setup setup;
        // What the file holds after; none: as before.
        std::optional<std::string> after;
        // Part of what is said; empty when the game is kept.
        std::string said;
    };
    const std::string cut = earlier.substr(0, 30);
    const std::string newer = R"({"format":"jatsi-game","version":9})"
                              "\n";
    const Case cases[] = {
        {"no file, no directory", std::nullopt, Setup::None, line, ""},
        {"an empty file", "", Setup::None, line, ""},
        {"a game", earlier, Setup::None, earlier + line, ""},
        {"a line cut short", earlier + cut, Setup::None, earlier + cut + "\n" + line, ""},
        {"garbage", earlier + "garbage\n", Setup::None, earlier + "garbage\n" + line, ""},
        {"a newer version", earlier + newer, Setup::None, earlier + newer + line, ""},
        {"another program's file", "[window]\nwidth=3\n", Setup::None, std::nullopt,
         "is not a record of Jatsi's games and is left as it is"},
        {"the player's own link", earlier, Setup::OwnLink, earlier + line, ""},
        {"a link another user planted", earlier, Setup::PlantedLink, std::nullopt,
         "Operation not permitted"},
        {"a read-only file", earlier, Setup::ReadOnly, std::nullopt, "Permission denied"},
        {"a full disk", earlier, Setup::FullDisk, std::nullopt, "could not be recorded"},
        {"a directory of that name", std::nullopt, Setup::Directory, std::nullopt,
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(directory + "/data");
        const std::string folder = directory + "/data/jatsi";
        // Where the bytes lie: the link's target for the links.
        std::string holder = file;
        if (c.before || c.setup != Setup::None) {
            std::filesystem::create_directories(folder);
        }
        if (c.setup == Setup::OwnLink || c.setup == Setup::PlantedLink) {
            holder = folder + "/elsewhere.jsonl";
            ASSERT_EQ(symlink("elsewhere.jsonl", file.c_str()), 0) << std::strerror(errno);
        }
        if (c.setup == Setup::PlantedLink) {
            if (geteuid() != 0) {
                continue;
            }
            ASSERT_EQ(lchown(file.c_str(), 65534, 65534), 0) << std::strerror(errno);
        }
        if (c.setup == Setup::Directory) {
            std::filesystem::create_directories(file);
        }
        if (c.before) {
            writeWhole(holder, *c.before);
        }
        if (c.setup == Setup::ReadOnly) {
            if (geteuid() == 0) {
                continue;
            }
            chmod(holder.c_str(), 0444);
        }
        const rlim_t limit =
            c.setup == Setup::FullDisk ? static_cast<rlim_t>(c.before->size() + 20) : 0;
        const std::string said = keptInChild(file, game, limit);
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            // One line.
            EXPECT_EQ(said.find('\n'), std::string::npos) << said;
        }
        if (c.setup != Setup::Directory) {
            EXPECT_EQ(readWhole(holder), c.after ? *c.after : c.before.value_or(""));
        }
        // What reads it back finds every whole game.
        if (c.after) {
            const posix::ReadRecords read = posix::readRecords(file);
            EXPECT_EQ(read.problem, "");
            ASSERT_FALSE(read.file.games.empty());
            EXPECT_EQ(read.file.games.back(), game);
        }
    }
}

TEST_F(RecordStore, ReadingSaysWhyNot) {
    EXPECT_EQ(posix::readRecords(file).problem, "") << "a missing record is an empty one";
    std::filesystem::create_directories(directory + "/data/jatsi");
    writeWhole(file, "# notes\n");
    const posix::ReadRecords foreign = posix::readRecords(file);
    EXPECT_TRUE(foreign.file.foreign);
    EXPECT_EQ(foreign.problem, file + " is not a record of Jatsi's games");
}

TEST_F(RecordStore, TwoGamesEndingTogetherKeepBothRecords) {
    constexpr int Games = 40;
    // Two processes, each keeping games as fast as it can: no line of one
    // lands within a line of the other, and none is lost.
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            bool kept = true;
            for (int g = 0; g < Games; ++g) {
                kept =
                    posix::keepRecord(file, record_test::sampleGame(100 + c * 100 + g)).empty() &&
                    kept;
            }
            _exit(kept ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const posix::ReadRecords read = posix::readRecords(file);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.file.damaged, 0);
    EXPECT_FALSE(read.file.cutShort);
    ASSERT_EQ(read.file.games.size(), 2U * Games);
    std::vector<int> scores;
    for (const record::GameRecord& game : read.file.games) {
        scores.push_back(game.score);
    }
    std::sort(scores.begin(), scores.end());
    for (int g = 0; g < 2 * Games; ++g) {
        EXPECT_EQ(scores[static_cast<std::size_t>(g)], 100 + (g / Games) * 100 + g % Games);
    }
}

} // namespace
