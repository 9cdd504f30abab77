// The keyboard and the bell in a real window, at the end of a game: letters
// typed into the name, keys the name refuses and the bell they ring, more
// keys at once than the key queue holds, and a key held down through the
// final wait. The bell is heard through SDL's "disk" sound driver, which
// plays into a file at a sound card's pace: here a pipe that the test reads.
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/test_game.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::Picture;
using testing_support::readText;

// The beep as the game plays it: 150 ms at 22050 samples a second.
constexpr std::size_t BeepSamples = 3307;
// The line editor's caret is an underline in the last two pixel rows of a cell.
constexpr int CaretFirstLine = 14;
// Zero samples that part two beeps; a square wave has none inside a beep.
constexpr std::size_t SilenceBetweenBeeps = 32;

// What the bell played, as the sound driver wrote it: a beep is a run of
// samples that are not zero.
struct Heard {
    int beeps = 0;
    // Beeps that silence has followed, so that they are over.
    int endedBeeps = 0;
    std::size_t soundSamples = 0;
    bool streamEnded = false;
};

class BellRecorder {
public:
    BellRecorder() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            readEnd = ends[0];
            writeEnd = ends[1];
            reader = std::thread([this] { record(); });
        }
    }
    ~BellRecorder() {
        stopping.store(true);
        if (reader.joinable()) {
            reader.join();
        }
        closeWriteEnd();
        if (readEnd >= 0) {
            close(readEnd);
        }
    }
    BellRecorder(const BellRecorder&) = delete;
    BellRecorder& operator=(const BellRecorder&) = delete;

    bool ready() const { return reader.joinable(); }
    // The game's descriptor 3, which SDL opens again by name.
    int gameEnd() const { return writeEnd; }
    // Once the game has its copy: the stream then ends when the game does.
    void closeWriteEnd() {
        if (writeEnd >= 0) {
            close(writeEnd);
            writeEnd = -1;
        }
    }
    // The game's sound device; a delay makes it play each buffer of 512
    // samples for that long, a device far slower than a sound card.
    static std::vector<std::string> device(int delayMilliseconds = 0) {
        std::vector<std::string> changes{"SDL_AUDIODRIVER=disk",
                                         "SDL_DISKAUDIOFILE=/proc/self/fd/3"};
        if (delayMilliseconds > 0) {
            changes.push_back("SDL_DISKAUDIODELAY=" + std::to_string(delayMilliseconds));
        }
        return changes;
    }

    Heard heard() {
        const std::lock_guard lock(mutex);
        return sofar;
    }

    // The first heard that satisfies done, or the last one when time is up.
    template <typename Done>
    Heard waitFor(Done done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Heard now = heard();
        while (!done(now) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            now = heard();
        }
        return now;
    }

private:
    void record() {
        std::vector<std::uint8_t> bytes;
        std::size_t zeros = SilenceBetweenBeeps;
        bool inBeep = false;
        char buffer[4096];
        while (!stopping.load()) {
            pollfd waiting{readEnd, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const ssize_t got = read(readEnd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            const std::lock_guard lock(mutex);
            if (got <= 0) {
                sofar.streamEnded = true;
                return;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
            std::size_t used = 0;
            for (; used + 2 <= bytes.size(); used += 2) {
                std::int16_t sample = 0;
                std::memcpy(&sample, &bytes[used], sizeof sample);
                if (sample == 0) {
                    if (++zeros == SilenceBetweenBeeps && inBeep) {
                        inBeep = false;
                        ++sofar.endedBeeps;
                    }
                    continue;
                }
                ++sofar.soundSamples;
                if (!inBeep && zeros >= SilenceBetweenBeeps) {
                    inBeep = true;
                    ++sofar.beeps;
                }
                zeros = 0;
            }
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
        }
    }

    int readEnd = -1;
    int writeEnd = -1;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    Heard sofar;
    std::thread reader;
};

// A process's threads and the times they have been put to sleep or woken.
struct Threads {
    int count = 0;
    long long switches = 0;
};

Threads threadsOf(pid_t process) {
    Threads threads;
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ++threads.count;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:")) {
                threads.switches += std::stoll(line.substr(line.find(':') + 1));
            }
        }
    }
    return threads;
}

