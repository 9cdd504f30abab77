// The host that runs the game in a web page. The page (hosts/web/page/*.js)
// moves keys, pixels, bytes and time; this side turns them into the host
// interface. The two waits, the lock and the making of a new file become
// promises on the page through asyncify, so the game reads as it does on the
// desktop.
#pragma once

#include "hosts/web/keyboard.h"
#include "hosts/web/page_input.h"
#include "platform/host.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hosts::web {

class WebHost : public platform::Host {
public:
    bool openDisplay() override { return true; }
    // The page keeps showing the last frame after the game.
    void closeDisplay() override {}
    std::optional<platform::Keystroke> nextKeystroke() override { return keyboard.next(); }
    void waitForEvent() override;
    void waitForKeyPress() override;
    void offerInput(const platform::InputOffer& offer) override;
    void describe(std::string_view utf8) override;
    void mirror(const platform::ScreenMirror& screen) override;
    void advise(const platform::Advice& advice) override;
    void present(const platform::Framebuffer& pixels) override;
    void soundBell() override;
    float secondsSinceMidnight() override;
    void reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) override;
    void reportProblem(std::string_view line) override;
    platform::FilePresence testFile(std::string_view name) override;
    platform::OpenedFile openFile(std::string_view name) override;
    platform::FileError createFile(std::string_view name,
                                   std::span<const std::uint8_t> bytes) override;
    platform::FileError lockFile(int handle) override;
    platform::FileTransfer readFile(int handle, std::uint64_t offset,
                                    std::span<std::uint8_t> into) override;
    platform::FileTransfer writeFile(int handle, std::uint64_t offset,
                                     std::span<const std::uint8_t> bytes) override;
    platform::FileError truncateFile(int handle, std::uint64_t size) override;
    platform::FileError flushFile(int handle) override;
    platform::FileError closeFile(int handle) override;
    [[noreturn]] void exitProcess(int status) override;

    // A keydown from the page; the bell sounds for a key the full queue
    // drops, and for a character the name cannot hold.
    PageAnswer keyDown(const KeyEvent& event);
    // The page's other input, read and answered the same way.
    PageInput& pageInput() { return input; }
    // Sounds the bell for a key or a character that was dropped.
    PageAnswer ringForDropped(PageAnswer answer);

private:
    // Waits on the page until the keyboard says the wait is over.
    void waitForInput(Keyboard::Wait kind);

    Keyboard keyboard;
    PageInput input{keyboard};
    // The frame as the page's canvas takes it: one RGBA pixel in 4 bytes.
    // Each present writes it whole before the page reads it, so it is not
    // cleared at the start, which would be 1.2 MB written before the first
    // frame (the module's one WebHost is a global, zero from the start).
    std::array<std::uint32_t, platform::FramebufferWidth * platform::FramebufferHeight> rgba;
};

} // namespace hosts::web
