// Jatsi in a window: the SDL host and one game, run to its end.
#include "game/game.h"
#include "game/main_sequence.h"
#include "hosts/sdl/sdl_host.h"

#include <memory>

int main() {
    // The host comes first: it takes over the signals before any thread starts.
    hosts::sdl::SdlHost host;
    // The game holds the whole display model, too large for the stack.
    const auto game = std::make_unique<game::Game>(host);
    game::runGame(*game);
}
