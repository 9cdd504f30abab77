// The fixture of the real-window tests: a private X server, the game started
// in a scratch directory, real key presses, and the window's picture waited
// for until it shows what a test expects.
#pragma once

#include "tests/e2e/x_session.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Generous: a sanitizer build on a busy machine starts slowly.
constexpr auto WindowTimeout = 30s;
constexpr auto ScreenTimeout = 15s;
constexpr auto ExitTimeout = 10s;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a fixture sets up on the server once the test's client is
    // connected (Xvfb resets its keyboard when its last client leaves).
    virtual void prepareServer() {}

    // Starts the game in the scratch directory and waits for its window.
    void startGame();

    enum class Settled { No, Yes };
    // The picture once it satisfies ready and, when the test reads it (Yes),
    // two captures in a row agree. A picture that only tells the game is
    // ready for the next key needs no second capture.
    std::optional<Picture> waitForPicture(const std::string& what,
                                          const std::function<bool(const Picture&)>& ready,
                                          Settled settled = Settled::Yes);

    // Real key presses, in order, into the focused game window.
    void press(const std::vector<std::string>& keys);

    // The game ends by itself with this status and prints nothing.
    void expectEndedWith(int exitStatus);

    std::string errorFile() const { return scratch + "/stderr.txt"; }
    std::string errorOutput() const;
    std::string highScoreFile() const { return scratch + "/vornakip.dat"; }

    XvfbServer xvfb;
    std::unique_ptr<XClient> xlib;
    ChildProcess game;
    std::string scratch;
    std::optional<unsigned long> window;
};

} // namespace e2e
