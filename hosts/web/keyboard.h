// The browser's keyboard as the PC keyboard the game reads: a KeyboardEvent
// becomes the keystroke the window host would queue for the same key, and the
// typed-ahead keys wait here until the game takes them.
#pragma once

#include "hosts/key_queue.h"
#include "hosts/key_translation.h"
#include "platform/host.h"

#include <optional>
#include <string_view>

namespace hosts::web {

// The parts of a KeyboardEvent (keydown) that decide its keystroke.
struct KeyEvent {
    std::string_view key; // event.key, UTF-8
    bool control = false;
    bool alt = false;
    // getModifierState("AltGraph"): the character in key is the one AltGr
    // typed, even where the browser also reports Control and Alt.
    bool altGraph = false;
    bool meta = false;
    bool repeat = false;
    // An input method's composition: its keys type nothing themselves.
    bool composing = false;
};

// The keystroke of a key event: a printable character of key through the
// game's code page 437 table, the control code of Control with a letter, the
// character or scan code of a named key, or nothing.
hosts::KeyTranslation translateKeyEvent(const KeyEvent& event);

// Whether the event types a character code page 437 lacks: a key with one
// character (AltGr's included), no shortcut, no composition. Such a key
// types nothing (translateKeyEvent ignores it).
bool typesMissingCharacter(const KeyEvent& event);

// Whether the event is a key press that ends a wait for one: a repeat is
// not, a modifier or a dead key alone is.
bool isKeyPress(const KeyEvent& event, const hosts::KeyTranslation& translation);

// The answer to the page for a key event or its other input: what the page
// does with it once the keyboard has taken it.
struct PageAnswer {
    bool taken = false;      // the page keeps the browser from acting on it too
    bool fullscreen = false; // the page toggles full screen
    bool wakes = false;      // the game's wait is over
    // A key or a character is lost (the queue was full, or the name cannot
    // hold it): the bell sounds.
    bool dropped = false;
};

class Keyboard {
public:
    enum class Wait { None, Event, KeyPress };

    PageAnswer keyDown(const KeyEvent& event);
    // A key press that no KeyboardEvent brought (a tap on the screen or on
    // one of the page's keys, a character of the device's keyboard): its
    // keystroke, if it has one, is queued as a key's, and it ends either
    // wait.
    PageAnswer press(std::optional<platform::Keystroke> keystroke);
    // A keystroke of the text an input method composes: it is queued beyond
    // the fifteen keys typed ahead (up to hosts::TextQueueCapacity in all),
    // since a correction takes back and types a whole word in one event, and
    // a letter lost there would leave the name as neither word.
    PageAnswer pressText(platform::Keystroke keystroke);

    // The oldest keystroke not yet read.
    std::optional<platform::Keystroke> next() { return queue.take(); }
    bool empty() const { return queue.empty(); }

    // The wait the game is in, which decides the events that end it.
    void beginWait(Wait kind) { waiting = kind; }
    void endWait() { waiting = Wait::None; }

private:
    hosts::KeyQueue queue;
    Wait waiting = Wait::None;
};

} // namespace hosts::web
