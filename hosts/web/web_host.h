// The host that runs the game in a web page. The page (platform/web/*.js)
// moves keys, pixels, bytes and time; this side turns them into the host
// interface. The two waits, the lock and the making of a new file become
// promises on the page through asyncify, so the game reads as it does on the
// desktop.
#pragma once

#include "platform/host.h"
#include "platform/web/keyboard.h"
#include "platform/web/page_input.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform::web {

class WebHost : public Host {
public:
    bool openDisplay() override { return true; }
    // The page keeps showing the last frame after the game.
    void closeDisplay() override {}
    std::optional<Keystroke> nextKeystroke() override { return keyboard.next(); }
    void waitForEvent() override;
    void waitForKeyPress() override;
    void offerInput(const InputOffer& offer) override;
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

    // A keydown from the page; the bell sounds for a key the full queue drops.
    KeyOutcome keyDown(const KeyEvent& event);
    // The page's other input, read and answered the same way.
    PageInput& pageInput() { return input; }
    // Sounds the bell for a key the full queue dropped.
    KeyOutcome ringForDropped(KeyOutcome outcome);

private:
    // Waits on the page until the keyboard says the wait is over.
    void waitForInput(Keyboard::Wait kind);

    Keyboard keyboard;
    PageInput input{keyboard};
    // The frame as the page's canvas takes it: one RGBA pixel in 4 bytes.
    std::array<std::uint32_t, FramebufferWidth * FramebufferHeight> rgba{};
};

} // namespace platform::web
