#include "hosts/sdl/keymap.h"

#include "platform/scan_codes.h"
#include "screen/cp437.h"

#include <array>
#include <cstddef>
#include <optional>

namespace hosts::sdl {

namespace {

struct KeyEntry {
    SDL_Keycode key;
    platform::Keystroke keystroke;
};

constexpr auto character = platform::characterKeystroke;
constexpr auto scan = platform::scanKeystroke;

// The keys that give no text input: the four control characters the PC
// keyboard gives for them, and the scan codes of the keys without a character.
constexpr std::array KeyTable{
    KeyEntry{SDLK_RETURN, character(platform::keys::Enter)},
    KeyEntry{SDLK_KP_ENTER, character(platform::keys::Enter)},
    KeyEntry{SDLK_ESCAPE, character(platform::keys::Escape)},
    KeyEntry{SDLK_BACKSPACE, character(platform::keys::Backspace)},
    KeyEntry{SDLK_TAB, character(platform::keys::Tab)},
    KeyEntry{SDLK_F1, scan(platform::keys::ScanF1)},
    KeyEntry{SDLK_F2, scan(platform::keys::ScanF1 + 1)},
    KeyEntry{SDLK_F3, scan(platform::keys::ScanF1 + 2)},
    KeyEntry{SDLK_F4, scan(platform::keys::ScanF1 + 3)},
    KeyEntry{SDLK_F5, scan(platform::keys::ScanF1 + 4)},
    KeyEntry{SDLK_F6, scan(platform::keys::ScanF1 + 5)},
    KeyEntry{SDLK_F7, scan(platform::keys::ScanF1 + 6)},
    KeyEntry{SDLK_F8, scan(platform::keys::ScanF1 + 7)},
    KeyEntry{SDLK_F9, scan(platform::keys::ScanF1 + 8)},
    KeyEntry{SDLK_F10, scan(platform::keys::ScanF10)},
    KeyEntry{SDLK_F11, scan(platform::keys::ScanF11)},
    KeyEntry{SDLK_F12, scan(platform::keys::ScanF12)},
    KeyEntry{SDLK_HOME, scan(platform::keys::ScanHome)},
    KeyEntry{SDLK_UP, scan(platform::keys::ScanUp)},
    KeyEntry{SDLK_PAGEUP, scan(platform::keys::ScanPageUp)},
    KeyEntry{SDLK_LEFT, scan(platform::keys::ScanLeft)},
    KeyEntry{SDLK_RIGHT, scan(platform::keys::ScanRight)},
    KeyEntry{SDLK_END, scan(platform::keys::ScanEnd)},
    KeyEntry{SDLK_DOWN, scan(platform::keys::ScanDown)},
    KeyEntry{SDLK_PAGEDOWN, scan(platform::keys::ScanPageDown)},
    KeyEntry{SDLK_INSERT, scan(platform::keys::ScanInsert)},
    KeyEntry{SDLK_DELETE, scan(platform::keys::ScanDelete)},
};

bool isEnter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

} // namespace

hosts::KeyTranslation translateKeyDown(SDL_Keycode key, std::uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0;

    if (alt && isEnter(key)) {
        return {hosts::KeyAction::ToggleFullscreen, {}};
    }
    // Control with a letter gives no text input; the PC keyboard gives its
    // control code (Control+C is 3, which the name entry reads as a break).
    if (control && !alt && key >= SDLK_a && key <= SDLK_z) {
        return {hosts::KeyAction::Deliver, character(static_cast<std::uint8_t>(key - SDLK_a + 1))};
    }
    for (const KeyEntry& entry : KeyTable) {
        if (entry.key == key) {
            return {hosts::KeyAction::Deliver, entry.keystroke};
        }
    }
    return {};
}

TranslatedText translateText(std::string_view utf8) {
    const screen::TypedText typed = screen::typeCp437(utf8);
    TranslatedText translated;
    translated.dropped = typed.dropped;
    for (const char code : typed.cp437) {
        translated.keystrokes.push_back(character(static_cast<std::uint8_t>(code)));
    }
    return translated;
}

} // namespace hosts::sdl
