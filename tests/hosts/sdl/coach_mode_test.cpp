// Where and how the desktop remembers the coach's mode, and the command
// line that asks for one.
#include "hosts/sdl/coach_mode.h"
#include "hosts/sdl/command_line.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using coach::Mode;
using hosts::sdl::CommandLine;

// Covers the coach's mode from three sides: the path chosen from two environment values, the mode
// given on the command line, and the small file that holds a mode's name and a newline. The first
// two take their input as plain arguments. The file tests share a fixture whose path lies two
// directories deep in a scratch directory, so that writing has to make them. Throughout, a missing
// mode is nullopt, a missing path is an empty string, and a successful write returns an empty
// problem.
TEST(CoachModePath, FromTheEnvironment) {
    EXPECT_EQ(hosts::sdl::coachModePath("/x/config", "/home/a"), "/x/config/jatsi/coach");
    // A relative or empty XDG_CONFIG_HOME is ignored.
    EXPECT_EQ(hosts::sdl::coachModePath("config", "/home/a"), "/home/a/.config/jatsi/coach");
    EXPECT_EQ(hosts::sdl::coachModePath("", "/home/a"), "/home/a/.config/jatsi/coach");
    EXPECT_EQ(hosts::sdl::coachModePath(nullptr, "/home/a"), "/home/a/.config/jatsi/coach");
    // HOME must be absolute as well; with neither value usable the path is empty, which
    // rememberCoachMode refuses in the last test.
    EXPECT_EQ(hosts::sdl::coachModePath(nullptr, "home"), "");
    EXPECT_EQ(hosts::sdl::coachModePath(nullptr, nullptr), "");
}

TEST(CoachModeCommandLine, TheModeAskedForOrNone) {
    const auto read = [](std::vector<std::string_view> arguments) {
        return hosts::sdl::readCommandLine(arguments);
    };
    const CommandLine plain = read({"--coach"});
    EXPECT_TRUE(plain.coach);
    // A bare --coach turns the coach on but leaves the mode open, which differs from naming any of
    // the three.
    EXPECT_EQ(plain.coachMode, std::nullopt);
    for (const Mode mode : {Mode::Always, Mode::Ask, Mode::Tutor}) {
        const std::string argument = "--coach=" + std::string(coach::modeName(mode));
        const CommandLine line = read({"--speak", argument});
        EXPECT_EQ(line.answer, CommandLine::Answer::Game) << argument;
        EXPECT_TRUE(line.coach) << argument;
        EXPECT_EQ(line.coachMode, mode) << argument;
    }
    // The last one counts.
    EXPECT_EQ(read({"--coach=ask", "--coach=tutor"}).coachMode, Mode::Tutor);
    // The escape byte comes back in the refusal as the four characters \x1b, so the message
    // carries no raw control byte to a terminal.
    const CommandLine bad = read({"--coach=Ask\x1b"});
    EXPECT_EQ(bad.answer, CommandLine::Answer::Refusal);
    EXPECT_EQ(bad.refusal, "--coach= takes always, ask or tutor, not 'Ask\\x1b'");
}

// A scratch directory of the test's own, under the system's temporary one.
class CoachModeFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-mode-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        directory = pattern;
        file = directory + "/config/jatsi/coach";
    }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    // Writes raw bytes past the code under test, replacing what was there. The stream is a
    // temporary, so it is closed, and its bytes written out, before the function returns.
    void put(const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // The exact bytes, newline included; a missing file reads as an empty string.
    std::string kept() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string directory;
    std::string file;
};

TEST_F(CoachModeFile, KeptAndReadBack) {
    EXPECT_EQ(hosts::sdl::rememberedCoachMode(file), std::nullopt);
    // The directories are made as needed; a second mode replaces the first.
    ASSERT_EQ(hosts::sdl::rememberCoachMode(file, Mode::Tutor), "");
    EXPECT_EQ(kept(), "tutor\n");
    EXPECT_EQ(hosts::sdl::rememberedCoachMode(file), Mode::Tutor);
    ASSERT_EQ(hosts::sdl::rememberCoachMode(file, Mode::Ask), "");
    EXPECT_EQ(kept(), "ask\n");
    EXPECT_EQ(hosts::sdl::rememberedCoachMode(file), Mode::Ask);
    // The new bytes are first written beside the file under this name, and a successful write must
    // not leave it behind.
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

// A name counts only in lower case, with at most one newline after it and nothing before it. The
// NUL case gives its length, 4, because a string made from the bare literal would stop at "ask"
// and pass as a mode. The last case begins with a valid line but runs to 100006 bytes.
TEST_F(CoachModeFile, AnythingButAModesNameIsNoMode) {
    const struct {
        std::string bytes;
        std::optional<Mode> mode;
    } cases[]{
        {"ask", Mode::Ask},
        {"always\n", Mode::Always},
        {"", std::nullopt},
        {"ask\n\n", std::nullopt},
        {" ask\n", std::nullopt},
        {"ASK\n", std::nullopt},
        {std::string("ask\0", 4), std::nullopt},
        {"tutor\n" + std::string(100000, 'x'), std::nullopt},
    };
    for (const auto& c : cases) {
        // Only the first 20 bytes go into the trace, which keeps the long case out of the failure
        // message.
        SCOPED_TRACE(c.bytes.substr(0, 20));
        put(c.bytes);
        EXPECT_EQ(hosts::sdl::rememberedCoachMode(file), c.mode);
    }
}

TEST_F(CoachModeFile, NoFileToReadIsNoModeAndNoWait) {
    // A directory, and a FIFO that no one writes: neither is waited for.
    std::filesystem::create_directories(file);
    EXPECT_EQ(hosts::sdl::rememberedCoachMode(file), std::nullopt);
    // The directory is empty, so remove can take it away; mkfifo needs the name free.
    std::filesystem::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    // A plain open of a FIFO for reading waits for a writer, so the read runs on a thread of its
    // own and has to be ready within 30 seconds.
    auto read =
        std::async(std::launch::async, [&] { return hosts::sdl::rememberedCoachMode(file); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(read.get(), std::nullopt);
}

TEST_F(CoachModeFile, AModeThatCannotBeKeptSaysWhyAndLeavesTheOld) {
    ASSERT_EQ(hosts::sdl::rememberCoachMode(file, Mode::Ask), "");
    // The new file cannot be written where a directory stands, even by root.
    std::filesystem::create_directories(file + ".new");
    const std::string problem = hosts::sdl::rememberCoachMode(file, Mode::Tutor);
    EXPECT_EQ(problem, "the coach's mode could not be kept in " + file + ": Is a directory");
    // The failure came while making the new file, before the old one was touched, so the earlier
    // mode is still there whole.
    EXPECT_EQ(kept(), "ask\n");
    EXPECT_EQ(hosts::sdl::rememberedCoachMode(file), Mode::Ask);

    // Nor where a file stands in place of its directory.
    const std::string under = file + "/coach";
    // Here the parent of the path is the regular file that holds "ask", so no directory can be
    // made at that place, and that file must keep its bytes.
    EXPECT_EQ(hosts::sdl::rememberCoachMode(under, Mode::Tutor),
              "the coach's mode could not be kept in " + under + ": Not a directory");
    EXPECT_EQ(kept(), "ask\n");

    // The empty path is what coachModePath gives when neither variable is usable, so the message
    // names the variables instead of a file.
    EXPECT_EQ(hosts::sdl::rememberCoachMode("", Mode::Ask),
              "the coach's mode could not be kept: neither XDG_CONFIG_HOME nor HOME names a "
              "directory");
}

} // namespace
