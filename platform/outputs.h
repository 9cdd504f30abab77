// What the game tells the player besides the picture: its own words for a
// player who listens rather than looks, the screen as data, and the coach's
// advice. A host without a place for one of them keeps its empty default.
#pragma once

#include "platform/advice.h"
#include "platform/screen_mirror.h"

#include <string_view>

namespace platform {

class Outputs {
public:
    virtual ~Outputs() = default;

    // What the game says about itself: short Finnish sentences in UTF-8,
    // written to be said (a minus sign as the word).
    // Told just before each wait's offerInput (what the screen shows there
    // and what changed since the last wait), and within a wait when a hold
    // or the typed line changes.
    virtual void describe(std::string_view /*utf8*/) {}

    // The screen as data, for a host that lets the player walk through it
    // (a screen reader's tables and lists): told at each wait just after
    // its description and before its offerInput, and again within the wait
    // when a hold is toggled or the typed line changes. It holds until the
    // next call.
    virtual void mirror(const ScreenMirror& /*screen*/) {}

    // The coach's advice, told only when the player turned the coach on:
    // just after each wait's description and before its offerInput, and the
    // review once the game is over.
    virtual void advise(const Advice& /*advice*/) {}
};

} // namespace platform
