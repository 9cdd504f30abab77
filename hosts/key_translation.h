// What a host does with one key event: the keystroke it queues, if any, or
// the host's own full-screen shortcut, which never reaches the game.
#pragma once

#include "platform/host.h"

#include <cstdint>

namespace hosts {

enum class KeyAction {
    Ignore,           // no keystroke: a modifier alone, an unmapped key, or one whose text follows
    Deliver,          // the keystroke goes to the queue
    ToggleFullscreen, // Alt+Enter: the host's own shortcut, never queued
};

struct KeyTranslation {
    KeyAction action = KeyAction::Ignore;
    platform::Keystroke keystroke{};

    friend bool operator==(const KeyTranslation&, const KeyTranslation&) = default;
};

} // namespace hosts
