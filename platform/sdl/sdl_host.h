// The host that runs the game in a window: SDL2 for the picture, the keyboard,
// the event wait and the bell; POSIX for the clock, signals, the terminal and
// the top-ten file.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class SdlHost : public Host {
public:
    // Takes over SIGINT and SIGTERM (unless they were ignored when the program
    // started): build the host before anything else starts a thread.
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
    FilePresence testFile(std::string_view name) override;
    OpenedFile openFile(std::string_view name) override;
    FileTransfer readFile(int handle, std::uint64_t offset, std::span<std::uint8_t> into) override;
    FileTransfer writeFile(int handle, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) override;
    FileError truncateFile(int handle, std::uint64_t size) override;
    FileError flushFile(int handle) override;
    FileError closeFile(int handle) override;
    FileError removeFile(std::string_view name) override;
    [[noreturn]] void exitProcess(int status) override;

private:
    enum class EventKind { Other, KeyPress };

    // Queues what the event typed and reacts to the window's own events;
    // a closed window or a pending signal ends the process from here.
    EventKind handleEvent(const SDL_Event& event);
    // Handles every event already waiting, without blocking.
    void drainEvents();
    void showFrame();
    void toggleFullscreen();
    void endIfSignalled();

    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The last presented frame in the window's colours, shown again whenever
    // the window needs repainting.
    std::vector<std::uint32_t> frame;
    bool framePresented = false;
    std::deque<Keystroke> keystrokes;
};

} // namespace platform
