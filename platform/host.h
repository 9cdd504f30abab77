// The narrow interface between the game and the machine it runs on, one part
// for each concern. The game reaches the window, the keyboard, the clock, the
// process and its file only through these parts; one object may implement
// several of them, and each part has its own implementations (the files, for
// one: POSIX, memory, the page's store).
#pragma once

#include "platform/console.h"
#include "platform/files.h"
#include "platform/outputs.h"
#include "platform/process.h"

namespace platform {

// The parts of one host, none owned: each outlives the game that uses it.
struct Host {
    // The display and the input.
    Console& console;
    // What the game tells the player besides the picture.
    Outputs& outputs;
    // The clock, the reports to whoever started the game, and the end.
    Process& process;
    // The one file the game keeps.
    Files& files;
};

} // namespace platform
