/*
 * Keeps keystrokes in one first-in, first-out queue with two limits, for typed keys and for
 * composed text.
 */
#include "hosts/key_queue.h"

namespace hosts {

bool KeyQueue::push(platform::Keystroke keystroke) {
    return pushWithin(keystroke, platform::KeyQueueCapacity);
}

bool KeyQueue::pushText(platform::Keystroke keystroke) {
    return pushWithin(keystroke, TextQueueCapacity);
}

bool KeyQueue::pushWithin(platform::Keystroke keystroke, std::size_t capacity) {
    // The limit counts the whole queue, so composed text waiting there can make push refuse a
    // typed key.
    if (keystrokes.size() >= capacity) {
        return false;
    }
    keystrokes.push_back(keystroke);
    return true;
}

std::optional<platform::Keystroke> KeyQueue::take() {
    if (keystrokes.empty()) {
        return std::nullopt;
    }
    const platform::Keystroke keystroke = keystrokes.front();
    keystrokes.pop_front();
    return keystroke;
}

} // namespace hosts
