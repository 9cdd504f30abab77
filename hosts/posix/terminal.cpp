/*
 * Puts /dev/null on closed standard descriptors, writes whole strings, and reads a single key with
 * line mode and echo off. waitForTerminalKey and restoreTerminal share savedTerminal and
 * terminalChanged, so the process can end in the middle of a key wait and still leave the old
 * settings behind. QuietStandardError redirects descriptor 2 for its lifetime through a duplicate
 * it owns.
 */
#include "hosts/posix/terminal.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace hosts::posix {

namespace {

// The terminal settings to put back if the process ends during a key wait.
std::atomic<bool> terminalChanged{false};
termios savedTerminal{};

} // namespace

bool openStandardDescriptors() {
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means the number is closed; with any other result it is left alone.
        if (fcntl(standard, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // Those below it are open by now, so the lowest free number is its own.
        int opened = -1;
        do {
            opened = open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        } while (opened < 0 && errno == EINTR);
        // A different number is of no use here, so it is closed again rather than leaked.
        if (opened != standard) {
            if (opened >= 0) {
                close(opened);
            }
            return false;
        }
    }
    return true;
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // One write may take only part of the text; the next pass sends the rest.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void writeToStandardError(std::string_view text) {
    writeAll(STDERR_FILENO, text);
}

bool keyCanBeTyped() {
    return isatty(STDIN_FILENO) == 1 && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void waitForTerminalKey() {
    termios original{};
    if (tcgetattr(STDIN_FILENO, &original) != 0) {
        return;
    }
    termios keyAtATime = original;
    keyAtATime.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keyAtATime.c_cc[VMIN] = 1;
    keyAtATime.c_cc[VTIME] = 0;
    // The copy is complete before the flag rises, and the flag rises before the terminal changes.
    // At worst restoreTerminal puts back settings that are still in force.
    savedTerminal = original;
    terminalChanged.store(true);
    // Keys typed before the report appeared do not answer it.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &keyAtATime);
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &original);
    terminalChanged.store(false);
}

void restoreTerminal() {
    if (terminalChanged.load()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    }
}

QuietStandardError::QuietStandardError() : saved(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a duplicate to return to, standard error stays as it is.
    if (saved >= 0 && nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
}

QuietStandardError::~QuietStandardError() {
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

} // namespace hosts::posix
