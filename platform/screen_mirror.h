// The screen at a wait as plain data, for a host that lets a player walk
// through it at will (a screen reader's tables and lists) rather than look:
// the score sheet, the dice, the category menu, the top-ten list and the
// name entry, each as the screen shows it then. Every text is Finnish UTF-8
// from the game, the names of the parts included, so a host writes none.
#pragma once

#include "platform/input_offer.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MirrorDie {
    int value = 0;
    bool held = false;

    friend bool operator==(const MirrorDie&, const MirrorDie&) = default;
};

// A row of the score sheet: its label and the score it shows, none while
// the row is open.
struct MirrorRow {
    std::string label;
    std::optional<int> score;

    friend bool operator==(const MirrorRow&, const MirrorRow&) = default;
};

// A line of the category menu: its key as the menu shows it ("1", "Q"), the
// category and the value it offers.
struct MirrorChoice {
    std::string key;
    std::string name;
    int value = 0;

    friend bool operator==(const MirrorChoice&, const MirrorChoice&) = default;
};

// A place of the top-ten list: the name without its padding blanks and the
// score as the list prints it.
struct MirrorEntry {
    int place = 0;
    std::string name;
    std::string score;

    friend bool operator==(const MirrorEntry&, const MirrorEntry&) = default;
};

// What a host calls the parts and their columns.
struct MirrorNames {
    std::string sheet;
    std::string row;
    std::string score;
    std::string held;
    std::string menu;
    std::string key;
    std::string place;
    std::string name;

    friend bool operator==(const MirrorNames&, const MirrorNames&) = default;
};

struct ScreenMirror {
    WaitKind kind = WaitKind::AnyKey;
    // The throw caption over the dice ("Heitto2") and the dice from left to
    // right; both empty where the screen shows no dice.
    std::string throwCaption;
    std::vector<MirrorDie> dice;
    // The eighteen rows, top to bottom.
    std::vector<MirrorRow> sheet;
    // The open categories in the menu's order, while the menu is shown.
    std::vector<MirrorChoice> menu;
    // The list under its heading, while it is shown.
    std::string listHeading;
    std::vector<MirrorEntry> list;
    // The name entry's prompt, empty where none is shown, and the line as
    // typed so far.
    std::string prompt;
    std::string typed;
    MirrorNames names;

    friend bool operator==(const ScreenMirror&, const ScreenMirror&) = default;
};

} // namespace platform
