#include "hosts/sdl/coach_table.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(CoachTablePlaces, TheOverrideAloneOrBesideTheBinaryThenItsShare) {
    struct Case {
        const char* name;
        const char* dataDirectory;
        std::string executableDirectory;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"an installed game",
         nullptr,
         "/usr/games/",
         {"/usr/games/strategy/values32.bin", "/usr/games/../share/jatsi/values32.bin"}},
        {"a build tree",
         "",
         "/home/me/jatsi/build/ci/",
         {"/home/me/jatsi/build/ci/strategy/values32.bin",
          "/home/me/jatsi/build/ci/../share/jatsi/values32.bin"}},
        {"the override decides alone", "/tmp/data", "/usr/games/", {"/tmp/data/values32.bin"}},
        {"the override with a slash", "/tmp/data/", "", {"/tmp/data/values32.bin"}},
        {"nowhere to look", nullptr, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosts::sdl::coachTablePlaces(c.dataDirectory, c.executableDirectory), c.expected);
    }
}

// A scratch directory of the test's own, under the system's temporary one.
class CoachTableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-table-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::string path(const std::string& name) const { return directory + "/" + name; }

    void write(const std::string& name, const std::vector<char>& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream(path(name), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string directory;
};

std::vector<char> builtCompactTable() {
    std::ifstream in(STRATEGY_COMPACT, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CoachTableFiles, TheFirstPlaceThatExistsIsLoaded) {
    const std::vector<char> table = builtCompactTable();
    ASSERT_LE(table.size(), strategy::ValueTable::CompactFileLimit);
    write("share/values32.bin", table);
    std::string problem;
    const auto loaded = hosts::sdl::loadCoachTableFrom(
        {path("strategy/values32.bin"), path("share/values32.bin")}, problem);
    ASSERT_NE(loaded, nullptr) << problem;
    EXPECT_NEAR(loaded->value(strategy::AllCategories, 0), 248.44, 0.01);
    // The other blocks, read from the file as the coach asks for them, are
    // those of the same bytes in memory.
    const std::optional<strategy::ValueTable> copied = strategy::ValueTable::fromBytes(
        {reinterpret_cast<const std::uint8_t*>(table.data()), table.size()});
    ASSERT_TRUE(copied);
    for (const auto open : {strategy::CategoryMask{0x7FC0}, strategy::CategoryMask{0x1234},
                            strategy::CategoryMask{0x0FFF}}) {
        EXPECT_EQ(loaded->value(open, 0), copied->value(open, 0)) << open;
        EXPECT_FALSE(std::isnan(loaded->value(open, 0))) << open;
    }
    EXPECT_TRUE(loaded->holdsTurn(strategy::AllCategories));
    EXPECT_TRUE(loaded->refusal().empty());

    // One byte more is no table, nor is one byte less.
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* reason;
    };
    std::vector<char> longer = table;
    longer.push_back(0);
    std::vector<char> shorter = table;
    shorter.pop_back();
    // Refused by its size alone.
    std::vector<char> longest(3 * strategy::ValueTable::CompactFileLimit);
    std::copy(table.begin(), table.end(), longest.begin());
    const std::vector<char> oneByte(1, 'J');
    for (const Case& c : {Case{"a byte too many", longer, "is too long"},
                          Case{"a byte too few", shorter, "block 255 reaches past"},
                          Case{"longer than any table", longest, "is too long (3000000 bytes"},
                          Case{"a byte", oneByte, "too short for its header (1 bytes)"}}) {
        SCOPED_TRACE(c.name);
        write("values32.bin", c.bytes);
        problem.clear();
        EXPECT_EQ(hosts::sdl::loadCoachTableFrom({path("values32.bin")}, problem), nullptr);
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
}

// A table cut short in place while the game runs (not replaced, as installs
// do): what the game still reads of it is refused, the rest of the game goes
// on. (A mapped file would kill the game with SIGBUS at the first read past
// the new end.)
TEST_F(CoachTableFiles, ATableCutShortWhileInUseIsRefusedNotACrash) {
    const std::vector<char> table = builtCompactTable();
    write("values32.bin", table);
    std::string problem;
    const auto loaded = hosts::sdl::loadCoachTableFrom({path("values32.bin")}, problem);
    ASSERT_NE(loaded, nullptr) << problem;
    EXPECT_TRUE(loaded->holdsTurn(strategy::AllCategories));

    write("values32.bin", std::vector<char>(table.begin(), table.begin() + 4096));
    EXPECT_TRUE(std::isnan(loaded->value(strategy::CategoryMask{0x1234}, 0)));
    EXPECT_FALSE(loaded->holdsTurn(strategy::CategoryMask{0x1234}));
    EXPECT_NE(loaded->refusal().find("cannot be read"), std::string::npos) << loaded->refusal();
    // What was decoded before stays as it was.
    EXPECT_NEAR(loaded->value(strategy::AllCategories, 0), 248.44, 0.01);
}

// What stands in the table's place and would never end a read (or its open):
// the loader must refuse it at once, in one line. Should it hang all the
// same, the test ends the wait itself with what stands there, after a limit
// no machine needs.
TEST_F(CoachTableFiles, WhatIsNoRegularFileIsRefusedAtOnce) {
    ASSERT_EQ(mkdir(path("share").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(path("values32.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("share/values32.bin").c_str(), 0600), 0);
    // A terminal: the far side of a pseudo-terminal that nobody writes to.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0) << std::strerror(errno);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string terminalName = ptsname(terminal);
    int masterSide = terminal;
    const auto unblockFifo = [](const std::string& fifo) {
        // A writer that comes and goes lets a waiting open and read end.
        close(open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    };
    struct Case {
        const char* name;
        std::vector<std::string> places;
        std::function<void()> unblock;
        const char* kind;
    };
    const Case cases[] = {
        {"a FIFO in the override",
         {path("values32.bin")},
         [&] { unblockFifo(path("values32.bin")); },
         "a FIFO"},
        {"a FIFO at the installed place",
         {path("strategy/values32.bin"), path("share/values32.bin")},
         [&] { unblockFifo(path("share/values32.bin")); },
         "a FIFO"},
        {"a terminal",
         {terminalName},
         [&] {
             close(masterSide);
             masterSide = -1;
         },
         "a terminal"},
        {"a device that never blocks", {"/dev/null"}, [] {}, "a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        auto loading = std::async(std::launch::async, [&] {
            return hosts::sdl::loadCoachTableFrom(c.places, problem) == nullptr;
        });
        const bool atOnce = loading.wait_for(60s) == std::future_status::ready;
        if (!atOnce) {
            c.unblock();
        }
        EXPECT_TRUE(atOnce) << "the load waited for what stands there";
        EXPECT_TRUE(loading.get());
        EXPECT_NE(problem.find(c.places.back() + " is not a regular file (" + c.kind + ")"),
                  std::string::npos)
            << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
    if (masterSide >= 0) {
        close(masterSide);
    }
}

} // namespace
