// PC keyboard scan codes of the keys that give no character, and the control
// characters the game reads. A keystroke without a character is delivered as
// character 0 followed by one of these codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::keys {

constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Escape = 27;
constexpr std::uint8_t ControlC = 3;

constexpr std::uint8_t ScanF1 = 0x3B; // F1..F10 are 0x3B..0x44
constexpr std::uint8_t ScanF10 = 0x44;
constexpr std::uint8_t ScanF11 = 0x85;
constexpr std::uint8_t ScanF12 = 0x86;
constexpr std::uint8_t ScanHome = 0x47;
constexpr std::uint8_t ScanUp = 0x48;
constexpr std::uint8_t ScanPageUp = 0x49;
constexpr std::uint8_t ScanLeft = 0x4B;
constexpr std::uint8_t ScanRight = 0x4D;
constexpr std::uint8_t ScanEnd = 0x4F;
constexpr std::uint8_t ScanDown = 0x50;
constexpr std::uint8_t ScanPageDown = 0x51;
constexpr std::uint8_t ScanInsert = 0x52;
constexpr std::uint8_t ScanDelete = 0x53;

// The twenty-two keys without a character, each once. A host maps its own names
// of them (its key codes, its event names) onto these, and takes their names
// and scan codes from ScanKeys alone.
enum class ScanKey : std::uint8_t {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
};

struct ScanKeyName {
    ScanKey key;
    std::string_view name; // as a key script spells it: <PgUp>
    std::uint8_t scanCode;
};

// In the order of ScanKey.
constexpr std::array<ScanKeyName, 22> ScanKeys{{
    {ScanKey::F1, "F1", ScanF1},
    {ScanKey::F2, "F2", ScanF1 + 1},
    {ScanKey::F3, "F3", ScanF1 + 2},
    {ScanKey::F4, "F4", ScanF1 + 3},
    {ScanKey::F5, "F5", ScanF1 + 4},
    {ScanKey::F6, "F6", ScanF1 + 5},
    {ScanKey::F7, "F7", ScanF1 + 6},
    {ScanKey::F8, "F8", ScanF1 + 7},
    {ScanKey::F9, "F9", ScanF1 + 8},
    {ScanKey::F10, "F10", ScanF10},
    {ScanKey::F11, "F11", ScanF11},
    {ScanKey::F12, "F12", ScanF12},
    {ScanKey::Home, "Home", ScanHome},
    {ScanKey::Up, "Up", ScanUp},
    {ScanKey::PageUp, "PgUp", ScanPageUp},
    {ScanKey::Left, "Left", ScanLeft},
    {ScanKey::Right, "Right", ScanRight},
    {ScanKey::End, "End", ScanEnd},
    {ScanKey::Down, "Down", ScanDown},
    {ScanKey::PageDown, "PgDn", ScanPageDown},
    {ScanKey::Insert, "Insert", ScanInsert},
    {ScanKey::Delete, "Delete", ScanDelete},
}};

constexpr bool scanKeysInOrder() {
    for (std::size_t i = 0; i < ScanKeys.size(); ++i) {
        if (static_cast<std::size_t>(ScanKeys[i].key) != i) {
            return false;
        }
    }
    return true;
}
static_assert(scanKeysInOrder(), "ScanKeys lists every ScanKey once, in order");

constexpr std::uint8_t scanCodeOf(ScanKey key) {
    return ScanKeys[static_cast<std::size_t>(key)].scanCode;
}

// Whether a host's table (entries with a member scanKey of type ScanKey) maps
// exactly one of its names onto each scan key: for a static_assert next to it.
template <typename Entries>
constexpr bool mapsEveryScanKeyOnce(const Entries& entries) {
    std::array<int, ScanKeys.size()> seen{};
    for (const auto& entry : entries) {
        ++seen[static_cast<std::size_t>(entry.scanKey)];
    }
    for (const int count : seen) {
        if (count != 1) {
            return false;
        }
    }
    return true;
}

} // namespace platform::keys
