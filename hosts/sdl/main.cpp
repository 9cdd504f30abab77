// Jatsi in a window: the SDL host and one game, run to its end.
//
//   jatsi            the game
//   jatsi --coach    the game with the coach ("Opas"), whose advice shows in a
//                    strip below the game's screen
//   jatsi --speak    the game's descriptions, and the coach's advice, said
//                    aloud by the speech service
//   jatsi --help, jatsi --version
#include "coach/coach.h"
#include "game/main_sequence.h"
#include "hosts/posix/terminal.h"
#include "hosts/sdl/coach_table.h"
#include "hosts/sdl/command_line.h"
#include "hosts/sdl/sdl_host.h"
#include "state/game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A wrong command line is said on standard error with the usage.
constexpr int UsageStatus = 2;
// The game could not start, or its answer could not be written.
constexpr int FailureStatus = 1;

// The answer to --help or --version, all of it on standard output or a
// line on standard error that says why not.
int answer(std::string_view text) {
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) {
        const int error = errno;
        std::fprintf(stderr, "jatsi: standard output: %s\n", std::strerror(error));
        return FailureStatus;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else opens a file or a connection that could take the
    // number of one the caller closed.
    if (!hosts::posix::openStandardDescriptors()) {
        hosts::posix::writeToStandardError(
            "jatsi: a closed standard input, output or error could not be opened on /dev/null\n");
        return FailureStatus;
    }
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const hosts::sdl::CommandLine line = hosts::sdl::readCommandLine(arguments);
    switch (line.answer) {
    case hosts::sdl::CommandLine::Answer::Refusal:
        std::fprintf(stderr, "jatsi: %s\n%s", line.refusal.c_str(), hosts::sdl::Usage.data());
        return UsageStatus;
    case hosts::sdl::CommandLine::Answer::Help:
        return answer(hosts::sdl::Usage);
    case hosts::sdl::CommandLine::Answer::Version:
        return answer(hosts::sdl::versionLine());
    case hosts::sdl::CommandLine::Answer::Game:
        break;
    }
    // The table is loaded before the window opens; a game without it plays
    // on as a game without the coach.
    std::unique_ptr<strategy::ValueTable> table;
    if (line.coach) {
        std::string problem;
        table = hosts::sdl::loadCoachTable(problem);
        if (table == nullptr) {
            std::fprintf(stderr, "jatsi: %s; the game goes on without the coach\n",
                         problem.c_str());
        }
    }
    // The host comes first: it takes over the signals before any thread starts.
    hosts::sdl::SdlHost host(table != nullptr);
    if (line.speak) {
        host.speak();
    }
    // The game holds the whole display model, too large for the stack.
    const auto game = std::make_unique<game::Game>(host);
    host.hearAgainFrom(*game);
    std::unique_ptr<coach::Coach> adviser;
    if (table != nullptr) {
        adviser = std::make_unique<coach::Coach>(*table);
        game->adviser = adviser.get();
    }
    game::runGame(*game);
}
