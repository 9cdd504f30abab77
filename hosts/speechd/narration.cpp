#include "hosts/speechd/voice.h"

namespace hosts::speechd {

void Narration::described(std::string_view utf8) {
    // Two descriptions with no poll between: the first was no wait's.
    sayHeld(false);
    held = std::string(utf8);
}

void Narration::advised(std::string_view utf8) {
    // With the description it follows, a wait's or a change's; the review,
    // told with none, is said once the next wait begins, after its
    // description.
    if (held) {
        heldAdvice = std::string(utf8);
    } else {
        advice = std::string(utf8);
    }
}

void Narration::advisedLate(std::string_view utf8) {
    sayHeld(false);
    if (!utf8.empty()) {
        voice.say(utf8, false);
    }
}

void Narration::heardAgain(std::string_view utf8) {
    if (!utf8.empty()) {
        voice.say(utf8, true);
    }
}

void Narration::waitBegins() {
    sayHeld(true);
    if (advice) {
        const std::string text = std::move(*advice);
        advice.reset();
        if (!text.empty()) {
            voice.say(text, false);
        }
    }
}

void Narration::inputPolled() {
    sayHeld(false);
}

void Narration::ending() {
    sayHeld(true);
}

void Narration::sayHeld(bool waitBegins) {
    if (!held) {
        return;
    }
    const std::string text = std::move(*held);
    held.reset();
    // A wait with nothing to say still silences the wait before it.
    if (waitBegins) {
        voice.say(text, true);
    } else if (!text.empty()) {
        voice.say(text, false);
    }
    if (heldAdvice) {
        const std::string told = std::move(*heldAdvice);
        heldAdvice.reset();
        if (!told.empty()) {
            voice.say(told, false);
        }
    }
}

} // namespace hosts::speechd
