// The display and the input of the machine the game runs on: the 640 x 480,
// 16-colour picture, the bell, and the keys (and what a pointer may do).
#pragma once

#include "platform/input_offer.h"
#include "platform/keystroke.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

constexpr int FramebufferWidth = 640;
constexpr int FramebufferHeight = 480;

// Keys typed ahead wait in a queue of this many, like the PC keyboard's
// buffer; a key that finds it full is dropped with a beep, so a paste or a
// held key never buries the game under minutes of work.
constexpr std::size_t KeyQueueCapacity = 15;

// One 4-bit colour index per pixel, row by row from the top-left corner.
using Framebuffer = std::array<std::uint8_t, FramebufferWidth * FramebufferHeight>;

class Console {
public:
    virtual ~Console() = default;

    // Opens the 640 x 480, 16-colour display; false when there is none.
    virtual bool openDisplay() = 0;
    // Gives the screen back as it was before openDisplay. Safe to call twice.
    virtual void closeDisplay() = 0;

    // Shows the framebuffer; called only when it changed.
    virtual void present(const Framebuffer& pixels) = 0;
    virtual void soundBell() = 0;

    // The oldest keystroke typed and not yet read; never blocks.
    virtual std::optional<Keystroke> nextKeystroke() = 0;
    // Blocks until the next event of any kind arrives (returns at once when a
    // keystroke is already waiting), so that a waiting game uses no CPU.
    virtual void waitForEvent() = 0;
    // Blocks until a key is pressed after the call began, a modifier alone
    // included. The keystroke of that press, if any, stays in the queue.
    virtual void waitForKeyPress() = 0;

    // Told as each wait for input begins (the choice of holds, the category
    // menu, the name, the final key), before the wait polls: what input does
    // something there, for the host to offer by pointer and on screen. It
    // holds until the next call; the host keeps a copy.
    virtual void offerInput(const InputOffer& offer) = 0;
};

} // namespace platform
