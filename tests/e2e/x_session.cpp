/*
 * Lets a test run programs and look at an X display from outside: it starts children with a chosen
 * environment, brings up Xvfb, and finds, photographs and disturbs windows through Xlib.
 * ChildProcess does the forking and reaping for the Xvfb server and for the xdotool and setxkbmap
 * runs. FullScreenManager and XClient hold a connection each and put in a process-wide error
 * handler that ignores errors, so a refused request shows only in its own result, if at all. A
 * screenshot taken by XClient goes to readPicture, which turns window pixels back into colour
 * numbers and names the first pixel that breaks the expected layout.
 */
#include "tests/e2e/x_session.h"

#include "hosts/sdl/window_picture.h"
#include "platform/ega_palette.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

// The pointers lead into the caller's strings, which must stay alive and unchanged until exec. The
// null at the end is what exec reads as the end of the list. Both lists are built before fork,
// since allocating memory in the child is not async-signal-safe.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const std::string& s : strings) {
        result.push_back(const_cast<char*>(s.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

// An empty path stands for /dev/null. The mode 0644 matters only when the flags hold O_CREAT, and
// a failure comes back as -1. With O_CLOEXEC the child loses this descriptor at exec and keeps
// just the copy dup2 made.
int openOrNull(const std::string& path, int flags) {
    const std::string& target = path.empty() ? std::string("/dev/null") : path;
    return open(target.c_str(), flags | O_CLOEXEC, 0644);
}

// Picture pixels read from a window colour: the game draws only these two.
std::optional<std::uint8_t> colourIndex(std::uint32_t rgb) {
    if (rgb == 0x000000) {
        return 0;
    }
    if (rgb == 0xFFFFFF) {
        return 15;
    }
    return std::nullopt;
}

// Any of the 16 colours, as the coach's strip may use them.
std::optional<std::uint8_t> paletteIndex(std::uint32_t rgb) {
    for (std::size_t i = 0; i < platform::EgaColours.size(); ++i) {
        // Only the low 24 bits are compared, so whatever a palette entry holds in its top byte
        // plays no part.
        if ((platform::EgaColours[i] & 0xFFFFFFU) == rgb) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return std::nullopt;
}

// For messages only: leading zeros are not printed, so 0x00FF00 reads "#ff00".
std::string hex(std::uint32_t rgb) {
    std::ostringstream out;
    out << '#' << std::hex << rgb;
    return out.str();
}

// A window that vanished or lies partly off the screen makes a request fail;
// Xlib's default handler would end the test program for it.
int ignoreXError(Display*, XErrorEvent*) {
    // Xlib ignores this value. Returning at all is what lets the program go on after the error.
    return 0;
}

// Counts the zero bits below a colour mask: 0xFF0000 gives 16 and 0xFF gives 0. An empty mask also
// gives 0, where the loop would otherwise never end.
unsigned shiftOf(unsigned long mask) {
    unsigned shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

// An earlier child is killed first, so one object owns at most one process. True means that the
// fork succeeded; a program that cannot be run shows up later as exit code 127. A passedFd of 0 or
// more reaches the program as descriptor 3, and a relative errorFile is opened here, before the
// child changes its directory.
bool ChildProcess::start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         const std::string& workingDirectory, const std::string& errorFile,
                         int passedFd, int errorFd) {
    stop();
    std::vector<char*> arguments = pointers(argv);
    std::vector<char*> variables = pointers(environment);
    const int input = openOrNull("", O_RDONLY);
    const int output = openOrNull("", O_WRONLY);
    // The caller's descriptor is duplicated so that the close below ends only the copy.
    const int error = errorFd >= 0 ? fcntl(errorFd, F_DUPFD_CLOEXEC, 0)
                                   : openOrNull(errorFile, O_WRONLY | O_CREAT | O_TRUNC);
    if (input < 0 || output < 0 || error < 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        // dup2 of 3 onto itself would do nothing and leave its close-on-exec flag set, so the flag
        // is cleared by hand. Any other descriptor gets a copy that is born without the flag. This
        // comes after the standard streams, because one of the files opened above may itself be
        // number 3.
        if (passedFd == 3) {
            fcntl(3, F_SETFD, 0);
        } else if (passedFd >= 0) {
            dup2(passedFd, 3);
        }
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) {
            // _exit skips the exit handlers and the flushing of buffered output that the child
            // inherited from the test program.
            _exit(127);
        }
        // The signal mask survives exec. Without this a signal blocked in the test program would
        // stay blocked in the child.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execvpe(arguments[0], arguments.data(), variables.data());
        _exit(127);
    }
    // The child has its own copies since the fork, so these are of no more use here.
    close(input);
    close(output);
    close(error);
    processId = child > 0 ? child : -1;
    return processId > 0;
}

// Polls every 10 ms instead of blocking, so that the timeout can be kept. On a timeout the process
// goes on running and is still owned, and the caller may wait again. With no child, or after its
// end was already reported, the answer is nullopt at once.
std::optional<ExitStatus> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (processId > 0) {
        int status = 0;
        const pid_t reaped = waitpid(processId, &status, WNOHANG);
        if (reaped == processId) {
            // Once reaped, the number may be given to another process, so it is forgotten before
            // stop() could send a signal to it.
            processId = -1;
            if (WIFEXITED(status)) {
                // The code is an exit code or a signal number, depending on the flag: exit(3)
                // gives {true, 3}, an end by SIGKILL gives {false, 9}.
                return ExitStatus{true, WEXITSTATUS(status)};
            }
            return ExitStatus{false, WTERMSIG(status)};
        }
        // Zero means still running and EINTR is worth another try; any other failure, such as no
        // such child, would only repeat itself.
        if (reaped < 0 && errno != EINTR) {
            return std::nullopt;
        }
        // Checked after waitpid, so even a timeout of zero notices a child that has already ended.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// SIGKILL cannot be caught or ignored, so the wait that follows needs no timeout. The wait also
// reaps the child, which would otherwise stay behind as a zombie.
void ChildProcess::stop() {
    if (processId > 0) {
        kill(processId, SIGKILL);
        int status = 0;
        while (waitpid(processId, &status, 0) < 0 && errno == EINTR) {
        }
        processId = -1;
    }
}

// Copies this process's environment without its display variables. WAYLAND_DISPLAY goes too, or a
// program that prefers Wayland could open its window on the tester's desktop instead of the given
// display. An empty display leaves both unset.
std::vector<std::string> environmentWithDisplay(const std::string& display) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=")) {
            continue;
        }
        environment.emplace_back(entry);
    }
    if (!display.empty()) {
        environment.push_back("DISPLAY=" + display);
    }
    return environment;
}

