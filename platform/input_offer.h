// What a wait for input accepts, as the game tells its host when the wait
// begins: which keys do something there, and which places of the screen
// stand for them. A host offers these by pointer and by keys of its own on
// the screen; it holds no rule of the game, so everything it needs to know
// comes from here.
#pragma once

#include "platform/keystroke.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class WaitKind : std::uint8_t {
    Holds,    // the choice of holds after a throw: the dice, and Enter
    Category, // the category menu: the open categories
    Line,     // a line typed on the keyboard (the player's name)
    AnyKey,   // any key press ends the wait
};

// A rectangle of framebuffer pixels, corners included, that stands for a key.
struct KeyPlace {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    Keystroke key{};

    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    friend bool operator==(const KeyPlace&, const KeyPlace&) = default;
};

// A key that does something at this wait, as a host may show it: caption is
// the key's face ("1", "Q", "Heitä") and name what it does ("Täyskäsi (8)"),
// empty when the face says it all. Both are code page 437, like the screen.
struct OfferedKey {
    Keystroke key{};
    std::string caption;
    std::string name;

    friend bool operator==(const OfferedKey&, const OfferedKey&) = default;
};

struct InputOffer {
    WaitKind kind = WaitKind::AnyKey;
    // In the order a host shows them.
    std::vector<OfferedKey> keys;
    // A press in a place stands for its key; the first place that holds the
    // point counts.
    std::vector<KeyPlace> places;

    friend bool operator==(const InputOffer&, const InputOffer&) = default;
};

// What a pointer press (a click, a tap) at (x, y) of the framebuffer is at
// this wait: the keystroke of the place it hit, a key press that gives no
// keystroke (where any key ends the wait, as a modifier alone does), or
// nothing at all.
struct PointerPress {
    bool isKeyPress = false;
    std::optional<Keystroke> keystroke;

    friend bool operator==(const PointerPress&, const PointerPress&) = default;
};

inline PointerPress pointerPress(const InputOffer& offer, int x, int y) {
    for (const KeyPlace& place : offer.places) {
        if (place.contains(x, y)) {
            return {true, place.key};
        }
    }
    if (offer.kind == WaitKind::AnyKey) {
        return {true, std::nullopt};
    }
    return {};
}

} // namespace platform
