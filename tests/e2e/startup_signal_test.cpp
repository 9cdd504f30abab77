// The game's start-up seen from outside: a signal while it is still opening
// its window (the X connection is made but the server never answers, so the
// game sits in SDL's start-up), and a start without any display from a
// terminal, in its foreground and in its background.
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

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
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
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

namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// The game without a display on a terminal of its own, a pseudo-terminal,
// started as a shell with job control starts it: "jatsi" runs in the
// terminal's foreground process group, "jatsi &" in a group of its own in the
// background. A stand-in for the shell, in the terminal's session, waits for
// the game as a shell does and reports how it ended or stopped.
class TerminalJob {
public:
    enum class Place { Foreground, Background };

    TerminalJob() = default;
    ~TerminalJob() {
        if (job > 0) {
            kill(job, SIGKILL);
        }
        if (shell > 0) {
            kill(shell, SIGKILL);
            waitpid(shell, nullptr, 0);
        }
        for (const int fd : {terminal, report}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    TerminalJob(const TerminalJob&) = delete;
    TerminalJob& operator=(const TerminalJob&) = delete;

    bool start(Place place) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 ||
            ptsname_r(terminal, name, sizeof name) != 0) {
            return false;
        }
        int reported[2];
        int go[2];
        if (pipe2(reported, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) {
            return false;
        }
        std::vector<std::string> argv{JATSI_BINARY};
        std::vector<std::string> environment = e2e::environmentWithDisplay("");
        std::vector<char*> arguments = pointers(argv);
        std::vector<char*> variables = pointers(environment);
        const bool foreground = place == Place::Foreground;

        // Only async-signal-safe calls between fork and exec.
        shell = fork();
        if (shell == 0) {
            setsid();
            // The first terminal a session leader opens becomes its own.
            const int tty = open(name, O_RDWR);
            if (tty < 0) {
                _exit(126);
            }
            const pid_t started = fork();
            if (started == 0) {
                setpgid(0, 0);
                char ready = 0;
                while (read(go[0], &ready, 1) < 0 && errno == EINTR) {
                }
                dup2(tty, STDIN_FILENO);
                dup2(tty, STDOUT_FILENO);
                dup2(tty, STDERR_FILENO);
                sigset_t none;
                sigemptyset(&none);
                sigprocmask(SIG_SETMASK, &none, nullptr);
                execve(arguments[0], arguments.data(), variables.data());
                _exit(127);
            }
            setpgid(started, started);
            if (foreground) {
                tcsetpgrp(tty, started);
            }
            write(reported[1], &started, sizeof started);
            write(go[1], "", 1);
            int status = 0;
            while (waitpid(started, &status, WUNTRACED) < 0 && errno == EINTR) {
            }
            if (WIFSTOPPED(status)) {
                kill(started, SIGKILL);
                waitpid(started, nullptr, 0);
            }
            write(reported[1], &status, sizeof status);
            _exit(0);
        }
        close(reported[1]);
        close(go[0]);
        close(go[1]);
        report = reported[0];
        return shell > 0 && readReport(&job, sizeof job, e2e::ExitTimeout);
    }

    // Waits until the terminal has shown the text.
    bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (shown.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd waiting{terminal, POLLIN, 0};
            if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[1024];
            const ssize_t got = read(terminal, buffer, sizeof buffer);
            if (got <= 0) {
                return false;
            }
            shown.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    const std::string& output() const { return shown; }

    void type(char key) { write(terminal, &key, 1); }

    // The game's wait status as the shell saw it, a stop included; nullopt
    // while it is still running when the time is up.
    std::optional<int> waitStatus(std::chrono::milliseconds timeout) {
        int status = 0;
        if (!readReport(&status, sizeof status, timeout)) {
            return std::nullopt;
        }
        job = -1;
        return status;
    }

private:
    bool readReport(void* into, std::size_t size, std::chrono::milliseconds timeout) {
        pollfd waiting{report, POLLIN, 0};
        return poll(&waiting, 1, static_cast<int>(timeout.count())) == 1 &&
               read(report, into, size) == static_cast<ssize_t>(size);
    }

    int terminal = -1;
    int report = -1;
    pid_t shell = -1;
    pid_t job = -1;
    std::string shown;
};

// The report and the cause below it, with the prompt for a key between them
// only where the game waits for one.
enum class Prompt { Shown, Left };
void expectReportWithCause(const std::string& shown, Prompt expected) {
    const std::size_t report = shown.find("Illegal function call in setGraphicsMode");
    const std::size_t prompt = shown.find("Hit any key");
    const std::size_t cause = shown.find("jatsi: no window could be opened: DISPLAY is not set");
    EXPECT_NE(report, std::string::npos) << shown;
    EXPECT_NE(cause, std::string::npos) << shown;
    EXPECT_GT(cause, report) << shown;
    if (expected == Prompt::Left) {
        EXPECT_EQ(prompt, std::string::npos) << "no key is awaited:\n" << shown;
        return;
    }
    EXPECT_NE(shown.find("Hit any key to return to system"), std::string::npos) << shown;
    EXPECT_GT(prompt, report) << shown;
    EXPECT_GT(cause, prompt) << shown;
}

// "jatsi &": the game may not read the terminal, and a job that tried would
// be stopped there. It reports and ends at once.
TEST(GameWithoutDisplayOnATerminal, InTheBackgroundEndsAtOnce) {
    TerminalJob job;
    ASSERT_TRUE(job.start(TerminalJob::Place::Background));
    const std::optional<int> status = job.waitStatus(e2e::ExitTimeout);
    ASSERT_TRUE(status) << "the game waits in the background";
    EXPECT_FALSE(WIFSTOPPED(*status)) << "the terminal stopped the game";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 255);
    job.waitForOutput("DISPLAY is not set", e2e::ExitTimeout);
    expectReportWithCause(job.output(), Prompt::Left);
}

// In the foreground the game waits for a key on the terminal, then ends.
TEST(GameWithoutDisplayOnATerminal, InTheForegroundWaitsForAKey) {
    TerminalJob job;
    ASSERT_TRUE(job.start(TerminalJob::Place::Foreground));
    ASSERT_TRUE(job.waitForOutput("DISPLAY is not set", e2e::ExitTimeout)) << job.output();
    expectReportWithCause(job.output(), Prompt::Shown);
    ASSERT_FALSE(job.waitStatus(500ms)) << "the game did not wait for a key";
    // A key typed before the game reads the terminal is flushed: type until
    // one counts.
    std::optional<int> status;
    const auto deadline = std::chrono::steady_clock::now() + e2e::ExitTimeout;
    while (!status && std::chrono::steady_clock::now() < deadline) {
        job.type('x');
        status = job.waitStatus(100ms);
    }
    ASSERT_TRUE(status) << "a key did not end the game";
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 255);
}

} // namespace
