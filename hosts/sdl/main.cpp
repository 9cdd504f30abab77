// Jatsi in a window: the SDL host and one game, run to its end.
#include "game/game.h"
#include "game/main_sequence.h"
#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <memory>
#include <string_view>

int main(int argc, char** argv) {
    // The host comes first: it takes over the signals before any thread starts.
    hosts::sdl::SdlHost host;
    // --speak: the game's descriptions said aloud by the speech service.
    if (std::find(argv + std::min(argc, 1), argv + argc, std::string_view("--speak")) !=
        argv + argc) {
        host.speak();
    }
    // The game holds the whole display model, too large for the stack.
    const auto game = std::make_unique<game::Game>(host);
    game::runGame(*game);
}
