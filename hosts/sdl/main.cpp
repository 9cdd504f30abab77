// Jatsi in a window: the SDL host and one game, run to its end.
//
//   jatsi            the game
//   jatsi --coach    the game with the coach ("Opas"), whose advice shows in a
//                    strip below the game's screen
//   jatsi --speak    the game's descriptions, and the coach's advice, said
//                    aloud by the speech service
#include "coach/coach.h"
#include "game/game.h"
#include "game/main_sequence.h"
#include "hosts/sdl/coach_table.h"
#include "hosts/sdl/sdl_host.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Usage =
    "usage: jatsi [--coach] [--speak]\n"
    "  --coach  show the coach's advice (\"Opas\") below the game\n"
    "  --speak  say what the screen shows through the speech service\n"
    "  --help   show this and end\n";

// A wrong command line is said on standard error with the usage, status 2.
constexpr int UsageStatus = 2;

} // namespace

int main(int argc, char** argv) {
    bool coach = false;
    bool speak = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--coach") {
            coach = true;
        } else if (option == "--speak") {
            speak = true;
        } else if (option == "--help" || option == "-h") {
            std::fputs(Usage.data(), stdout);
            return 0;
        } else {
            std::fprintf(stderr, "jatsi: unknown option '%s'\n%s", argv[i], Usage.data());
            return UsageStatus;
        }
    }
    // The table is loaded before the window opens; a game without it plays
    // on as a game without the coach.
    std::unique_ptr<strategy::ValueTable> table;
    if (coach) {
        std::string problem;
        table = hosts::sdl::loadCoachTable(problem);
        if (table == nullptr) {
            std::fprintf(stderr, "jatsi: %s; the game goes on without the coach\n",
                         problem.c_str());
        }
    }
    // The host comes first: it takes over the signals before any thread starts.
    hosts::sdl::SdlHost host(table != nullptr);
    if (speak) {
        host.speak();
    }
    // The game holds the whole display model, too large for the stack.
    const auto game = std::make_unique<game::Game>(host);
    std::unique_ptr<coach::Coach> adviser;
    if (table != nullptr) {
        adviser = std::make_unique<coach::Coach>(*table);
        game->adviser = adviser.get();
    }
    game::runGame(*game);
}
