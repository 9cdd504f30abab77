// The desktop's record file on the real file system: what keeping a game
// does with each file it may find, and two games ending together.
#include "hosts/posix/record_store.h"
#include "tests/record/sample_records.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace posix = hosts::posix;

// A file that cannot be opened gives an empty string, just as an empty file does, so a test that
// must tell the two apart has to ask whether the file exists.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are there for the next one. An old file is truncated; a missing directory is not made, so
// callers create it first.
void writeWhole(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What said says, run in a child process with the file-size limit given
// (none for 0), the way a full disk stops a write.
std::string saidInChild(const std::function<std::string()>& said, rlim_t limit) {
    // The answer travels through a pipe because the child's memory is its own: a string set there
    // after the fork never shows in the parent.
    int pipes[2];
    if (pipe(pipes) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipes[0]);
        if (limit > 0) {
            // Going past the limit raises SIGXFSZ, which by default ends the process. With it
            // ignored, the write fails with an error instead, which the code under test can then
            // report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limited{};
            getrlimit(RLIMIT_FSIZE, &limited);
            // Only the soft limit is lowered, and only in the child, so the test program and the
            // cases after it keep theirs. The limit holds for regular files and not for pipes, so
            // the answer below still gets through.
            limited.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &limited);
        }
        const std::string line = said();
        const ssize_t written = write(pipes[1], line.data(), line.size());
        // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise be run or printed a second time by the child.
        _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    // The parent has to give up its own write end before reading: read returns 0 only when no
    // process holds that end open, so the loop below would otherwise never finish.
    close(pipes[1]);
    std::string line;
    char buffer[256];
    ssize_t got = 0;
    // Reading to the end comes before waitpid, so a child whose answer is longer than the pipe can
    // hold is not left blocked in write while the parent waits for it.
    while ((got = read(pipes[0], buffer, sizeof buffer)) > 0) {
        line.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return line;
}

// keepRecord in a child process under that limit; what it said comes back.
std::string keptInChild(const std::string& path, const record::GameRecord& game, rlim_t limit) {
    // Capturing by reference is enough: the call is over before saidInChild returns, and the
    // forked child has its own copy of the stack the references point into.
    return saidInChild([&] { return posix::keepRecord(path, game); }, limit);
}

// Each test gets a fresh temporary directory. The record's path lies two levels below it, in
// data/jatsi, and neither level is made here: a test that lays a record first creates them, and
// the others leave that to the code under test.
class RecordStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-record-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, hence the mutable string. A fatal
        // failure in SetUp keeps the test body from running with an empty directory name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
        file = posix::recordPath((directory + "/data").c_str(), nullptr);
    }
    void TearDown() override {
        // The overload taking an error code does not throw on a file system error, so a cleanup
        // that fails does not fail the test.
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
    // With neither a data home nor a home there is nowhere to keep a record, and the empty path
    // says so.
    EXPECT_EQ(posix::recordPath("", nullptr), "");
}

