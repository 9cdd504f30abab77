/*
 * Maps modes to fixed names and back by scanning one shared table, so both directions agree, while
 * the Finnish menu titles come from a separate switch.
 */
#include "coach/mode.h"

#include <array>
#include <utility>

namespace coach {

namespace {

constexpr std::array<std::pair<Mode, std::string_view>, 3> Names{{
    {Mode::Always, "always"},
    {Mode::Ask, "ask"},
    {Mode::Tutor, "tutor"},
}};

} // namespace

std::string_view modeName(Mode mode) {
    for (const auto& [named, name] : Names) {
        if (named == mode) {
            return name;
        }
    }
    // Reached only by a value outside the table, which then reads as "always".
    return Names.front().second;
}

// The match is exact, so "Ask" or an empty text gives none.
std::optional<Mode> modeNamed(std::string_view name) {
    for (const auto& [mode, named] : Names) {
        if (named == name) {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view modeTitle(Mode mode) {
    switch (mode) {
    case Mode::Always:
        return "Aina";
    case Mode::Ask:
        return "Pyydett\u00e4ess\u00e4";
    case Mode::Tutor:
        return "Opettaja";
    }
    return "Aina";
}

} // namespace coach
