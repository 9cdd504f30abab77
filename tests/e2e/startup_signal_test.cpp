// A signal while the game is still opening its window: the X connection is
// made but the server never answers, so the game sits in SDL's start-up.
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An X display that takes connections and never says a word: a listening
// socket in the abstract namespace, where Xlib looks first for ":N".
class SilentDisplay {
public:
    SilentDisplay() {
        for (int number = 4000 + getpid() % 1000; number < 6000 && name.empty(); ++number) {
            const int candidate = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (candidate < 0) {
                return;
            }
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            // The leading NUL of sun_path names the abstract socket.
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(candidate, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                listen(candidate, 4) == 0) {
                fd = candidate;
                name = ":" + std::to_string(number);
            } else {
                close(candidate);
            }
        }
    }
    ~SilentDisplay() {
        if (fd >= 0) {
            close(fd);
        }
    }
    SilentDisplay(const SilentDisplay&) = delete;
    SilentDisplay& operator=(const SilentDisplay&) = delete;

    const std::string& display() const { return name; }
    // True once a client's connection waits to be accepted.
    bool connectionWaiting(int milliseconds) const {
        pollfd waiting{fd, POLLIN, 0};
        return poll(&waiting, 1, milliseconds) == 1;
    }

private:
    int fd = -1;
    std::string name;
};

TEST(GameStartingUp, SignalsEndTheGameWhileTheDisplayDoesNotAnswer) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const SilentDisplay silent;
        ASSERT_FALSE(silent.display().empty()) << "no free display number";
        e2e::ChildProcess game;
        ASSERT_TRUE(
            game.start({JATSI_BINARY}, e2e::environmentWithDisplay(silent.display()), "", ""));
        ASSERT_TRUE(silent.connectionWaiting(10'000)) << "the game never tried the display";
        ASSERT_EQ(kill(game.pid(), signal), 0);
        const std::optional<e2e::ExitStatus> status = game.waitForExit(e2e::ExitTimeout);
        ASSERT_TRUE(status) << "the game did not end while its display was silent";
        EXPECT_TRUE(status->exited) << "ended by signal " << status->code;
        EXPECT_EQ(status->code, 128 + signal);
    }
}

} // namespace
