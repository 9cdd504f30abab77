// What the key tests expect a host's translation of one key event to be.
#pragma once

#include "hosts/key_translation.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

constexpr hosts::KeyTranslation delivers(std::uint8_t character, std::uint8_t scanCode = 0) {
    return {hosts::KeyAction::Deliver, {character, scanCode}};
}
constexpr hosts::KeyTranslation scanCode(std::uint8_t code) {
    return delivers(0, code);
}
constexpr hosts::KeyTranslation ignored{};
constexpr hosts::KeyTranslation fullscreen{hosts::KeyAction::ToggleFullscreen, {}};

// The PC's keys without a character of their own, and what the PC keyboard
// gives for each pressed alone: a control character, or a scan code with
// character 0. Every host must give the same.
struct PcKey {
    std::string_view name;
    hosts::KeyTranslation expected;
};
constexpr std::array PcKeys{
    PcKey{"Enter", delivers(13)},    PcKey{"Escape", delivers(27)},
    PcKey{"Backspace", delivers(8)}, PcKey{"Tab", delivers(9)},
    PcKey{"F1", scanCode(0x3B)},     PcKey{"F2", scanCode(0x3C)},
    PcKey{"F3", scanCode(0x3D)},     PcKey{"F4", scanCode(0x3E)},
    PcKey{"F5", scanCode(0x3F)},     PcKey{"F6", scanCode(0x40)},
    PcKey{"F7", scanCode(0x41)},     PcKey{"F8", scanCode(0x42)},
    PcKey{"F9", scanCode(0x43)},     PcKey{"F10", scanCode(0x44)},
    PcKey{"F11", scanCode(0x85)},    PcKey{"F12", scanCode(0x86)},
    PcKey{"Home", scanCode(0x47)},   PcKey{"Up", scanCode(0x48)},
    PcKey{"PgUp", scanCode(0x49)},   PcKey{"Left", scanCode(0x4B)},
    PcKey{"Right", scanCode(0x4D)},  PcKey{"End", scanCode(0x4F)},
    PcKey{"Down", scanCode(0x50)},   PcKey{"PgDn", scanCode(0x51)},
    PcKey{"Insert", scanCode(0x52)}, PcKey{"Delete", scanCode(0x53)},
};

// Checks a host's translation of every PC key: hostNames gives the host's
// own name of each key (an SDL key code, a KeyboardEvent.key) under the
// key's name in PcKeys, and check(hostName, expected) tests one. A PC key
// without a host name fails, and so does a host name of no PC key.
template <typename HostName, typename Check>
void checkEveryPcKey(const std::vector<std::pair<std::string_view, HostName>>& hostNames,
                     Check check) {
    std::map<std::string_view, HostName> byKey;
    for (const auto& [key, hostName] : hostNames) {
        EXPECT_TRUE(byKey.emplace(key, hostName).second) << key << " is named twice";
    }
    for (const PcKey& key : PcKeys) {
        SCOPED_TRACE(key.name);
        const auto found = byKey.find(key.name);
        if (found == byKey.end()) {
            ADD_FAILURE() << "no name for the PC key " << key.name;
            continue;
        }
        check(found->second, key.expected);
        byKey.erase(found);
    }
    for (const auto& [key, hostName] : byKey) {
        ADD_FAILURE() << key << " is no PC key of the table";
    }
}

} // namespace testing_support
