// The screen as data (platform::ScreenMirror) as the page reads it: one
// JSON object, its texts UTF-8 as the game gives them.
#pragma once

#include "platform/screen_mirror.h"

#include <string>

namespace hosts::web {

// {"kind": "holds", "throwCaption": "Heitto1", "dice": [{"value": 2,
// "held": false}, ...], "sheet": [{"label": "Ykköset", "score": null}, ...],
// "menu": [{"key": "1", "name": "Ykköset", "value": 3}, ...], "listHeading":
// "...", "list": [{"place": 1, "name": "...", "score": "33"}, ...], "prompt":
// "...", "typed": "...", "names": {"sheet": "...", ...}}, without blanks.
std::string mirrorJson(const platform::ScreenMirror& mirror);

} // namespace hosts::web
