// A keystroke as the PC keyboard delivers it: a code page 437 character, or
// character 0 and the scan code for a key that has no character.
#pragma once

#include <cstdint>

namespace platform {

struct Keystroke {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;

    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The keystroke of a key that gives a character, and of one that gives none.
constexpr Keystroke characterKeystroke(std::uint8_t code) {
    return {code, 0};
}
constexpr Keystroke scanKeystroke(std::uint8_t scanCode) {
    return {0, scanCode};
}

} // namespace platform
