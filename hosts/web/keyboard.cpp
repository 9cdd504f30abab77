#include "hosts/web/keyboard.h"

#include "platform/scan_codes.h"
#include "screen/cp437.h"

#include <array>

namespace hosts::web {

namespace {

struct NamedKey {
    std::string_view key;
    platform::Keystroke keystroke;
};

constexpr auto character = platform::characterKeystroke;
constexpr auto scan = platform::scanKeystroke;

// The keys whose event.key is a name and the PC keyboard gives a control
// character for.
constexpr std::array NamedKeys{
    NamedKey{"Enter", character(platform::keys::Enter)},
    NamedKey{"Escape", character(platform::keys::Escape)},
    NamedKey{"Backspace", character(platform::keys::Backspace)},
    NamedKey{"Tab", character(platform::keys::Tab)},
};

struct BrowserScanKey {
    std::string_view key;
    platform::keys::ScanKey scanKey;
};

// The event.key names of the keys without a character.
constexpr std::array BrowserScanKeys{
    BrowserScanKey{"F1", platform::keys::ScanKey::F1},
    BrowserScanKey{"F2", platform::keys::ScanKey::F2},
    BrowserScanKey{"F3", platform::keys::ScanKey::F3},
    BrowserScanKey{"F4", platform::keys::ScanKey::F4},
    BrowserScanKey{"F5", platform::keys::ScanKey::F5},
    BrowserScanKey{"F6", platform::keys::ScanKey::F6},
    BrowserScanKey{"F7", platform::keys::ScanKey::F7},
    BrowserScanKey{"F8", platform::keys::ScanKey::F8},
    BrowserScanKey{"F9", platform::keys::ScanKey::F9},
    BrowserScanKey{"F10", platform::keys::ScanKey::F10},
    BrowserScanKey{"F11", platform::keys::ScanKey::F11},
    BrowserScanKey{"F12", platform::keys::ScanKey::F12},
    BrowserScanKey{"Home", platform::keys::ScanKey::Home},
    BrowserScanKey{"ArrowUp", platform::keys::ScanKey::Up},
    BrowserScanKey{"PageUp", platform::keys::ScanKey::PageUp},
    BrowserScanKey{"ArrowLeft", platform::keys::ScanKey::Left},
    BrowserScanKey{"ArrowRight", platform::keys::ScanKey::Right},
    BrowserScanKey{"End", platform::keys::ScanKey::End},
    BrowserScanKey{"ArrowDown", platform::keys::ScanKey::Down},
    BrowserScanKey{"PageDown", platform::keys::ScanKey::PageDown},
    BrowserScanKey{"Insert", platform::keys::ScanKey::Insert},
    BrowserScanKey{"Delete", platform::keys::ScanKey::Delete},
};
static_assert(platform::keys::mapsEveryScanKeyOnce(BrowserScanKeys));

// The one character key holds, or nothing when it is a name (or malformed).
std::optional<char32_t> singleCharacter(std::string_view key) {
    if (key.empty()) {
        return std::nullopt;
    }
    std::size_t position = 0;
    const std::optional<char32_t> decoded = screen::decodeUtf8(key, position);
    if (position != key.size()) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace

hosts::KeyTranslation translateKeyEvent(const KeyEvent& event) {
    if (event.composing) {
        return {};
    }
    // Where AltGr is reported as Control and Alt as well, neither counts.
    const bool alt = event.alt && !event.altGraph;
    const bool control = event.control && !event.altGraph;

    if (alt && event.key == "Enter") {
        return {hosts::KeyAction::ToggleFullscreen, {}};
    }
    const std::optional<char32_t> typed = singleCharacter(event.key);
    // Control with a letter gives the PC keyboard's control code (Control+C
    // is 3, which the name entry reads as a break).
    if (control && !alt && typed) {
        const char32_t lower = *typed >= U'A' && *typed <= U'Z' ? *typed - U'A' + U'a' : *typed;
        if (lower >= U'a' && lower <= U'z') {
            return {hosts::KeyAction::Deliver,
                    character(static_cast<std::uint8_t>(lower - U'a' + 1))};
        }
    }
    for (const NamedKey& named : NamedKeys) {
        if (named.key == event.key) {
            return {hosts::KeyAction::Deliver, named.keystroke};
        }
    }
    for (const BrowserScanKey& named : BrowserScanKeys) {
        if (named.key == event.key) {
            return {hosts::KeyAction::Deliver, scan(platform::keys::scanCodeOf(named.scanKey))};
        }
    }
    // A browser shortcut types nothing, as it does on the desktop.
    if (!typed || control || alt || event.meta) {
        return {};
    }
    if (const std::optional<std::uint8_t> code = screen::unicodeToCp437(*typed)) {
        return {hosts::KeyAction::Deliver, character(*code)};
    }
    return {};
}

bool typesMissingCharacter(const KeyEvent& event) {
    const bool alt = event.alt && !event.altGraph;
    const bool control = event.control && !event.altGraph;
    if (event.composing || control || alt || event.meta) {
        return false;
    }
    const std::optional<char32_t> typed = singleCharacter(event.key);
    return typed && !screen::unicodeToCp437(*typed);
}

bool isKeyPress(const KeyEvent& event, const hosts::KeyTranslation& translation) {
    return !event.repeat && !event.composing &&
           translation.action != hosts::KeyAction::ToggleFullscreen;
}

PageAnswer Keyboard::keyDown(const KeyEvent& event) {
    const hosts::KeyTranslation translation = translateKeyEvent(event);
    PageAnswer answer;
    answer.taken = translation.action != hosts::KeyAction::Ignore;
    answer.fullscreen = translation.action == hosts::KeyAction::ToggleFullscreen && !event.repeat;
    if (translation.action == hosts::KeyAction::Deliver) {
        // A held key repeats like a PC keyboard's: each repeat is queued like
        // a press, but only a real press ends a wait for a key press.
        answer.dropped = !queue.push(translation.keystroke);
    }
    switch (waiting) {
    case Wait::None:
        break;
    case Wait::Event:
        answer.wakes = true;
        break;
    case Wait::KeyPress:
        answer.wakes = isKeyPress(event, translation);
        break;
    }
    return answer;
}

PageAnswer Keyboard::press(std::optional<platform::Keystroke> keystroke) {
    PageAnswer answer;
    answer.taken = true;
    answer.dropped = keystroke && !queue.push(*keystroke);
    answer.wakes = waiting != Wait::None;
    return answer;
}

PageAnswer Keyboard::pressText(platform::Keystroke keystroke) {
    PageAnswer answer;
    answer.taken = true;
    answer.dropped = !queue.pushText(keystroke);
    answer.wakes = waiting != Wait::None;
    return answer;
}

} // namespace hosts::web
