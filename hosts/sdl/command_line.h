// The desktop program's command line: which options it was given, or why
// it refuses to start. Nothing here touches the window or the terminal.
#pragma once

#include "coach/mode.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hosts::sdl {

// The rates speech-dispatcher takes, slowest to fastest; 0 is its default.
constexpr int SlowestRate = -100;
constexpr int FastestRate = 100;

// The options and what each does, as --help prints them.
extern const std::string_view Usage;

// What the command line asks for: the game, with or without the coach and
// speech, or only the usage or the version.
struct CommandLine {
    enum class Answer { Game, Help, Version, Refusal, Review, Statistics, Export, Import };
    Answer answer = Answer::Game;
    bool coach = false;
    // The coach's mode, for --coach=MODE; without it the one remembered.
    std::optional<coach::Mode> coachMode;
    bool speak = false;
    // The rate of the speech (--speak-rate, which asks for speech too), or
    // the service's own.
    std::optional<int> speakRate;
    // For --review: which game, 1 the last, 2 the one before it, ...
    int reviewBack = 1;
    // For --export and --import: the file written or read.
    std::string exchangeFile;
    // For a refusal, the line that says why, without "jatsi: " and without
    // its newline; safe to show on any terminal.
    std::string refusal;
};

// The arguments after the program's name. Any argument that is no option
// of the game refuses the whole line, wherever it stands; without one, the
// first --help or --version is the answer, and otherwise the game is.
CommandLine readCommandLine(std::span<const std::string_view> arguments);

// The bytes of text with every byte that is not printable ASCII, the
// backslash and the single quote escaped as C writes them ("\x1b", "\n",
// "\\", "\'"), so that a terminal shown it never acts on any of its bytes.
std::string escaped(std::string_view text);

// "jatsi " and the version of this build, with its newline.
std::string versionLine();

} // namespace hosts::sdl