TEST_F(RecordStore, KeepsTheGameOrLeavesTheFileAsItIs) {
    const record::GameRecord game = record_test::sampleGame(222);
    const std::string line = record::recordLine(game) + "\n";
    const std::string earlier = record::recordLine(record_test::sampleGame(111)) + "\n";
    // How the file is prepared beyond its bytes. PlantedLink needs root, to give the link to
    // another user, and ReadOnly needs an ordinary user, since root is not held back by permission
    // bits; so one run covers only one of the two.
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
    // The first 30 bytes of a line, without its line feed. The case using it expects a line feed
    // to be put in before the new game, so that the fragment spoils only itself.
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
        // Every case starts without the data directory, so nothing a former case left, such as a
        // link or a read-only file, reaches the next.
        std::filesystem::remove_all(directory + "/data");
        const std::string folder = directory + "/data/jatsi";
        // Where the bytes lie: the link's target for the links.
        std::string holder = file;
        // Only the first case, with no bytes and no special setup, skips this: there keepRecord
        // has to make the directories itself.
        if (c.before || c.setup != Setup::None) {
            std::filesystem::create_directories(folder);
        }
        if (c.setup == Setup::OwnLink || c.setup == Setup::PlantedLink) {
            holder = folder + "/elsewhere.jsonl";
            // The target is relative, so it is resolved from the link's own directory, where
            // holder lies. The link dangles until writeWhole creates holder below.
            ASSERT_EQ(symlink("elsewhere.jsonl", file.c_str()), 0) << std::strerror(errno);
        }
        if (c.setup == Setup::PlantedLink) {
            if (geteuid() != 0) {
                continue;
            }
            // lchown changes the owner of the link itself; chown would follow it to the target,
            // which does not exist yet.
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
            // This comes after the bytes are written, since the mode would stop writeWhole as
            // well.
            chmod(holder.c_str(), 0444);
        }
        // Room for 20 bytes beyond what is there, less than a line needs. With 300 bytes before,
        // the limit would be 320: the write can put in 20 bytes and no more, and the file must
        // still end up with its 300. No other case has a limit.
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
        // A directory has no bytes to compare; for that setup only the message is checked.
        if (c.setup != Setup::Directory) {
            // Read through holder, so for a link this shows whether the target changed. A refused
            // game must leave the earlier bytes exactly as they were.
            EXPECT_EQ(readWhole(holder), c.after ? *c.after : c.before.value_or(""));
        }
        // What reads it back finds every whole game.
        if (c.after) {
            const posix::ReadRecords read = posix::readRecords(file);
            EXPECT_EQ(read.problem, "");
            ASSERT_FALSE(read.file.games.empty());
            // The game just kept is the last one read, whatever garbage, cut line or newer version
            // stands before it.
            EXPECT_EQ(read.file.games.back(), game);
        }
    }
}

TEST_F(RecordStore, ReadingSaysWhyNot) {
    EXPECT_EQ(posix::readRecords(file).problem, "") << "a missing record is an empty one";
    std::filesystem::create_directories(directory + "/data/jatsi");
    writeWhole(file, "# notes\n");
    const posix::ReadRecords foreign = posix::readRecords(file);
    // The foreign flag and the message are both checked: the flag is for code to act on, the
    // message names the file for the player.
    EXPECT_TRUE(foreign.file.foreign);
    EXPECT_EQ(foreign.problem, file + " is not a record of Jatsi's games");
}

TEST_F(RecordStore, TwoGamesEndingTogetherKeepBothRecords) {
    constexpr int Games = 40;
    // Two processes, each keeping games as fast as it can: no line of one
    // lands within a line of the other, and none is lost.
    pid_t children[2];
    // The directories are not there yet, so the two processes also compete to create them and the
    // file, not only to append.
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            bool kept = true;
            for (int g = 0; g < Games; ++g) {
                // keepRecord stands to the left of &&, so it is called for every game even after
                // one has failed; with kept first, a single failure would skip the rest.
                kept =
                    posix::keepRecord(file, record_test::sampleGame(100 + c * 100 + g)).empty() &&
                    kept;
            }
            // A failed expectation in the child would stay in the child's memory, so the result
            // goes back as the exit status.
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
    // How the two processes' lines interleave differs from run to run, so the scores are sorted
    // before they are compared.
    std::sort(scores.begin(), scores.end());
    for (int g = 0; g < 2 * Games; ++g) {
        // The first child keeps 100 to 139 and the second 200 to 239. At g = 45 the expected score
        // is 100 + 1 * 100 + 5 = 205. A lost game or one kept twice shifts the sorted list and
        // shows here.
        EXPECT_EQ(scores[static_cast<std::size_t>(g)], 100 + (g / Games) * 100 + g % Games);
    }
}

// The line of a sample game; above 420 points its rows cannot add up.
std::string lineOf(int score) {
    return record::recordLine(record_test::sampleGame(score)) + "\n";
}

