#include "screen/failure.h"

#include "screen/services.h"
#include "state/wait.h"

#include <cstdlib>
#include <string>

namespace screen {

namespace {

constexpr std::string_view FailureMessage = "Illegal function call";
constexpr std::string_view ReturnPrompt = "Hit any key to return to system";

} // namespace

void reportFailure(game::Game& game, std::string_view where) {
    if (game.state.failurePolicy == game::FailurePolicy::SkipFailedStep) {
        return;
    }

    const std::string message = std::string(FailureMessage) + " in " + std::string(where);
    Display& display = game.display;
    if (!display.isOpen) {
        // No screen to draw on: the host shows the report where it can.
        game.host.process.reportWithoutDisplay(message + "\n", std::string(ReturnPrompt) + "\n");
        game.host.console.closeDisplay();
        game.host.process.exitProcess(FatalExitStatus);
    }

    // printString cannot fail, so the report never leads back here. An empty
    // item with the newline ending starts the fresh line.
    if (display.textColumn != 1) {
        printString(game, "", Ending::Newline);
    }
    printString(game, message, Ending::Newline);
    printString(game, ReturnPrompt, Ending::None);
    // The report's texts are ASCII, so UTF-8 already.
    game::beginWait(game, {{platform::WaitKind::AnyKey, {}, {}},
                           message + ". " + std::string(ReturnPrompt) + ".",
                           nullptr,
                           std::nullopt});
    presentIfChanged(game);
    game.host.console.waitForKeyPress();
    game.host.console.closeDisplay();
    display.isOpen = false;
    game.host.process.exitProcess(FatalExitStatus);
}

void endProgram(game::Game& game, int status) {
    // Every file the game opens is closed by the step that opened it, so none
    // is open here.
    game.host.console.closeDisplay();
    game.display.isOpen = false;
    game.host.process.exitProcess(status);
    // exitProcess never returns; the compiler cannot see that through a
    // virtual call, and going on after the end would be worse than stopping.
    std::abort();
}

} // namespace screen
