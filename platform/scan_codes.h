// PC keyboard scan codes of the keys that give no character, and the control
// characters the game reads. A keystroke without a character is delivered as
// character 0 followed by one of these codes.
#pragma once

#include <cstdint>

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

} // namespace platform::keys