// Every import file against the record: what the record holds after, and
// what is said. A file is refused whole at its first line that is not a
// game of this version; a game already held, or twice in the file, goes in
// once.
TEST_F(RecordStore, ImportAddsOnlyNewGamesOrRefusesTheFileChangingNothing) {
    const std::string held = lineOf(111) + lineOf(222);
    const std::string newer = R"({"format":"jatsi-game","version":2,"game":"9.0"})"
                              "\n";
    // For a refused file both counts are expected to be 0, even if whole games stand before the
    // bad line. In the mix, 222 is held already, the blank line is passed over, the first 333 is
    // added and the second counts as held: 1 added, 2 already.
    struct Case {
        const char* name;
        std::optional<std::string> record;   // none: no record yet, nor its directory
        std::optional<std::string> imported; // none: no such file
        std::optional<std::string> after;    // none: as before
        int added;
        int already;
        std::string said; // part of the problem; empty when imported
    };
    // An import is stricter than reading the record: garbage, a cut line or a newer version, which
    // the record may contain, refuses the whole file here. A last line that lacks nothing but its
    // line feed is still a whole game, and the record gets it with the line feed.
    const Case cases[] = {
        {"new games", held, lineOf(333) + lineOf(321), held + lineOf(333) + lineOf(321), 2, 0, ""},
        {"only games held already", held, lineOf(222) + lineOf(111), std::nullopt, 0, 2, ""},
        {"a mix, one game twice", held, lineOf(222) + "\n" + lineOf(333) + lineOf(333),
         held + lineOf(333), 1, 2, ""},
        {"an empty file", held, "", std::nullopt, 0, 0, ""},
        {"a last line without its line feed", held, lineOf(333).substr(0, lineOf(333).size() - 1),
         held + lineOf(333), 1, 0, ""},
        {"no record yet", std::nullopt, lineOf(333), lineOf(333), 1, 0, ""},
        {"a record whose last line was cut short", lineOf(111) + "{\"format\":\"jatsi-g",
         lineOf(333), lineOf(111) + "{\"format\":\"jatsi-g\n" + lineOf(333), 1, 0, ""},
        {"garbage after a game", held, lineOf(333) + "garbage\n", std::nullopt, 0, 0,
         "line 2 is not a whole game"},
        {"a line cut short", held, lineOf(333) + lineOf(321).substr(0, 40), std::nullopt, 0, 0,
         "line 2 is not a whole game"},
        {"a score its rows do not add up to", held, lineOf(333) + lineOf(444), std::nullopt, 0, 0,
         "line 2 is not a whole game"},
        {"a newer version", held, lineOf(333) + newer, std::nullopt, 0, 0,
         "line 2 is of a newer version"},
        {"another program's file", held, "[window]\nwidth=3\n", std::nullopt, 0, 0,
         "is not a record of Jatsi's games"},
        {"no such file", held, std::nullopt, std::nullopt, 0, 0, "No such file"},
        {"a record of another program", "[window]\n", lineOf(333), std::nullopt, 0, 0,
         "is not a record of Jatsi's games and is left as it is"},
    };
    // The source lies beside the data directory, not in it, so it has to be removed separately for
    // each case.
    const std::string source = directory + "/imported.jsonl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(directory + "/data");
        std::filesystem::remove(source);
        if (c.record) {
            std::filesystem::create_directories(directory + "/data/jatsi");
            writeWhole(file, *c.record);
        }
        if (c.imported) {
            writeWhole(source, *c.imported);
        }
        const posix::Imported imported = posix::importRecords(file, source);
        if (c.said.empty()) {
            EXPECT_EQ(imported.problem, "");
        } else {
            EXPECT_NE(imported.problem.find(c.said), std::string::npos) << imported.problem;
            EXPECT_EQ(imported.problem.find('\n'), std::string::npos) << imported.problem;
        }
        EXPECT_EQ(imported.added, c.added);
        EXPECT_EQ(imported.already, c.already);
        // readWhole gives an empty string for a missing file too, so whether the record exists is
        // checked on its own.
        EXPECT_EQ(std::filesystem::exists(file), c.record.has_value() || c.after.has_value());
        if (std::filesystem::exists(file)) {
            EXPECT_EQ(readWhole(file), c.after ? *c.after : c.record.value_or(""));
        }
    }
}

