// The game context: the state, the display model and the host, passed first
// to every step that draws, waits or touches the machine.
#pragma once

#include "display/display.h"
#include "platform/host.h"
#include "state/state.h"

#include <optional>
#include <string>

namespace game {

// The coach and the game's record, declared with the wait (wait.h beside
// this file).
class Adviser;
class Recorder;

// Where a choice of a turn stands: its turn (1 to 15) and the throw before
// it (1 and 2 are followed by a choice of holds, 3 by the category menu).
struct ChoiceAt {
    int turn = 0;
    int throwNumber = 0;
    friend bool operator==(const ChoiceAt&, const ChoiceAt&) = default;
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
    // What the last wait that said anything said as it began, UTF-8 and
    // written to be said, for a player who asks to hear it again.
    std::string lastDescription;
    // The screen as the last wait showed it, for Outputs::mirror.
    platform::ScreenMirror mirror;
    // The coach, or none (the default); only the wait's functions consult it.
    // Not owned: it outlives the game.
    Adviser* adviser = nullptr;
    // The choice of the turn that the wait under way awaits; none at any
    // other wait, and once the choice is made.
    std::optional<ChoiceAt> awaited;
    // The coach's review of the game once it is over, kept for the next
    // wait, which tells it after its own description; and what a voice says
    // of it, empty for the whole review (CoachAdvice::spoken).
    std::optional<std::string> review;
    std::string reviewSpoken;
    // The coach's advice as it was told last, UTF-8 lines: the wait's, as a
    // toggle left it, or the review; empty once the coach cleared it. For a
    // player who asks to hear it again.
    std::string lastAdvice;
    // Set once the coach was on at a wait of the turn: such a game does not
    // enter the top ten.
    bool coached = false;
    // The record of the game, or none (the default). Not owned.
    Recorder* recorder = nullptr;
};

} // namespace game