// A change "NAME=value" sets a variable and a bare "NAME" removes it. With "A=1" present, the
// change "A=2" drops the old entry and appends the new one, while "A" only drops it. Changes apply
// in order, so the last one for a name wins.
std::vector<std::string> withChanges(std::vector<std::string> environment,
                                     const std::vector<std::string>& changes) {
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(environment, [&name](const std::string& entry) {
            // The "=" is part of the comparison, so a change to HOME leaves HOMEPAGE=x alone.
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) {
            environment.push_back(change);
        }
    }
    return environment;
}

// Finds processes by a whole "NAME=value" entry in the environment they were started with. The
// caller itself is listed too if it was started with that entry.
std::vector<pid_t> processesCarrying(const std::string& entry) {
    std::vector<pid_t> found;
    for (const std::filesystem::directory_entry& process :
         std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename().string();
        // Only names made of digits are processes; this also passes over "self", which would list
        // the caller a second time.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process that has ended meanwhile, or a zombie, reads as empty.
        std::ifstream in(process.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0')) {
            if (variable == entry) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    return found;
}

// Xvfb picks a free display number itself and reports it through a pipe that it gets as descriptor
// 3. Waits up to 30 seconds for that line; on failure the error text is set and the server is
// stopped.
bool XvfbServer::start(std::string& error, const std::string& screen) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error = "no pipe for Xvfb";
        return false;
    }
    const bool started =
        process.start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                      environmentWithDisplay(""), "", "", ready[1]);
    // With this end closed here, Xvfb holds the only write end. If it dies, read returns 0 at once
    // instead of the loop waiting out its deadline.
    close(ready[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The number may arrive in pieces, so only the newline proves it complete: "9" followed by
    // "9\n" makes display ":99". If the process was not started, the loop is skipped and the error
    // below is reported.
    while (started && number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{ready[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not start (is the xvfb package installed?)";
        process.stop();
        return false;
    }
    displayName = ":" + number.substr(0, number.find('\n'));
    return true;
}

// Runs one xdotool command and waits up to 20 seconds for it. A timeout, an end by a signal and
// any exit code but 0 all count as failure, and so does a missing program, through code 127.
bool xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess process;
    if (!process.start(argv, environmentWithDisplay(display), "", "")) {
        return false;
    }
    const std::optional<ExitStatus> status = process.waitForExit(std::chrono::seconds(20));
    return status && status->exited && status->code == 0;
}

// Waits for setxkbmap to finish, so that the caller goes on only after the layout was sent.
// Success is judged as for xdotool.
bool setKeyboardLayout(const std::string& display, const std::string& layout) {
    ChildProcess process;
    if (!process.start({"setxkbmap", "-display", display, layout}, environmentWithDisplay(display),
                       "", "")) {
        return false;
    }
    const std::optional<ExitStatus> status = process.waitForExit(std::chrono::seconds(20));
    return status && status->exited && status->code == 0;
}

// A null handler brings back Xlib's own default. This undoes the ignoring handler that an XClient
// or FullScreenManager made earlier in the same process has put in place.
void useDefaultXErrorHandler() {
    XSetErrorHandler(nullptr);
}

// False means only that there was no connection. The refusal itself goes to whichever error
// handler is installed, and true is returned if that handler returns.
bool makeRefusedRequest(const std::string& displayName, RefusedRequest request) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    // Destroying the window right away leaves a number that was valid a moment ago and now names
    // nothing.
    XDestroyWindow(display, window);
    switch (request) {
    case RefusedRequest::SendEventToClosedWindow: {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        // The protocol allows only 8, 16 or 32 here. A zero would be refused for the format and
        // not for the missing window.
        event.xclient.format = 8;
        XSendEvent(display, window, False, NoEventMask, &event);
        break;
    }
    case RefusedRequest::MapClosedWindow:
        XMapWindow(display, window);
        break;
    case RefusedRequest::NameOfNoAtom:
        // Atoms are numbered from 1 up as they are made; none has this number.
        if (char* name = XGetAtomName(display, 0x1FFFFFFF); name != nullptr) {
            XFree(name);
        }
        break;
    }
    // Xlib buffers requests and errors come back later. The sync sends everything and waits, so
    // the handler has run before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

// Undoes the scaling of the window: every picture pixel must appear as a square block of one
// colour, and everything outside the picture and the strip must be black. The first pixel that
// breaks this ends the reading with nullopt and its place in the problem text. The shot must hold
// width times height colours, row by row.
std::optional<Picture> readPicture(const Screenshot& shot, std::string& problem, bool coached) {
    const int width = platform::FramebufferWidth;
    const int height = platform::FramebufferHeight;
    Picture picture;
    if (coached) {
        const hosts::sdl::AdviceLayout layout =
            hosts::sdl::layoutWithAdvice(shot.width, shot.height);
        picture.scale = layout.game.scale;
        picture.left = layout.game.left;
        picture.top = layout.game.top;
        picture.stripWidth = layout.stripWidth;
        picture.stripHeight = layout.stripHeight;
        picture.stripScale = layout.strip.scale;
        picture.stripBeside = layout.side == hosts::sdl::AdviceSide::Beside;
        // Sized in the strip's own pixels, before scaling, like the picture's pixels.
        picture.strip.assign(static_cast<std::size_t>(layout.stripWidth * layout.stripHeight), 0);
        if (picture.left < 0 || picture.top < 0) {
            problem = "window smaller than the picture";
            return std::nullopt;
        }
    } else {
        // The largest whole scale that fits both ways; 0 means the window cannot hold even the
        // unscaled picture.
        picture.scale = std::min(shot.width / width, shot.height / height);
        if (picture.scale < 1) {
            problem = "window smaller than the picture";
            return std::nullopt;
        }
        // Centres the picture, with an odd leftover pixel going to the far side: 961 columns used
        // out of 1000 leave 39, so 19 on the left and 20 on the right.
        picture.left = (shot.width - width * picture.scale) / 2;
        picture.top = (shot.height - height * picture.scale) / 2;
    }
    const int right = picture.left + width * picture.scale;
    const int bottom = picture.top + height * picture.scale;
    // The strip touches the picture, either at its right edge and level with its top, or below it
    // and in line with its left edge. A strip of zero width or height gives an empty range, and
    // then no pixel counts as inside it.
    const int stripLeft = picture.stripBeside ? right : picture.left;
    const int stripTop = picture.stripBeside ? picture.top : bottom;
    const int stripRight = stripLeft + picture.stripWidth * picture.stripScale;
    const int stripBottom = stripTop + picture.stripHeight * picture.stripScale;
    const auto where = [](int x, int y) {
        return " at window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    };
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t rgb = shot.rgb[static_cast<std::size_t>(y * shot.width + x)];
            const bool inPicture = x >= picture.left && x < right && y >= picture.top && y < bottom;
            const bool inStrip =
                x >= stripLeft && x < stripRight && y >= stripTop && y < stripBottom;
            if (!inPicture && !inStrip) {
                if (rgb != 0) {
                    problem = "border not black" + where(x, y);
                    return std::nullopt;
                }
                continue;
            }
            const int scale = inStrip ? picture.stripScale : picture.scale;
            const int intoX = x - (inStrip ? stripLeft : picture.left);
            const int intoY = y - (inStrip ? stripTop : picture.top);
            // The division finds the block and the remainder the place within it. At scale 3,
            // window columns 6 to 8 belong to pixel 2; column 7 has remainder 1 and is therefore
            // no corner.
            const int pictureX = intoX / scale;
            const int pictureY = intoY / scale;
            const auto index = static_cast<std::size_t>(
                pictureY * (inStrip ? picture.stripWidth : width) + pictureX);
            std::uint8_t* const pixel = inStrip ? &picture.strip[index] : &picture.pixels[index];
            const bool blockCorner = intoX % scale == 0 && intoY % scale == 0;
            const std::optional<std::uint8_t> colour =
                inStrip ? paletteIndex(rgb) : colourIndex(rgb);
            if (!colour) {
                problem = "colour " + hex(rgb) +
                          (inStrip ? " is none of the palette's" : " is neither black nor white") +
                          where(x, y);
                return std::nullopt;
            }
            // Rows run downwards and columns to the right, so the top left corner of a block is
            // met before its other pixels. It stores the colour that the rest of the block must
            // match.
            if (blockCorner) {
                *pixel = *colour;
            } else if (*colour != *pixel) {
                problem = std::string(inStrip ? "strip" : "picture") + " pixel (" +
                          std::to_string(pictureX) + ", " + std::to_string(pictureY) +
                          ") is not one square block" + where(x, y);
                return std::nullopt;
            }
        }
    }
    return picture;
}

FullScreenManager::FullScreenManager(const std::string& displayName) {
    XSetErrorHandler(ignoreXError);
    display = XOpenDisplay(displayName.c_str());
    if (display != nullptr) {
        // A client's request to the root window reaches every client that
        // listens there for changes of its children.
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        // The server must have taken the selection before the caller goes on, or an early request
        // from a window would be missed.
        XSync(display, False);
    }
}

FullScreenManager::~FullScreenManager() {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

// Plays the window manager's part in full-screen changes. Nothing runs in the background: the
// caller has to call this repeatedly while a window may be asking. The counters count the
// requests, even those that change nothing, such as a request to enter when already full.
void FullScreenManager::answerRequests() {
    if (display == nullptr) {
        return;
    }
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    constexpr long Remove = 0;
    constexpr long Add = 1;
    constexpr long Toggle = 2;
    // Fetches the messages that the server has already sent, so that XPending can see them.
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        // One message may name two states to change, in the second and third data words, so both
        // are compared.
        if (event.type != ClientMessage || event.xclient.message_type != state ||
            event.xclient.format != 32 ||
            (static_cast<Atom>(event.xclient.data.l[1]) != fullScreen &&
             static_cast<Atom>(event.xclient.data.l[2]) != fullScreen)) {
            continue;
        }
        const Window window = event.xclient.window;
        const auto place = std::find_if(windowedPlaces.begin(), windowedPlaces.end(),
                                        [window](const Place& p) { return p.window == window; });
        const bool isFull = place != windowedPlaces.end();
        const long action = event.xclient.data.l[0];
        // A toggle is decided by whether a windowed place is remembered: none means enter, one
        // means leave.
        const bool enter = action == Add || (action == Toggle && !isFull);
        const bool leave = action == Remove || (action == Toggle && isFull);
        if (enter) {
            ++entered;
        }
        if (leave) {
            ++left;
        }
        if (enter && !isFull) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) == 0) {
                // The window has vanished since it asked. Its request stays counted, but no place
                // is remembered for it.
                continue;
            }
            // The old place must be noted before the window is resized, as leaving full screen
            // restores it from here.
            windowedPlaces.push_back(
                {window, attributes.x, attributes.y, attributes.width, attributes.height});
            XMoveResizeWindow(
                display, window, 0, 0,
                static_cast<unsigned>(DisplayWidth(display, DefaultScreen(display))),
                static_cast<unsigned>(DisplayHeight(display, DefaultScreen(display))));
            // For format 32 Xlib reads an array of longs, even where a long has 64 bits, so a
            // 32-bit variable would not do.
            const auto value = static_cast<unsigned long>(fullScreen);
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        } else if (leave && isFull) {
            XMoveResizeWindow(display, window, place->x, place->y,
                              static_cast<unsigned>(place->width),
                              static_cast<unsigned>(place->height));
            // Writes an empty list of states: the property remains, but no longer names full
            // screen.
            XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
            // Erasing ends the life of the iterator, so it comes after the last use of place.
            windowedPlaces.erase(place);
        }
        XSync(display, False);
    }
}

