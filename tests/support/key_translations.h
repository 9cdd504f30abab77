// What the key tests expect a host's translation of one key event to be.
#pragma once

#include "platform/key_translation.h"

#include <cstdint>

namespace testing_support {

constexpr platform::KeyTranslation delivers(std::uint8_t character, std::uint8_t scanCode = 0) {
    return {platform::KeyAction::Deliver, {character, scanCode}};
}
constexpr platform::KeyTranslation scanCode(std::uint8_t code) {
    return delivers(0, code);
}
constexpr platform::KeyTranslation ignored{};
constexpr platform::KeyTranslation fullscreen{platform::KeyAction::ToggleFullscreen, {}};

} // namespace testing_support
