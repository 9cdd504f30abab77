/*
 * Keeps the coach's mode in a setting file as one line: the posix helpers build the path and do
 * the reading and writing, and the coach's own names translate the mode both ways.
 */
#include "hosts/sdl/coach_mode.h"

#include "hosts/posix/setting_file.h"

#include <cstdlib>
#include <string_view>

namespace hosts::sdl {

namespace {

constexpr std::string_view FileName = "coach";
// The longest name and its newline fit well within this.
constexpr std::size_t MostBytes = 32;

} // namespace

std::string coachModePath(const char* configHome, const char* home) {
    return posix::settingPath(configHome, home, FileName);
}

std::string coachModePath() {
    return coachModePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::optional<coach::Mode> rememberedCoachMode(const std::string& path) {
    const std::optional<std::string> kept = posix::readSetting(path, MostBytes);
    if (!kept) {
        return std::nullopt;
    }
    std::string_view text = *kept;
    // Just one newline comes off: "ask\n" is looked up as "ask", but "ask\n\n" as "ask\n".
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    return coach::modeNamed(text);
}

std::string rememberCoachMode(const std::string& path, coach::Mode mode) {
    return posix::keepSetting(path, std::string(coach::modeName(mode)) + "\n", "the coach's mode");
}

} // namespace hosts::sdl
