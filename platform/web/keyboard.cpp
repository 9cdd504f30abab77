#include "platform/web/keyboard.h"

#include "platform/scan_codes.h"
#include "screen/cp437.h"

#include <array>

namespace platform::web {

namespace {

struct NamedKey {
    std::string_view key;
    Keystroke keystroke;
};

constexpr auto character = characterKeystroke;
constexpr auto scan = scanKeystroke;

// The keys whose event.key is a name: the four control characters the PC
// keyboard gives for them, and the scan codes of the keys without a character.
constexpr std::array NamedKeys{
    NamedKey{"Enter", character(keys::Enter)},
    NamedKey{"Escape", character(keys::Escape)},
    NamedKey{"Backspace", character(keys::Backspace)},
    NamedKey{"Tab", character(keys::Tab)},
    NamedKey{"F1", scan(keys::ScanF1)},
    NamedKey{"F2", scan(keys::ScanF1 + 1)},
    NamedKey{"F3", scan(keys::ScanF1 + 2)},
    NamedKey{"F4", scan(keys::ScanF1 + 3)},
    NamedKey{"F5", scan(keys::ScanF1 + 4)},
    NamedKey{"F6", scan(keys::ScanF1 + 5)},
    NamedKey{"F7", scan(keys::ScanF1 + 6)},
    NamedKey{"F8", scan(keys::ScanF1 + 7)},
    NamedKey{"F9", scan(keys::ScanF1 + 8)},
    NamedKey{"F10", scan(keys::ScanF10)},
    NamedKey{"F11", scan(keys::ScanF11)},
    NamedKey{"F12", scan(keys::ScanF12)},
    NamedKey{"Home", scan(keys::ScanHome)},
    NamedKey{"ArrowUp", scan(keys::ScanUp)},
    NamedKey{"PageUp", scan(keys::ScanPageUp)},
    NamedKey{"ArrowLeft", scan(keys::ScanLeft)},
    NamedKey{"ArrowRight", scan(keys::ScanRight)},
    NamedKey{"End", scan(keys::ScanEnd)},
    NamedKey{"ArrowDown", scan(keys::ScanDown)},
    NamedKey{"PageDown", scan(keys::ScanPageDown)},
    NamedKey{"Insert", scan(keys::ScanInsert)},
    NamedKey{"Delete", scan(keys::ScanDelete)},
};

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

KeyTranslation translateKeyEvent(const KeyEvent& event) {
    if (event.composing) {
        return {};
    }
    // Where AltGr is reported as Control and Alt as well, neither counts.
    const bool alt = event.alt && !event.altGraph;
    const bool control = event.control && !event.altGraph;

    if (alt && event.key == "Enter") {
        return {KeyAction::ToggleFullscreen, {}};
    }
    const std::optional<char32_t> typed = singleCharacter(event.key);
    // Control with a letter gives the PC keyboard's control code (Control+C
    // is 3, which the name entry reads as a break).
    if (control && !alt && typed) {
        const char32_t lower = *typed >= U'A' && *typed <= U'Z' ? *typed - U'A' + U'a' : *typed;
        if (lower >= U'a' && lower <= U'z') {
            return {KeyAction::Deliver, character(static_cast<std::uint8_t>(lower - U'a' + 1))};
        }
    }
    for (const NamedKey& named : NamedKeys) {
        if (named.key == event.key) {
            return {KeyAction::Deliver, named.keystroke};
        }
    }
    // A browser shortcut types nothing, as it does on the desktop.
    if (!typed || control || alt || event.meta) {
        return {};
    }
    if (const std::optional<std::uint8_t> code = screen::unicodeToCp437(*typed)) {
        return {KeyAction::Deliver, character(*code)};
    }
    return {};
}

bool isKeyPress(const KeyEvent& event, const KeyTranslation& translation) {
    return !event.repeat && !event.composing && translation.action != KeyAction::ToggleFullscreen;
}

KeyOutcome Keyboard::keyDown(const KeyEvent& event) {
    const KeyTranslation translation = translateKeyEvent(event);
    KeyOutcome outcome;
    outcome.taken = translation.action != KeyAction::Ignore;
    outcome.fullscreen = translation.action == KeyAction::ToggleFullscreen && !event.repeat;
    if (translation.action == KeyAction::Deliver) {
        // A held key repeats like a PC keyboard's: each repeat is queued like
        // a press, but only a real press ends a wait for a key press.
        outcome.dropped = !queueKeystroke(translation.keystroke);
    }
    switch (waiting) {
    case Wait::None:
        break;
    case Wait::Event:
        outcome.wakes = true;
        break;
    case Wait::KeyPress:
        outcome.wakes = isKeyPress(event, translation);
        break;
    }
    return outcome;
}

KeyOutcome Keyboard::press(std::optional<Keystroke> keystroke) {
    KeyOutcome outcome;
    outcome.taken = true;
    outcome.dropped = keystroke && !queueKeystroke(*keystroke);
    outcome.wakes = waiting != Wait::None;
    return outcome;
}

KeyOutcome Keyboard::pressText(Keystroke keystroke) {
    KeyOutcome outcome;
    outcome.taken = true;
    outcome.dropped = !queueKeystroke(keystroke, TextQueueCapacity);
    outcome.wakes = waiting != Wait::None;
    return outcome;
}

bool Keyboard::queueKeystroke(Keystroke keystroke, std::size_t capacity) {
    if (queue.size() >= capacity) {
        return false;
    }
    queue.push_back(keystroke);
    return true;
}

std::optional<Keystroke> Keyboard::next() {
    if (queue.empty()) {
        return std::nullopt;
    }
    const Keystroke keystroke = queue.front();
    queue.pop_front();
    return keystroke;
}

} // namespace platform::web
