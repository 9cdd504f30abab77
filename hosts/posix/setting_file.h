// A setting the desktop remembers between runs, as a small file of its own
// under $XDG_CONFIG_HOME/jatsi/, by default ~/.config/jatsi/.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hosts::posix {

// A file of the player's under an XDG base directory: the directory named
// by xdgHome (XDG_DATA_HOME, XDG_CONFIG_HOME) when it is an absolute path,
// else homeDefault under HOME (".local/share", ".config"), then rest
// ("jatsi/games.jsonl"). Either value may be null; empty when neither gives
// an absolute path (a relative one does not count).
std::string userFilePath(const char* xdgHome, const char* home, std::string_view homeDefault,
                         std::string_view rest);

// The setting's path from the environment's values (either may be null):
// XDG_CONFIG_HOME when it is an absolute path, else HOME's .config; empty
// when neither gives one.
std::string settingPath(const char* configHome, const char* home, std::string_view name);

// The bytes of the regular file at path; none when there is none, it
// cannot be read, or it holds more than mostBytes. Nothing else (a FIFO, a
// device) is opened for reading, so nothing is waited for.
std::optional<std::string> readSetting(const std::string& path, std::size_t mostBytes);

// Replaces the file at path whole with text, making its directory first
// (mode 0700), so that a failed write leaves the old setting as it was. An
// empty result says it was kept; otherwise one line saying why not, which
// begins with what (e.g. "the coach's mode").
std::string keepSetting(const std::string& path, std::string_view text, std::string_view what);

} // namespace hosts::posix
