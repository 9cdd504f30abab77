// The page's ways into the game besides a KeyboardEvent: a press on the
// screen, a press of one of the keys the page shows for the wait, and the
// text the device's own keyboard types into the page's name field. Each
// becomes the keystroke a key would give, through the same queue.
#pragma once

#include "hosts/web/keyboard.h"
#include "platform/input_offer.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::web {

// The editing a text field's input event asks for besides typing.
enum class TextEdit {
    DeleteBackward, // Backspace
    DeleteForward,  // Delete
    LineBreak,      // Enter
};

// A wait's kind as the page names it: "holds", "category", "line", "any-key".
std::string_view waitKindName(platform::WaitKind kind);

class PageInput {
public:
    explicit PageInput(Keyboard& queue) : keyboard(queue) {}

    // The wait that begins now; it holds until the next one.
    void offer(const platform::InputOffer& offered);
    // The wait's offer as it was given.
    const platform::InputOffer& offered() const { return current; }
    // The offer as the page reads it, UTF-8: a line with the kind ("holds",
    // "category", "line", "any-key"), then a line for each key in the order
    // shown, its caption and its name separated by a tab.
    std::string offerText() const;

    // The keys the coach advises at the wait that begins next (its advice
    // comes just before the wait's offer), in the order they are pressed.
    void advise(std::span<const platform::Keystroke> keys);
    // Those of the offer's keys, as the page marks them: their indices among
    // the keys shown, in press order, separated by blanks; empty at a wait
    // without advice.
    std::string advisedText() const;

    // A press at (x, y) of the framebuffer: what the place there stands for.
    PageAnswer pointerDown(int x, int y);
    // A press of the offer's key at index (from 0) among those shown.
    PageAnswer offeredKey(std::size_t index);

    // What the device's keyboard does in the name field. Only a wait for a
    // line takes text: anywhere else a late event of the field types nothing.
    // The line takes the characters code page 437 has; one it lacks (or a
    // malformed byte) is dropped, and the answer says so (dropped), for the
    // bell the line sounds for any key it refuses. The page composes the
    // text (NFC) first, so that a letter and its mark make the one
    // character the code page has.
    //
    // Text typed as it is.
    PageAnswer insertText(std::string_view utf8);
    PageAnswer edit(TextEdit editing);
    // An input method's composition now shows utf8: what it showed before is
    // taken back with Backspace as far as it differs, and the rest typed, so
    // the game's echo follows the composition as it goes. Its keystrokes all
    // go into the queue, past the fifteen keys typed ahead, and it types at
    // most a whole line (255 characters).
    PageAnswer compose(std::string_view utf8);
    // The composition ends with utf8 typed for good; what the code page
    // lacks of it rings now, not while it was composed.
    PageAnswer endComposition(std::string_view utf8);
    // Whether a keydown types a character the line refuses: a plain key (or
    // AltGr's) whose character code page 437 lacks, during a wait for a line.
    // The page keeps it from the name field and sounds the bell.
    bool refusesKey(const KeyEvent& event) const;

private:
    PageAnswer type(std::string_view cp437);

    Keyboard& keyboard;
    platform::InputOffer current;
    // The advice's keys until the offer of their wait, then their indices.
    std::vector<platform::Keystroke> adviceKeys;
    std::vector<std::size_t> advised;
    // What the composition going on has typed so far, code page 437.
    std::string composed;
};

} // namespace hosts::web
