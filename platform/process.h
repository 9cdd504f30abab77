// The process the game runs in: the clock, the lines for whoever started it,
// and its end.
#pragma once

#include <string_view>

namespace platform {

class Process {
public:
    virtual ~Process() = default;

    // Time of day in seconds since midnight, with hundredths.
    virtual float secondsSinceMidnight() = 0;

    // The fatal report for a start-up without any display: shown where the
    // player can still read it, then a key is awaited where one can be typed.
    // keyPrompt, the line that asks for that key, follows the report only
    // where the key is really awaited.
    virtual void reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) = 0;

    // One line for whoever started the game (standard error, a console):
    // a failure that the screen, by the game's rules, does not show.
    virtual void reportProblem(std::string_view line) = 0;

    // Ends the process with the given status; the display is already closed.
    [[noreturn]] virtual void exitProcess(int status) = 0;
};

} // namespace platform
