// The narrow interface between the game and the machine it runs on. The game
// reaches the window, the keyboard, the clock and the process only through it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

constexpr int FramebufferWidth = 640;
constexpr int FramebufferHeight = 480;

// One 4-bit colour index per pixel, row by row from the top-left corner.
using Framebuffer = std::array<std::uint8_t, FramebufferWidth * FramebufferHeight>;

// A keystroke as the PC keyboard delivers it: a code page 437 character, or
// character 0 and the scan code for a key that has no character.
struct Keystroke {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;

    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

class Host {
public:
    virtual ~Host() = default;

    // Opens the 640 x 480, 16-colour display; false when there is none.
    virtual bool openDisplay() = 0;
    // Gives the screen back as it was before openDisplay. Safe to call twice.
    virtual void closeDisplay() = 0;

    // The oldest keystroke typed and not yet read; never blocks.
    virtual std::optional<Keystroke> nextKeystroke() = 0;
    // Blocks until the next event of any kind arrives (returns at once when a
    // keystroke is already waiting), so that a waiting game uses no CPU.
    virtual void waitForEvent() = 0;
    // Blocks until a key is pressed after the call began, a modifier alone
    // included. The keystroke of that press, if any, stays in the queue.
    virtual void waitForKeyPress() = 0;

    // Shows the framebuffer; called only when it changed.
    virtual void present(const Framebuffer& pixels) = 0;
    virtual void soundBell() = 0;

    // Time of day in seconds since midnight, with hundredths.
    virtual float secondsSinceMidnight() = 0;

    // The fatal report for a start-up without any display: shown where the
    // player can still read it, then a key is awaited where one can be typed.
    virtual void reportWithoutDisplay(std::string_view report) = 0;

    // Ends the process with the given status; the display is already closed.
    [[noreturn]] virtual void exitProcess(int status) = 0;
};

} // namespace platform
