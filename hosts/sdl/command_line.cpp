/*
 * Turns the arguments into one CommandLine, or into a refusal with a line saying why. The walk
 * goes once from left to right, and an option that takes a value moves the index past it. Options
 * such as --coach and --speak set fields and can be combined, while those that ask for something
 * other than the game compete for the single answer. A refusal returns from the middle of the
 * walk, so the fields then hold whatever had been set by that point.
 */
#include "hosts/sdl/command_line.h"

#include <array>
#include <optional>
#include <string>

namespace hosts::sdl {

// The rate's limits stand here as plain digits, so a change to SlowestRate or FastestRate has to
// be carried into this text and into the two refusals of --speak-rate.
const std::string_view Usage =
    "usage: jatsi [--coach[=MODE]] [--speak] [--speak-rate N] | --review [N] | --stats\n"
    "       | --export FILE | --import FILE\n"
    "  --coach         show the coach's advice (\"Opas\") beside or below the game\n"
    "  --coach=MODE    the same as always, ask (advice on H) or tutor; remembered\n"
    "  --speak         say what the screen shows through the speech service\n"
    "  --speak-rate N  the same at rate N, -100 (slowest) to 100 (fastest)\n"
    "  --review [N]    review the last recorded game, or the Nth back\n"
    "  --stats         show the statistics of the recorded games\n"
    "  --export FILE   write the record's games to FILE, a new file\n"
    "  --import FILE   add the games of FILE that the record does not hold\n"
    "  --help          show this and end\n"
    "  --version       show the game's version and end\n";

namespace {

constexpr std::string_view SpeakRateOption = "--speak-rate";

// A rate as speech-dispatcher takes it: a whole number from SlowestRate to
// FastestRate in decimal digits, with an optional sign.
std::optional<int> rateOf(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Three digits reach past either end already; more could overflow.
    if (digits.empty() || digits.size() > 3) {
        // A lone sign ends here too, as no digits are left after it. The count includes leading
        // zeros: "0100" is refused although its value would be in range.
        return std::nullopt;
    }
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - '0');
    }
    // The sign is applied before the range check: "-100" is read as 100, becomes -100 and passes,
    // while "+250" becomes 250 and fails.
    value = negative ? -value : value;
    if (value < SlowestRate || value > FastestRate) {
        return std::nullopt;
    }
    return value;
}

} // namespace

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
    CommandLine line;
    // Game doubles as "nothing else asked for yet"; the result goes into line.answer only when the
    // walk reaches its end.
    CommandLine::Answer ending = CommandLine::Answer::Game;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        CommandLine::Answer asked = CommandLine::Answer::Game;
        if (argument == "--review") {
            asked = CommandLine::Answer::Review;
            // The game's number back, when one follows: 1 to 99999.
            const std::string_view next = at + 1 < arguments.size() ? arguments[at + 1] : "";
            // Five digits at most keep std::stoi within int. Anything else is left for the next
            // round of the loop: in "--review --coach" the second word is read as an option, and
            // in "--review 123456" the number is refused as an unexpected argument.
            if (!next.empty() && next.size() <= 5 &&
                next.find_first_not_of("0123456789") == std::string_view::npos) {
                line.reviewBack = std::stoi(std::string(next));
                ++at;
                // Reached by "0" and also by "00000", since the test is on the value and not on
                // the text.
                if (line.reviewBack == 0) {
                    line.answer = CommandLine::Answer::Refusal;
                    line.refusal = "--review counts the games back from 1 (the last)";
                    return line;
                }
            }
        } else if (argument == "--export" || argument == "--import") {
            asked =
                argument == "--export" ? CommandLine::Answer::Export : CommandLine::Answer::Import;
            if (at + 1 >= arguments.size() || arguments[at + 1].empty()) {
                line.answer = CommandLine::Answer::Refusal;
                line.refusal = std::string(argument) + " takes the name of a file";
                return line;
            }
            line.exchangeFile = std::string(arguments[++at]);
        } else if (argument == "--stats") {
            asked = CommandLine::Answer::Statistics;
        } else if (argument == "--coach") {
            line.coach = true;
        } else if (argument.starts_with("--coach=")) {
            line.coach = true;
            // What follows the equals sign: "--coach=ask" gives "ask".
            const std::string_view mode = argument.substr(std::string_view("--coach=").size());
            line.coachMode = coach::modeNamed(mode);
            if (!line.coachMode) {
                line.answer = CommandLine::Answer::Refusal;
                line.refusal = "--coach= takes always, ask or tutor, not '" + escaped(mode) + "'";
                return line;
            }
        } else if (argument == "--speak") {
            line.speak = true;
        } else if (argument == SpeakRateOption ||
                   argument.starts_with(std::string(SpeakRateOption) + "=")) {
            // "--speak-rate N" or "--speak-rate=N"; a rate asks for speech.
            std::optional<std::string_view> given;
            // A longer argument can only be the form with the equals sign, because the branch's
            // condition let nothing else in. In "--speak-rate=40" the name takes 12 characters and
            // the sign one, so the value starts at index 13. "--speak-rate=" gives an empty value,
            // which rateOf refuses.
            if (argument.size() > SpeakRateOption.size()) {
                given = argument.substr(SpeakRateOption.size() + 1);
            } else if (at + 1 < arguments.size()) {
                given = arguments[++at];
            }
            // Two cases end without a rate: no value at all, and a value that is not a rate. The
            // refusal quotes the value only in the second.
            const std::optional<int> rate = given ? rateOf(*given) : std::nullopt;
            if (!rate) {
                line.answer = CommandLine::Answer::Refusal;
                line.refusal = given ? "--speak-rate takes a whole number from -100 to 100, not '" +
                                           escaped(*given) + "'"
                                     : "--speak-rate takes a whole number from -100 to 100";
                return line;
            }
            line.speak = true;
            line.speakRate = rate;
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
        // The first request wins: "--stats --help" answers with the statistics. The loop still
        // goes on, so a bad argument after it refuses the whole line.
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
        // Where char is signed, a byte from 0x80 up is negative; as unsigned it compares and
        // shifts correctly, and both halves index Digits within 0 to 15.
        const auto byte = static_cast<unsigned char>(character);
        switch (character) {
        case '\\':
            shown += "\\\\";
            // Inside the switch, continue goes on with the for loop, so a character escaped here
            // skips the range test below.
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
        // Printable ASCII is 0x20 to 0x7E. The escape byte 0x1B falls outside and is written from
        // its halves 1 and 11 as "\x1b"; a UTF-8 letter comes out as one such escape for each of
        // its bytes.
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
    // The literals are joined at compile time, so JATSI_VERSION must be defined as a quoted
    // string.
    return "jatsi " JATSI_VERSION "\n";
}

} // namespace hosts::sdl
