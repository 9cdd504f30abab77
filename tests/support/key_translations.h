// What the key tests expect a host's translation of one key event to be.
#pragma once

#include "hosts/key_translation.h"

#include <cstdint>

namespace testing_support {

constexpr hosts::KeyTranslation delivers(std::uint8_t character, std::uint8_t scanCode = 0) {
    return {hosts::KeyAction::Deliver, {character, scanCode}};
}
constexpr hosts::KeyTranslation scanCode(std::uint8_t code) {
    return delivers(0, code);
}
constexpr hosts::KeyTranslation ignored{};
constexpr hosts::KeyTranslation fullscreen{hosts::KeyAction::ToggleFullscreen, {}};

} // namespace testing_support
