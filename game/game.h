// The game context: the state, the display model and the host, passed first
// to every step that draws, waits or touches the machine.
#pragma once

#include "game/state.h"
#include "platform/host.h"
#include "screen/display.h"

#include <string>

namespace game {

// The coach, declared with the wait (wait.h beside this file).
class Adviser;

struct Game {
    explicit Game(platform::Host& gameHost) : host(gameHost) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameState state;
    screen::Display display;
    platform::Host& host;
    // What happened since the last wait (a throw, an entered score), as code
    // page 437 sentences kept for the next wait's description.
    std::string news;
    // The screen as the last wait showed it, for Host::mirror.
    platform::ScreenMirror mirror;
    // The coach, or none (the default); only the wait's functions consult it.
    // Not owned: it outlives the game.
    Adviser* adviser = nullptr;
};

} // namespace game
