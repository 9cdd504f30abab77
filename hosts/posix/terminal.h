// The terminal and standard error of a game started from a shell: the lines
// it writes there, the key it may wait for there, and the muting of what
// libraries say there.
#pragma once

#include <string_view>

namespace hosts::posix {

// Opens each of standard input, output and error that the caller left
// closed ("jatsi 2>&-") on /dev/null. Called first thing: otherwise the next
// file or connection the game opens (the X server's, say) takes that number,
// and a line meant for standard error goes into it. False when one could not
// be opened.
bool openStandardDescriptors();

// Writes all of text to fd, going on after an interrupted write; gives up
// quietly on any other failure (a closed pipe, a full disk).
void writeAll(int fd, std::string_view text);
void writeToStandardError(std::string_view text);

// Only a job in the terminal's foreground may set the terminal up and read a
// key from it: one started in the background ("jatsi &") would be stopped by
// the terminal for trying, and wait there unseen.
bool keyCanBeTyped();

// One key from the terminal, read without waiting for a whole line. Keys
// typed before the call do not count.
void waitForTerminalKey();

// Puts the terminal's settings back if a key wait changed them: for an end
// of the process in the middle of one. Async-signal-safe.
void restoreTerminal();

// Sound libraries report a missing sound card on standard error (ALSA does,
// line by line), and video drivers that are tried and fail complain there
// too. While one of these lives, standard error goes nowhere.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved;
};

} // namespace hosts::posix
