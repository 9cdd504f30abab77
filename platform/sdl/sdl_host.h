// The host that runs the game in a window: SDL2 for the picture, the keyboard,
// the event wait and the bell; POSIX for the clock, signals, the terminal and
// the top-ten file.
#pragma once

#include "platform/host.h"
#include "platform/sdl/window_picture.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace platform {

class SdlHost : public Host {
public:
    // Takes over SIGINT and SIGTERM (unless they were ignored when the program
    // started): build the host before anything else starts a thread. Until
    // the window is open, either signal ends the program at once.
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    bool openDisplay() override;
    void closeDisplay() override;
    std::optional<Keystroke> nextKeystroke() override;
    void waitForEvent() override;
    void waitForKeyPress() override;
    void present(const Framebuffer& pixels) override;
    void soundBell() override;
    float secondsSinceMidnight() override;
    void reportWithoutDisplay(std::string_view report) override;
    void reportProblem(std::string_view line) override;
    FilePresence testFile(std::string_view name) override;
    OpenedFile openFile(std::string_view name) override;
    FileError createFile(std::string_view name, std::span<const std::uint8_t> bytes) override;
    FileError lockFile(int handle) override;
    FileTransfer readFile(int handle, std::uint64_t offset, std::span<std::uint8_t> into) override;
    FileTransfer writeFile(int handle, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) override;
    FileError truncateFile(int handle, std::uint64_t size) override;
    FileError flushFile(int handle) override;
    FileError closeFile(int handle) override;
    [[noreturn]] void exitProcess(int status) override;

private:
    enum class EventKind { Other, KeyPress };

    // Queues what the event typed and reacts to the window's own events;
    // a closed window or a pending signal ends the process from here.
    EventKind handleEvent(const SDL_Event& event);
    // Handles every event already waiting, without blocking.
    void drainEvents();
    // Paints the whole window surface, black borders and the whole scaled
    // frame, and sends all of it; false when the window has no surface.
    bool repaintWindow();
    void repaintIfWanted();
    void toggleFullscreen();
    void endIfSignalled();

    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    // The frame the window shows, as colour indices: a present sends only
    // what differs from it, and a repaint shows it again. All black (index 0)
    // until the first present, like the window at open.
    std::unique_ptr<Framebuffer> shownFrame;
    // True until a present changes the frame: it is then all black, and the
    // fill of the borders paints all of it.
    bool shownAllBlack = false;
    // The window surface the frame was last painted into, as it was then. SDL
    // makes a new one after a size change, perhaps at the same address, so
    // its size and format count as well as the pointer.
    SDL_Surface* paintedSurface = nullptr;
    int paintedWidth = 0;
    int paintedHeight = 0;
    std::uint32_t paintedFormat = 0;
    WindowColours surfaceColours{};
    // Set by an expose, a size change or a full-screen switch: the next
    // chance repaints the whole window.
    bool repaintWanted = false;
    std::deque<Keystroke> keystrokes;
};

} // namespace platform
