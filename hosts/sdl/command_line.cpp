#include "hosts/sdl/command_line.h"

#include <array>
#include <string>

namespace hosts::sdl {

const std::string_view Usage = "usage: jatsi [--coach] [--speak] | --review [N] | --stats\n"
                               "  --coach    show the coach's advice (\"Opas\") below the game\n"
                               "  --speak    say what the screen shows through the speech service\n"
                               "  --review [N]  review the last recorded game, or the Nth back\n"
                               "  --stats    show the statistics of the recorded games\n"
                               "  --help     show this and end\n"
                               "  --version  show the game's version and end\n";

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
    CommandLine line;
    CommandLine::Answer ending = CommandLine::Answer::Game;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        CommandLine::Answer asked = CommandLine::Answer::Game;
        if (argument == "--review") {
            asked = CommandLine::Answer::Review;
            // The game's number back, when one follows: 1 to 99999.
            const std::string_view next = at + 1 < arguments.size() ? arguments[at + 1] : "";
            if (!next.empty() && next.size() <= 5 &&
                next.find_first_not_of("0123456789") == std::string_view::npos) {
                line.reviewBack = std::stoi(std::string(next));
                ++at;
                if (line.reviewBack == 0) {
                    line.answer = CommandLine::Answer::Refusal;
                    line.refusal = "--review counts the games back from 1 (the last)";
                    return line;
                }
            }
        } else if (argument == "--stats") {
            asked = CommandLine::Answer::Statistics;
        } else if (argument == "--coach") {
            line.coach = true;
        } else if (argument == "--speak") {
            line.speak = true;
        } else if (argument == "--help" || argument == "-h") {
            asked = CommandLine::Answer::Help;
        } else if (argument == "--version") {
            asked = CommandLine::Answer::Version;
        } else {
            // A lone "-" names standard input to many programs: an argument.
            const bool option = argument.size() > 1 && argument.front() == '-';
            line.answer = CommandLine::Answer::Refusal;
            line.refusal = option ? "unknown option '" + escaped(argument) + "'"
                                  : "unexpected argument '" + escaped(argument) +
                                        "' (the game takes only options)";
            return line;
        }
        if (ending == CommandLine::Answer::Game) {
            ending = asked;
        }
    }
    line.answer = ending;
    return line;
}

std::string escaped(std::string_view text) {
    constexpr std::array<char, 16> Digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                          '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string shown;
    shown.reserve(text.size());
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        switch (character) {
        case '\\':
            shown += "\\\\";
            continue;
        case '\'':
            shown += "\\'";
            continue;
        case '\t':
            shown += "\\t";
            continue;
        case '\n':
            shown += "\\n";
            continue;
        case '\r':
            shown += "\\r";
            continue;
        default:
            break;
        }
        if (byte >= 0x20 && byte < 0x7F) {
            shown += character;
        } else {
            shown += "\\x";
            shown += Digits[byte >> 4U];
            shown += Digits[byte & 0xFU];
        }
    }
    return shown;
}

std::string versionLine() {
    return "jatsi " JATSI_VERSION "\n";
}

} // namespace hosts::sdl
