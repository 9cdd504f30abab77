/*
 * Translates SDL's two kinds of keyboard input into PC keystrokes. translateKeyDown takes key
 * presses: it tests the combinations with Alt and Control first and then searches two constant
 * tables, one for control characters and one for scan codes. translateText takes the text events,
 * which carry the ordinary characters. The two share no state, and a key belongs to one path only,
 * or it would be delivered twice.
 */
#include "hosts/sdl/keymap.h"

#include "platform/scan_codes.h"
#include "screen/cp437.h"

#include <array>
#include <cstddef>
#include <optional>

namespace hosts::sdl {

namespace {

// Pairs an SDL key with its finished keystroke, made at compile time.
struct KeyEntry {
    SDL_Keycode key;
    platform::Keystroke keystroke;
};

constexpr auto character = platform::characterKeystroke;
constexpr auto scan = platform::scanKeystroke;

// The keys that give no text input and the PC keyboard gives a control
// character for.
constexpr std::array KeyTable{
    KeyEntry{SDLK_RETURN, character(platform::keys::Enter)},
    KeyEntry{SDLK_KP_ENTER, character(platform::keys::Enter)},
    KeyEntry{SDLK_ESCAPE, character(platform::keys::Escape)},
    KeyEntry{SDLK_BACKSPACE, character(platform::keys::Backspace)},
    KeyEntry{SDLK_TAB, character(platform::keys::Tab)},
};

// Holds the scan key's name rather than its code; scanCodeOf supplies the code when the key is
// pressed.
struct ScanKeyEntry {
    SDL_Keycode key;
    platform::keys::ScanKey scanKey;
};

// SDL's key codes of the keys without a character.
constexpr std::array ScanKeyTable{
    ScanKeyEntry{SDLK_F1, platform::keys::ScanKey::F1},
    ScanKeyEntry{SDLK_F2, platform::keys::ScanKey::F2},
    ScanKeyEntry{SDLK_F3, platform::keys::ScanKey::F3},
    ScanKeyEntry{SDLK_F4, platform::keys::ScanKey::F4},
    ScanKeyEntry{SDLK_F5, platform::keys::ScanKey::F5},
    ScanKeyEntry{SDLK_F6, platform::keys::ScanKey::F6},
    ScanKeyEntry{SDLK_F7, platform::keys::ScanKey::F7},
    ScanKeyEntry{SDLK_F8, platform::keys::ScanKey::F8},
    ScanKeyEntry{SDLK_F9, platform::keys::ScanKey::F9},
    ScanKeyEntry{SDLK_F10, platform::keys::ScanKey::F10},
    ScanKeyEntry{SDLK_F11, platform::keys::ScanKey::F11},
    ScanKeyEntry{SDLK_F12, platform::keys::ScanKey::F12},
    ScanKeyEntry{SDLK_HOME, platform::keys::ScanKey::Home},
    ScanKeyEntry{SDLK_UP, platform::keys::ScanKey::Up},
    ScanKeyEntry{SDLK_PAGEUP, platform::keys::ScanKey::PageUp},
    ScanKeyEntry{SDLK_LEFT, platform::keys::ScanKey::Left},
    ScanKeyEntry{SDLK_RIGHT, platform::keys::ScanKey::Right},
    ScanKeyEntry{SDLK_END, platform::keys::ScanKey::End},
    ScanKeyEntry{SDLK_DOWN, platform::keys::ScanKey::Down},
    ScanKeyEntry{SDLK_PAGEDOWN, platform::keys::ScanKey::PageDown},
    ScanKeyEntry{SDLK_INSERT, platform::keys::ScanKey::Insert},
    ScanKeyEntry{SDLK_DELETE, platform::keys::ScanKey::Delete},
};
// A table that fails this check stops the build, so a wrong row does not wait for someone to press
// the key.
static_assert(platform::keys::mapsEveryScanKeyOnce(ScanKeyTable));

bool isEnter(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

} // namespace

hosts::KeyTranslation translateKeyDown(SDL_Keycode key, std::uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0;

    // Comes before the tables, which would otherwise deliver Alt+Enter as a plain Enter.
    if (alt && isEnter(key)) {
        return {hosts::KeyAction::ToggleFullscreen, {}};
    }
    // Control with a letter gives no text input; the PC keyboard gives its
    // control code (Control+C is 3, which the name entry reads as a break).
    if (control && !alt && key >= SDLK_a && key <= SDLK_z) {
        // SDL's codes for the letters run without gaps from a to z, so the subtraction gives 1 for
        // Control+A and 26 for Control+Z. With Alt held as well the letter skips this branch and
        // matches no table.
        return {hosts::KeyAction::Deliver, character(static_cast<std::uint8_t>(key - SDLK_a + 1))};
    }
    // From here on the modifiers no longer count: Shift+F1 gives the same keystroke as F1.
    for (const KeyEntry& entry : KeyTable) {
        if (entry.key == key) {
            return {hosts::KeyAction::Deliver, entry.keystroke};
        }
    }
    for (const ScanKeyEntry& entry : ScanKeyTable) {
        if (entry.key == key) {
            return {hosts::KeyAction::Deliver, scan(platform::keys::scanCodeOf(entry.scanKey))};
        }
    }
    // An ordinary letter ends here with the default result; its character comes through
    // translateText instead.
    return {};
}

TranslatedText translateText(std::string_view utf8) {
    const screen::TypedText typed = screen::typeCp437(utf8);
    TranslatedText translated;
    translated.dropped = typed.dropped;
    for (const char code : typed.cp437) {
        // The cast keeps codes above 127 positive where char is signed: ä is 0x84 in code page 437
        // and must arrive as 132, not -124.
        translated.keystrokes.push_back(character(static_cast<std::uint8_t>(code)));
    }
    return translated;
}

} // namespace hosts::sdl
