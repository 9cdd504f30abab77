// How the coach speaks up: at every wait, only when asked, or as a tutor
// who says nothing until a choice costs more than a point. Its names are
// the words the command line and the remembered setting use.
#pragma once

#include "platform/keystroke.h"

#include <array>
#include <optional>
#include <string_view>

namespace coach {

enum class Mode {
    // The advice at every wait of a turn, and what the last choice cost.
    Always,
    // Nothing until the player asks with AskKey: then this wait's advice.
    Ask,
    // Only what a choice cost, when it cost more than TutorCost, and what
    // was best there.
    Tutor,
};

// "always", "ask", "tutor".
std::string_view modeName(Mode mode);
// The mode of a name modeName gives; none for any other text.
std::optional<Mode> modeNamed(std::string_view name);
// The modes in the order a menu offers them, and each one's Finnish title
// there, UTF-8: "Aina", "Pyydettäessä", "Opettaja".
inline constexpr std::array<Mode, 3> Modes{Mode::Always, Mode::Ask, Mode::Tutor};
std::string_view modeTitle(Mode mode);

// A tutor lets a choice pass that costs this much or less.
constexpr double TutorCost = 1.0;

// The key that asks for the advice in Ask mode, H in either case: no key of
// the hold choice or the category menu. Here in the header, so that a host
// whose coach runs apart from the game (the page's) needs no coach code to
// know it.
constexpr bool asksForAdvice(platform::Keystroke key) {
    return key == platform::characterKeystroke('h') || key == platform::characterKeystroke('H');
}

} // namespace coach