class KeyboardWindow : public e2e::GameWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameWindowTest::SetUp());
        // The list file is there: the game saves into it in place.
        writeList({});
    }

    // A game with the bell played into the recorder, up to its name prompt.
    void startRecordedGame(BellRecorder& bell, int delayMilliseconds = 0) {
        ASSERT_TRUE(bell.ready());
        environmentChanges = BellRecorder::device(delayMilliseconds);
        passedFd = bell.gameEnd();
        ASSERT_NO_FATAL_FAILURE(startGame());
        bell.closeWriteEnd();
        ASSERT_TRUE(playToTheNamePrompt());
    }

    // The name entry shows this text after the prompt and blanks after it,
    // cells in all; the caret under the cell after the text is not read.
    std::optional<Picture> waitForTypedText(const std::string& typed, int cells) {
        const int column = static_cast<int>(e2e::NamePrompt.size()) + 1;
        std::string shown = typed;
        shown.resize(static_cast<std::size_t>(cells), ' ');
        return waitForPicture("\"" + typed + "\" after the prompt", [&](const Picture& picture) {
            return readText(picture.pixels, 2, column, cells, 0, CaretFirstLine) == shown;
        });
    }

    void endTheGame() {
        ASSERT_NO_FATAL_FAILURE(press({"Return"}));
        ASSERT_NO_FATAL_FAILURE(waitForList());
        ASSERT_NO_FATAL_FAILURE(press({"space"}));
        expectEndedWith(0);
    }

    void waitForList() {
        ASSERT_TRUE(waitForPicture("the top-ten list", [](const Picture& picture) {
            return readText(picture.pixels, 1, 1, static_cast<int>(e2e::ListHeading.size())) ==
                   e2e::ListHeading;
        }));
    }
};