TEST_F(RecordStore, AnImportThatDoesNotFitLeavesNoGameOfIt) {
    std::filesystem::create_directories(directory + "/data/jatsi");
    const std::string held = lineOf(111);
    writeWhole(file, held);
    const std::string source = directory + "/imported.jsonl";
    writeWhole(source, lineOf(222) + lineOf(333) + lineOf(321));
    // Room for one more game and a half: the import is one write, so none
    // of its games stays.
    const rlim_t limit = static_cast<rlim_t>(held.size() + lineOf(222).size() * 3 / 2);
    // Only the problem comes back from the child; the counts in the result are lost with it.
    const std::string said =
        saidInChild([&] { return posix::importRecords(file, source).problem; }, limit);
    EXPECT_NE(said.find("cannot import into"), std::string::npos) << said;
    // The first imported game would have fitted whole, yet it has to go too. If each line had 200
    // bytes, the limit would be 200 + 300 = 500, and a write of 600 bytes would stop after one
    // game and a half.
    EXPECT_EQ(readWhole(file), held);
}

TEST_F(RecordStore, AnExportImportedIntoAnEmptyRecordGivesTheSameGames) {
    std::filesystem::create_directories(directory + "/data/jatsi");
    // Between the games, what a reader leaves out: a newer line, garbage
    // and a line cut short by a crash.
    writeWhole(file, lineOf(111) +
                         R"({"format":"jatsi-game","version":3})"
                         "\n" +
                         lineOf(222) + "garbage\n" + lineOf(333) + "{\"form");
    const std::string exported = directory + "/carried.jsonl";
    const posix::Exported written = posix::exportRecords(file, exported);
    EXPECT_EQ(written.problem, "");
    EXPECT_EQ(written.games, 3);
    // Three lines are missing from the export but the count is 2, so one of them is not counted as
    // left.
    EXPECT_EQ(written.left, 2);
    // Only whole games are written, in the record's order, which is what lets the strict import
    // below accept the file.
    EXPECT_EQ(readWhole(exported), lineOf(111) + lineOf(222) + lineOf(333));

    // This data home does not exist yet, so the import has to create the directories as well as
    // the record.
    const std::string elsewhere = posix::recordPath((directory + "/other").c_str(), nullptr);
    const posix::Imported imported = posix::importRecords(elsewhere, exported);
    EXPECT_EQ(imported.problem, "");
    EXPECT_EQ(imported.added, 3);
    const posix::ReadRecords read = posix::readRecords(elsewhere);
    const std::vector<record::GameRecord> games{
        record_test::sampleGame(111), record_test::sampleGame(222), record_test::sampleGame(333)};
    EXPECT_EQ(read.file.games, games);
    // Imported again, nothing is added.
    EXPECT_EQ(posix::importRecords(elsewhere, exported).added, 0);
    // The second import must also leave the order and number of the games as they were, not just
    // report that nothing was added.
    EXPECT_EQ(posix::readRecords(elsewhere).file.games, games);
}

TEST_F(RecordStore, AnExportWritesOnlyANewFile) {
    std::filesystem::create_directories(directory + "/data/jatsi");
    writeWhole(file, lineOf(111));
    const std::string there = directory + "/there.jsonl";
    writeWhole(there, "keep me\n");
    // A link to a missing file is the awkward case: a check that follows links finds nothing
    // there, and a plain creating open would make nowhere.jsonl through it.
    const std::string dangling = directory + "/dangling.jsonl";
    ASSERT_EQ(symlink("nowhere.jsonl", dangling.c_str()), 0) << std::strerror(errno);
    struct Case {
        const char* name;
        std::string target;
        std::string said;
    };
    const Case cases[] = {
        {"a file of that name", there, "is there already"},
        {"a link of that name, to no file", dangling, "is there already"},
        {"no such directory", directory + "/none/carried.jsonl", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const posix::Exported exported = posix::exportRecords(file, c.target);
        EXPECT_NE(exported.problem.find(c.said), std::string::npos) << exported.problem;
        EXPECT_EQ(exported.games, 0);
    }
    // The message alone would not show that the target was spared, so the old file's bytes and the
    // absence of the link's target are checked too.
    EXPECT_EQ(readWhole(there), "keep me\n");
    EXPECT_FALSE(std::filesystem::exists(directory + "/nowhere.jsonl"));

    // A record that is not the game's is exported nowhere.
    writeWhole(file, "[window]\n");
    const std::string target = directory + "/carried.jsonl";
    EXPECT_NE(posix::exportRecords(file, target).problem.find("is not a record"),
              std::string::npos);
    // The refusal must not leave an empty target behind, which would make a later export to the
    // same name fail as being there already.
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
