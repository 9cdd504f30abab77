// Where the desktop remembers the coach's mode between games:
// $XDG_CONFIG_HOME/jatsi/coach, by default ~/.config/jatsi/coach, a file
// that holds the mode's name and a newline.
#pragma once

#include "coach/mode.h"

#include <optional>
#include <string>

namespace hosts::sdl {

// The file's path from the environment's values (either may be null):
// XDG_CONFIG_HOME when it is an absolute path, else HOME's .config; empty
// when neither gives one.
std::string coachModePath(const char* configHome, const char* home);
// The same from this process's environment.
std::string coachModePath();

// The mode kept at path; none when there is no file, it cannot be read, or
// it holds anything but a mode's name (with or without its newline).
std::optional<coach::Mode> rememberedCoachMode(const std::string& path);

// Keeps the mode at path, making its directory first and replacing the
// file whole, so that a failed write leaves the old mode as it was. An
// empty result says it was kept; otherwise one line saying why not.
std::string rememberCoachMode(const std::string& path, coach::Mode mode);

} // namespace hosts::sdl
