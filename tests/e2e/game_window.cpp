#include "tests/e2e/game_window.h"

#include "tests/support/golden.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

void GameWindowTest::SetUp() {
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    xlib = std::make_unique<XClient>(xvfb.display());
    ASSERT_TRUE(xlib->connected()) << "cannot connect to " << xvfb.display();
    ASSERT_NO_FATAL_FAILURE(prepareServer());
    std::string pattern = (std::filesystem::temp_directory_path() / "jatsi-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
}

void GameWindowTest::TearDown() {
    game.stop();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

void GameWindowTest::startGame() {
    const auto deadline = Clock::now() + WindowTimeout;
    // The window of a game that has just ended may linger for a moment.
    while (xlib->findWindow("Jatsi")) {
        ASSERT_LT(Clock::now(), deadline) << "the window of the last game stays";
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(
        game.start({JATSI_BINARY}, environmentWithDisplay(xvfb.display()), scratch, errorFile()));
    for (;;) {
        window = xlib->findWindow("Jatsi");
        if (window) {
            return;
        }
        ASSERT_LT(Clock::now(), deadline) << "no window titled Jatsi appeared";
        std::this_thread::sleep_for(50ms);
    }
}

std::optional<Picture>
GameWindowTest::waitForPicture(const std::string& what,
                               const std::function<bool(const Picture&)>& ready, Settled settled) {
    const auto deadline = Clock::now() + ScreenTimeout;
    std::optional<Picture> candidate;
    std::optional<Picture> lastSeen;
    std::string problem = "nothing captured";
    while (Clock::now() < deadline) {
        std::optional<Picture> picture;
        if (const std::optional<Screenshot> shot = xlib->capture(*window)) {
            picture = readPicture(*shot, problem);
        }
        if (picture && ready(*picture)) {
            if (settled == Settled::No || (candidate && candidate->pixels == picture->pixels)) {
                return picture;
            }
            candidate = picture;
        } else {
            candidate.reset();
            if (picture) {
                lastSeen = picture;
                problem = "the window shows something else";
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    std::string saved;
    if (lastSeen) {
        saved = testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".last.pbm";
        std::ofstream(saved, std::ios::binary) << testing_support::toPbm(lastSeen->pixels);
        saved = "; the last picture seen is in " + saved;
    }
    ADD_FAILURE() << "timed out waiting for " << what << ": " << problem << saved;
    return std::nullopt;
}

void GameWindowTest::press(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"windowfocus", "--sync",  std::to_string(*window),
                                       "key",         "--delay", "50"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    ASSERT_TRUE(xdotool(xvfb.display(), arguments)) << "xdotool failed";
}

void GameWindowTest::expectEndedWith(int exitStatus) {
    const std::optional<ExitStatus> status = game.waitForExit(ExitTimeout);
    ASSERT_TRUE(status) << "the game is still running";
    EXPECT_TRUE(status->exited) << "ended by signal " << status->code;
    EXPECT_EQ(status->code, exitStatus);
    EXPECT_EQ(errorOutput(), "") << "the game printed on standard error";
}

std::string GameWindowTest::errorOutput() const {
    std::ifstream in(errorFile());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace e2e