XClient::XClient(const std::string& displayName) {
    XSetErrorHandler(ignoreXError);
    display = XOpenDisplay(displayName.c_str());
}

XClient::~XClient() {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

namespace {

// Searches depth first, testing a child before its descendants, and stops at the first match. The
// title must match exactly and the window must be viewable, so one that is created but not yet
// mapped is passed over. A window that disappears during the search counts as having no match.
std::optional<Window> findTitled(Display* display, Window parent, std::string_view title) {
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            // The name is compared first, which saves a question to the server for every other
            // window.
            if (title == name && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
        if (!found) {
            found = findTitled(display, children[i], title);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Lists a window before its children. One that can no longer be queried is left out together with
// everything below it.
void collectWindows(Display* display, Window parent, std::vector<unsigned long>& into) {
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0) {
        return;
    }
    into.push_back(parent);
    for (unsigned i = 0; i < count; ++i) {
        collectWindows(display, children[i], into);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

} // namespace

unsigned long XClient::root() {
    return display != nullptr ? DefaultRootWindow(display) : 0;
}

// The colour is used directly as a pixel value, which suits a screen whose pixels are laid out as
// 0xRRGGBB. Setting the background changes nothing visible until the window is cleared.
void XClient::paintRoot(std::uint32_t rgb) {
    if (display != nullptr) {
        XSetWindowBackground(display, DefaultRootWindow(display), rgb);
        XClearWindow(display, DefaultRootWindow(display));
        XSync(display, False);
    }
}

// Lays a white window exactly over the given one and removes it again, so that the covered part
// has to be shown anew. False means no connection or no such window.
bool XClient::coverAndUncover(unsigned long window) {
    XWindowAttributes attributes{};
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, whereas the cover is a child of the
    // root and needs root coordinates.
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    XSetWindowAttributes override{};
    // Keeps a window manager from placing or decorating the cover, which must lie exactly on the
    // window.
    override.override_redirect = True;
    override.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover =
        XCreateWindow(display, root, x, y, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &override);
    XMapRaised(display, cover);
    XSync(display, False);
    // Gives the window's owner time to run while it is covered.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XDestroyWindow(display, cover);
    XSync(display, False);
    return true;
}

std::vector<unsigned long> XClient::allWindows() {
    std::vector<unsigned long> windows;
    if (display != nullptr) {
        XSync(display, False);
        collectWindows(display, DefaultRootWindow(display), windows);
    }
    return windows;
}

std::optional<unsigned long> XClient::findWindow(std::string_view title) {
    if (display == nullptr) {
        return std::nullopt;
    }
    XSync(display, False);
    return findTitled(display, DefaultRootWindow(display), title);
}

// Gives nullopt when there is no picture to take: no connection, a window that is gone or not
// viewable, or one that is partly off the screen.
std::optional<Screenshot> XClient::capture(unsigned long window) {
    XWindowAttributes attributes{};
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    Screenshot shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(static_cast<std::size_t>(shot.width * shot.height));
    // The masks tell where the server keeps each colour, so the order of red and blue does not
    // matter. The packing below expects eight bits for each: a pixel 0x0000FF with a red mask of
    // 0xFF becomes 0xFF0000.
    const unsigned redShift = shiftOf(image->red_mask);
    const unsigned greenShift = shiftOf(image->green_mask);
    const unsigned blueShift = shiftOf(image->blue_mask);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const auto red = static_cast<std::uint32_t>((pixel & image->red_mask) >> redShift);
            const auto green =
                static_cast<std::uint32_t>((pixel & image->green_mask) >> greenShift);
            const auto blue = static_cast<std::uint32_t>((pixel & image->blue_mask) >> blueShift);
            shot.rgb[static_cast<std::size_t>(y * shot.width + x)] =
                (red << 16) | (green << 8) | blue;
        }
    }
    // Frees the pixel data along with the image; the shot has its own copy.
    XDestroyImage(image);
    return shot;
}

// Sends the message a window manager sends when the close button is used. It only asks: the
// program decides what to do, and the window may stay.
bool XClient::requestClose(unsigned long window) {
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. The result
    // says that it could be sent, not that the window exists.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

// Removes the window without asking its owner. True means that the request was made; a window that
// does not exist is not noticed.
bool XClient::destroy(unsigned long window) {
    if (display == nullptr) {
        return false;
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    return true;
}

// Both sizes must be above zero, or the server refuses the request. As errors are ignored, true
// says only that the request was made.
bool XClient::resize(unsigned long window, int width, int height) {
    if (display == nullptr) {
        return false;
    }
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    return true;
}

// Must come before keyPressesSeen can count anything: keys pressed earlier are not reported.
bool XClient::watchKeyPresses(unsigned long window) {
    if (display == nullptr) {
        return false;
    }
    // Clients may share a window's key events: the game gets them as well.
    XSelectInput(display, window, KeyPressMask);
    XSync(display, False);
    return true;
}

// Returns the running total, not the number since the last call. Emptying the queue also throws
// away events of other kinds on this connection.
int XClient::keyPressesSeen() {
    if (display == nullptr) {
        return keyPresses;
    }
    XSync(display, False);
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        keyPresses += event.type == KeyPress ? 1 : 0;
    }
    return keyPresses;
}

// Gives the lowest keycode that can produce the symbol, or nullopt for an unknown name or a symbol
// that no key carries. The symbol may sit on a shifted level, so the key alone need not type it.
std::optional<int> XClient::keycodeOf(std::string_view keysymName) {
    if (display == nullptr) {
        return std::nullopt;
    }
    const KeySym wanted = XStringToKeysym(std::string(keysymName).c_str());
    if (wanted == NoSymbol) {
        return std::nullopt;
    }
    // Asked from the server each time: Xlib's own lookups keep the map they
    // fetched first, from before any change of layout.
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKeycode = 0;
    KeySym* map =
        XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
    if (map == nullptr) {
        return std::nullopt;
    }
    std::optional<int> found;
    for (int keycode = first; keycode <= last && !found; ++keycode) {
        for (int level = 0; level < perKeycode; ++level) {
            // The table is flat, with perKeycode symbols for each key. With first 8 and 7 symbols
            // a key, level 1 of keycode 10 is entry (10 - 8) * 7 + 1 = 15.
            if (map[(keycode - first) * perKeycode + level] == wanted) {
                found = keycode;
                break;
            }
        }
    }
    XFree(map);
    return found;
}

} // namespace e2e
