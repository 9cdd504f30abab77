// The game context: the state, the display model and the host, passed first
// to every step that draws, waits or touches the machine.
#pragma once

#include "display/display.h"
#include "platform/host.h"
#include "state/state.h"

#include <string>

namespace game {

struct Game;

// The coach, when the player turned it on: it looks at the game at each
// wait of a turn and tells the host its advice (Outputs::advise). The game
// only calls it; with no coach the game runs exactly as without one.
class Adviser {
public:
    virtual ~Adviser() = default;
    // A wait begins, just after its description: the hold choice after
    // throw 1 or 2, or the category menu after throw 3.
    virtual void adviseWait(Game& game, int throwNumber) = 0;
    // The choice that wait began is made: the holds stand in state.held,
    // or the chosen row is marked used and still holds its value.
    virtual void choiceMade(Game& game, int throwNumber) = 0;
    // The fifteenth turn is over: the review of the whole game.
    virtual void reviewGame(Game& game) = 0;
};

struct Game {
    explicit Game(const platform::Host& gameHost) : host(gameHost) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameState state;
    screen::Display display;
    // The machine's parts: host.console, host.outputs, host.process and
    // host.files.
    platform::Host host;
    // What happened since the last wait (a throw, an entered score), as code
    // page 437 sentences kept for the next wait's description.
    std::string news;
    // The screen as the last wait showed it, for Outputs::mirror.
    platform::ScreenMirror mirror;
    // The coach, or none (the default). Not owned: it outlives the game.
    Adviser* adviser = nullptr;
};

} // namespace game
