// The keys typed ahead, as the PC's keyboard buffer keeps them: fifteen at
// most, oldest first. Every host queues its keystrokes here; what it does
// with one that finds the queue full (a beep, a word to the page) is its own.
#pragma once

#include "platform/host.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace hosts {

// Room for the keystrokes of an input method's compositions: a whole line
// taken back and typed again, twice over, besides the keys typed ahead.
constexpr std::size_t TextQueueCapacity = platform::KeyQueueCapacity + 4 * 255;

class KeyQueue {
public:
    // Queues a key typed ahead; false, and nothing queued, when the queue
    // already holds KeyQueueCapacity keystrokes.
    bool push(platform::Keystroke keystroke);
    // Queues a keystroke of the text an input method composes, beyond the
    // fifteen keys typed ahead (up to TextQueueCapacity in all): a
    // correction takes back and types a whole word in one event, and a
    // letter lost there would leave the text as neither word.
    bool pushText(platform::Keystroke keystroke);

    // The oldest keystroke not yet taken.
    std::optional<platform::Keystroke> take();
    bool empty() const { return keystrokes.empty(); }

private:
    bool pushWithin(platform::Keystroke keystroke, std::size_t capacity);

    std::deque<platform::Keystroke> keystrokes;
};

} // namespace hosts
