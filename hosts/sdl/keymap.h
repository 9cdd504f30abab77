// How SDL's keyboard events become the keystrokes a PC keyboard would deliver.
// Characters come only from text input and keys without a character only from
// key presses, so no press ever reaches the queue twice.
#pragma once

#include "hosts/key_translation.h"
#include "platform/host.h"

#include <SDL_keycode.h>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hosts::sdl {

// A key press, or the repeat of a held key, as SDL_KEYDOWN reports it.
hosts::KeyTranslation translateKeyDown(SDL_Keycode key, std::uint16_t modifiers);

// The characters of one SDL_TEXTINPUT text in code page 437, in the order
// typed, a letter and a combining mark after it as one; a character without
// a code page 437 form is dropped, and said so.
struct TranslatedText {
    std::vector<platform::Keystroke> keystrokes;
    bool dropped = false;
};
TranslatedText translateText(std::string_view utf8);

} // namespace hosts::sdl
