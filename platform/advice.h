// What the coach says at a wait, for a host that shows or speaks it: the
// advice for the choice that the wait begins, or, at the end of the game, the
// review of the whole game.
#pragma once

#include "platform/keystroke.h"

#include <span>
#include <string_view>

namespace platform {

struct Advice {
    // Short Finnish lines in UTF-8, one per '\n'; empty clears the advice.
    std::string_view text;
    // The keys of this wait that carry out the best choice, in the order
    // they would be pressed: the dice whose hold must change and then the
    // throw's key, or the menu key of the best category. Empty where the
    // wait has no choice to advise.
    std::span<const Keystroke> keys;
    // The same text as one line, for a voice or a live region: the lines
    // joined by a blank, each ending as a sentence, no control character,
    // and a minus sign as the word. Of the review, only its short form.
    std::string_view spoken;
    // Told within a wait whose offer stands (a hold toggled, the advice
    // asked for), not as a wait begins: a host that says the advice and
    // marks its keys when the wait's offer comes does so now.
    bool withinWait = false;
};

} // namespace platform