// A letter reaches the name once and rings nothing; a key that the name
// refuses rings the bell once, and once it has sounded, the waiting game has
// no thread more than before and is woken no more.
TEST_F(KeyboardWindow, ALetterRingsNothingAndARefusedKeyRingsOnce) {
    BellRecorder bell;
    ASSERT_NO_FATAL_FAILURE(startRecordedGame(bell));
    ASSERT_NO_FATAL_FAILURE(press({"a"}));
    ASSERT_TRUE(waitForTypedText("a", 3));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(bell.heard().soundSamples, 0U) << "the letter rang the bell";
    const Threads quiet = threadsOf(game.pid());

    ASSERT_NO_FATAL_FAILURE(press({"F1"}));
    const Heard rung = bell.waitFor([](const Heard& h) { return h.endedBeeps >= 1; }, 10s);
    ASSERT_EQ(rung.endedBeeps, 1) << "no whole beep for F1";
    EXPECT_GE(rung.soundSamples, BeepSamples * 9 / 10) << "the beep is cut short";
    const auto deadline = std::chrono::steady_clock::now() + e2e::ExitTimeout;
    while (threadsOf(game.pid()).count > quiet.count &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    Threads before = threadsOf(game.pid());
    EXPECT_EQ(before.count, quiet.count) << "a thread of the bell stays";
    // The game may still be on its way into the wait once the bell's thread
    // has gone (a busy machine may hold it there); once in, it sleeps: a
    // whole second passes without a switch of any of its threads. A game
    // woken again and again never has such a second.
    bool quietSecond = false;
    const auto settled = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
    while (!quietSecond && std::chrono::steady_clock::now() < settled) {
        std::this_thread::sleep_for(1s);
        const Threads after = threadsOf(game.pid());
        quietSecond = after.switches == before.switches;
        before = after;
    }
    EXPECT_TRUE(quietSecond) << "the waiting game is woken again and again after the beep";
    EXPECT_TRUE(waitForTypedText("a", 3)) << "F1 changed the name";

    ASSERT_NO_FATAL_FAILURE(endTheGame());
    const Heard all = bell.waitFor([](const Heard& h) { return h.streamEnded; }, e2e::ExitTimeout);
    EXPECT_EQ(all.beeps, 1);
}

// A character the code page has no form for (the euro sign) types nothing
// in the name and rings the bell once, as a key the name refuses does.
TEST_F(KeyboardWindow, ACharacterTheCodePageLacksRingsOnceAndTypesNothing) {
    BellRecorder bell;
    ASSERT_NO_FATAL_FAILURE(startRecordedGame(bell));
    ASSERT_NO_FATAL_FAILURE(press({"a", "EuroSign", "b"}));
    ASSERT_TRUE(waitForTypedText("ab", 3));
    const Heard rung = bell.waitFor([](const Heard& h) { return h.endedBeeps >= 1; }, 10s);
    EXPECT_EQ(rung.endedBeeps, 1) << "no beep for the euro sign";

    ASSERT_NO_FATAL_FAILURE(endTheGame());
    const Heard all = bell.waitFor([](const Heard& h) { return h.streamEnded; }, e2e::ExitTimeout);
    EXPECT_EQ(all.beeps, 1);
}

// Keys typed while the game cannot take them (stopped here) wait in a queue
// of fifteen, like the PC's keyboard buffer: the first fifteen reach the
// name, the others are dropped, and the bell rings for them once.
TEST_F(KeyboardWindow, KeysBeyondTheQueueOfFifteenAreDroppedWithOneBeep) {
    BellRecorder bell;
    ASSERT_NO_FATAL_FAILURE(startRecordedGame(bell));
    const std::string typed = "abcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> keys;
    for (const char letter : typed) {
        keys.emplace_back(1, letter);
    }
    ASSERT_EQ(kill(game.pid(), SIGSTOP), 0);
    press(keys);
    ASSERT_EQ(kill(game.pid(), SIGCONT), 0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForTypedText(typed.substr(0, platform::KeyQueueCapacity), 30));
    const Heard rung = bell.waitFor([](const Heard& h) { return h.endedBeeps >= 1; }, 10s);
    EXPECT_EQ(rung.endedBeeps, 1) << "no beep for the dropped keys";

    ASSERT_NO_FATAL_FAILURE(endTheGame());
    const Heard all = bell.waitFor([](const Heard& h) { return h.streamEnded; }, e2e::ExitTimeout);
    EXPECT_EQ(all.beeps, 1);
}

enum class BellDevice { Slow, Missing };

class RefusedKeyFlood : public KeyboardWindow, public testing::WithParamInterface<BellDevice> {};

// The bell never holds the game up: a flood of keys that the name refuses,
// each ringing it, is worked off while the first beep is still being played
// on a device some twenty times slower than a sound card (it takes four
// seconds over the beep), and on a machine without sound at all.
TEST_P(RefusedKeyFlood, IsWorkedOffWhileTheBellSounds) {
    constexpr int SlowBufferMilliseconds = 500;
    BellRecorder bell;
    if (GetParam() == BellDevice::Slow) {
        ASSERT_NO_FATAL_FAILURE(startRecordedGame(bell, SlowBufferMilliseconds));
    } else {
        environmentChanges = {"SDL_AUDIODRIVER=no-such-driver"};
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_TRUE(playToTheNamePrompt());
    }
    std::vector<std::string> keys(60, "F1");
    keys.emplace_back("Return");
    std::vector<std::string> arguments{"windowfocus", "--sync",  std::to_string(*window),
                                       "key",         "--delay", "5"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    ASSERT_TRUE(e2e::xdotool(xvfb.display(), arguments));
    ASSERT_NO_FATAL_FAILURE(waitForList());
    if (GetParam() == BellDevice::Slow) {
        EXPECT_LT(bell.heard().soundSamples, BeepSamples)
            << "the list came only once a whole beep had been played";
        const Heard rung = bell.waitFor([](const Heard& h) { return h.endedBeeps >= 1; }, 20s);
        EXPECT_EQ(rung.beeps, 1) << "the refused keys rang nothing, or more than one beep";
        EXPECT_GE(rung.soundSamples, BeepSamples * 9 / 10) << "the beep is cut short";
    }
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    expectEndedWith(0);
}

INSTANTIATE_TEST_SUITE_P(BellDevices, RefusedKeyFlood,
                         testing::Values(BellDevice::Slow, BellDevice::Missing),
                         [](const testing::TestParamInfo<BellDevice>& device) {
                             return device.param == BellDevice::Slow ? "Slow" : "Missing";
                         });

// A key held down from the name's Enter on repeats through the final wait,
// and only a new press ends it.
TEST_F(KeyboardWindow, AHeldKeyRepeatsWithoutEndingTheFinalWait) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(playToTheNamePrompt());
    ASSERT_NO_FATAL_FAILURE(press({"H", "e", "l", "d"}));
    ASSERT_TRUE(waitForTypedText("Held", 5));
    ASSERT_TRUE(xlib->watchKeyPresses(*window));
    ASSERT_TRUE(e2e::xdotool(
        xvfb.display(), {"windowfocus", "--sync", std::to_string(*window), "keydown", "Return"}));
    ASSERT_NO_FATAL_FAILURE(waitForList());
    constexpr int Repeats = 10;
    const auto deadline = std::chrono::steady_clock::now() + e2e::ScreenTimeout;
    std::optional<e2e::ExitStatus> ended;
    while (!ended && xlib->keyPressesSeen() < 1 + Repeats &&
           std::chrono::steady_clock::now() < deadline) {
        ended = game.waitForExit(50ms);
    }
    ASSERT_FALSE(ended) << "a repeat ended the final wait";
    ASSERT_GE(xlib->keyPressesSeen(), 1 + Repeats) << "the held key does not repeat";
    EXPECT_FALSE(game.waitForExit(200ms)) << "the final wait ended while the key was held";
    ASSERT_TRUE(e2e::xdotool(xvfb.display(), {"keyup", "Return"}));
    EXPECT_FALSE(game.waitForExit(200ms)) << "letting go ended the final wait";
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    expectEndedWith(0);
}

} // namespace
