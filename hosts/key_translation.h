// What a host does with one key event: the keystroke it queues, if any, or
// the host's own full-screen shortcut, which never reaches the game.
#pragma once

#include "platform/host.h"

#include <cstdint>

namespace platform {

enum class KeyAction {
    Ignore,           // no keystroke: a modifier alone, an unmapped key, or one whose text follows
    Deliver,          // the keystroke goes to the queue
    ToggleFullscreen, // Alt+Enter: the host's own shortcut, never queued
};

// The keystroke of a key that gives a character, and of one that gives none.
constexpr Keystroke characterKeystroke(std::uint8_t code) {
    return {code, 0};
}
constexpr Keystroke scanKeystroke(std::uint8_t scanCode) {
    return {0, scanCode};
}

struct KeyTranslation {
    KeyAction action = KeyAction::Ignore;
    Keystroke keystroke{};

    friend bool operator==(const KeyTranslation&, const KeyTranslation&) = default;
};

} // namespace platform
