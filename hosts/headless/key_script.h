// The key scripts of the headless host: the presses a test or a tool plays
// into a game, written as tokens.
#pragma once

#include "platform/keystroke.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::headless {

// One scripted press: a keystroke, a press that gives no keystroke (a
// modifier alone), a pointer press (a click or a tap) at a framebuffer
// pixel, or the window being closed.
struct ScriptedPress {
    enum class Kind { Keystroke, ModifierOnly, Pointer, CloseWindow };
    Kind kind = Kind::Keystroke;
    platform::Keystroke keystroke{};
    int x = 0;
    int y = 0;
};

// The presses of tokens: a plain character stands for itself, and <Enter>,
// <Esc>, <Tab>, <Backspace>, <Shift>, <Close>, <Ctrl+C>, <F1>..<F12>,
// <Home>, <End>, <Up>, <Down>, <Left>, <Right>, <PgUp>, <PgDn>, <Insert>,
// <Delete> and <0xNN> (one byte) name the others; <Click X,Y> is a pointer
// press at that pixel of the framebuffer. Blanks and newlines between
// tokens are ignored; <Space> is a blank. Throws std::invalid_argument for
// a token it does not know.
std::vector<ScriptedPress> parseKeyScript(std::string_view tokens);

// The text of a key script file for parseKeyScript, without its comment
// lines (those starting with '#'); nothing when the file cannot be read.
std::optional<std::string> readKeyScript(const std::string& path);

} // namespace hosts::headless
