// The game context: the state, the display model and the host, passed first
// to every step that draws, waits or touches the machine.
#pragma once

#include "game/state.h"
#include "platform/host.h"
#include "screen/display.h"

namespace game {

struct Game {
    explicit Game(platform::Host& gameHost) : host(gameHost) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameState state;
    screen::Display display;
    platform::Host& host;
};

} // namespace game
