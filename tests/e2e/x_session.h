// What the real-window tests stand on: a private X server, the game as a
// child process, xdotool for real key events and Xlib to look at the window.
#pragma once

#include "platform/host.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace e2e {

// The game's usage, as the tests expect it word for word: on standard output
// for --help, after the reason on standard error for a wrong command line.
inline constexpr std::string_view Usage =
    "usage: jatsi [--coach[=MODE]] [--speak] [--speak-rate N] | --review [N] | --stats\n"
    "       | --export FILE | --import FILE\n"
    "  --coach         show the coach's advice (\"Opas\") beside or below the game\n"
    "  --coach=MODE    the same as always, ask (advice on H) or tutor; remembered\n"
    "  --speak         say what the screen shows through the speech service\n"
    "  --speak-rate N  the same at rate N, -100 (slowest) to 100 (fastest)\n"
    "  --review [N]    review the last recorded game, or the Nth back\n"
    "  --stats         show the statistics of the recorded games\n"
    "  --export FILE   write the record's games to FILE, a new file\n"
    "  --import FILE   add the games of FILE that the record does not hold\n"
    "  --help          show this and end\n"
    "  --version       show the game's version and end\n";

struct ExitStatus {
    bool exited = false; // false when a signal ended the process
    int code = 0;        // the exit status, or the number of that signal
};

// A child process started with fork and exec, killed when it is dropped.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs argv[0] (searched in PATH) with exactly this environment, in the
    // working directory (empty: this one), standard input and output on
    // /dev/null and standard error into errorFile (empty: /dev/null) or,
    // if given, errorFd. passedFd, if given, becomes the child's descriptor 3.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& workingDirectory, const std::string& errorFile, int passedFd = -1,
               int errorFd = -1);
    // nullopt while it is still running when the time is up.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);
    pid_t pid() const { return processId; }
    // SIGKILL, then reaps it.
    void stop();

private:
    pid_t processId = -1;
};

// This process's environment with DISPLAY set to display, or without DISPLAY
// and WAYLAND_DISPLAY when display is empty.
std::vector<std::string> environmentWithDisplay(const std::string& display);

// The environment with each change made in turn: "NAME=value" sets NAME, a
// bare "NAME" removes it.
std::vector<std::string> withChanges(std::vector<std::string> environment,
                                     const std::vector<std::string>& changes);

// Every process whose environment holds this entry ("NAME=value"): a game
// started with a marker of its own, and whatever it started in turn.
std::vector<pid_t> processesCarrying(const std::string& entry);

// Xvfb on a display number of its own choosing (-displayfd), so that tests
// running side by side never meet.
class XvfbServer {
public:
    // Returns once the server accepts connections; its one screen is of
    // this size ("WIDTHxHEIGHTxDEPTH").
    bool start(std::string& error, const std::string& screen = "1280x1024x24");
    // Kills the server, as a crash would end it.
    void stop() { process.stop(); }
    const std::string& display() const { return displayName; }

private:
    ChildProcess process;
    std::string displayName;
};

// Runs xdotool against the display; true when it succeeded.
bool xdotool(const std::string& display, const std::vector<std::string>& arguments);

// Switches the display's keyboard to an XKB layout ("fi") with setxkbmap.
// An X server resets its keyboard when its last client disconnects, so the
// layout lasts only while some connection (an XClient) stays open.
bool setKeyboardLayout(const std::string& display, const std::string& layout);

// A request the X server refuses, made on a connection of its own, which
// then waits for the server's answer: an error report, handled by whatever X
// error handler this process has installed.
enum class RefusedRequest {
    SendEventToClosedWindow, // BadWindow from SendEvent
    MapClosedWindow,         // BadWindow from MapWindow
    NameOfNoAtom,            // BadAtom from GetAtomName
};
// Xlib's own handler again, in place of the one an XClient installs.
void useDefaultXErrorHandler();
// False when no connection could be made.
bool makeRefusedRequest(const std::string& display, RefusedRequest request);

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB, row by row
};

// The game's 640 x 480 picture as a window shows it, and the coach's strip
// beside or below it when the window has one.
struct Picture {
    platform::Framebuffer pixels{};
    int scale = 0;
    int left = 0;
    int top = 0;
    // The strip's colour indices, each of the 16, row by row; empty without.
    std::vector<std::uint8_t> strip;
    int stripWidth = 0;
    int stripHeight = 0;
    int stripScale = 0;
    bool stripBeside = false;
};

// Reads the picture back from a window's pixels, checking how the window
// must show it: at the largest whole scale that fits, centred, every picture
// pixel a square block of one colour, black or white, and black around it.
// With the coach, the game's picture and the coach's strip are where the
// host's layout for the coach puts them in a window of that size, the
// strip's pixels square blocks of its own scale in any of the 16 colours.
std::optional<Picture> readPicture(const Screenshot& shot, std::string& problem,
                                   bool coached = false);

// Plays the window manager's part in full screen, which on X is the
// manager's to grant (EWMH): a client asks for the state
// _NET_WM_STATE_FULLSCREEN with a message to the root window; this gives the
// window the whole screen, or its old place back. Xvfb runs no window
// manager, so a test that needs full screen keeps one of these answering.
class FullScreenManager {
public:
    explicit FullScreenManager(const std::string& display);
    ~FullScreenManager();
    FullScreenManager(const FullScreenManager&) = delete;
    FullScreenManager& operator=(const FullScreenManager&) = delete;

    bool connected() const { return display != nullptr; }
    // Carries out the requests that have arrived.
    void answerRequests();
    int requestsToEnter() const { return entered; }
    int requestsToLeave() const { return left; }

private:
    _XDisplay* display = nullptr;
    int entered = 0;
    int left = 0;
    struct Place {
        unsigned long window;
        int x, y, width, height;
    };
    std::vector<Place> windowedPlaces;
};

// One Xlib connection to the test's display.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return display != nullptr; }
    // A mapped window with this title.
    std::optional<unsigned long> findWindow(std::string_view title);
    std::optional<Screenshot> capture(unsigned long window);
    // The root window: what the whole screen shows.
    unsigned long root();
    // Paints the screen's background (0xRRGGBB on a true-colour screen):
    // wherever no window covers the screen, it shows this colour.
    void paintRoot(std::uint32_t rgb);
    // Puts a white window over the whole of this one for a moment and takes
    // it away again, so the covered window must paint itself anew.
    bool coverAndUncover(unsigned long window);
    // Every window on the display, mapped or not, in the order of a walk of
    // the tree; empty when the server does not answer.
    std::vector<unsigned long> allWindows();
    // What a window manager sends when the player clicks the close button.
    bool requestClose(unsigned long window);
    // Destroys a window of another client, which the X server lets any
    // client do to any window.
    bool destroy(unsigned long window);
    bool resize(unsigned long window, int width, int height);
    // From now on, the key presses that reach this window are counted, the
    // repeats of a held key included.
    bool watchKeyPresses(unsigned long window);
    // The presses counted so far.
    int keyPressesSeen();
    // The key that gives this keysym ("odiaeresis") in the keyboard's layout
    // as it is now, at any shift level; nullopt when the layout has none.
    std::optional<int> keycodeOf(std::string_view keysymName);

private:
    _XDisplay* display = nullptr;
    int keyPresses = 0;
};

} // namespace e2e
