/*
 * Turns written text into text for a voice, building new strings and touching no game state.
 * spokenLine trims and closes each line, joins them, and hands the result to spokenSigns, which
 * the wait also calls directly for its descriptions.
 */
#include "state/wait.h"

#include <algorithm>

namespace game {

namespace {

constexpr std::string_view Minus = "miinus ";

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

bool endsSentence(char last) {
    return last == '.' || last == ':' || last == '!' || last == '?';
}

} // namespace

std::string spokenLine(std::string_view lines) {
    std::string line;
    std::size_t at = 0;
    // At at == size the search finds nothing and the part is empty, so an empty text or a final
    // line break adds nothing; end + 1 then passes the size and ends the loop.
    while (at <= lines.size()) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        std::string part(lines.substr(at, end - at));
        for (char& letter : part) {
            // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they
            // would count as control characters and letters such as "ä" would be blanked.
            if (static_cast<unsigned char>(letter) < ' ' || letter == '\x7F') {
                letter = ' ';
            }
        }
        const std::size_t first = part.find_first_not_of(' ');
        if (first != std::string::npos) {
            part = part.substr(first, part.find_last_not_of(' ') - first + 1);
            if (!line.empty()) {
                line += ' ';
            }
            line += part;
            if (!endsSentence(part.back())) {
                line += '.';
            }
        }
        at = end + 1;
    }
    return spokenSigns(line);
}

std::string spokenSigns(std::string_view utf8) {
    std::string spoken;
    spoken.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        // Only a sign in front of a number, at the start or after a blank
        // or a parenthesis.
        const bool sign = utf8[at] == '-' && at + 1 < utf8.size() && isDigit(utf8[at + 1]) &&
                          (at == 0 || utf8[at - 1] == ' ' || utf8[at - 1] == '(');
        if (sign) {
            spoken += Minus;
        } else {
            spoken += utf8[at];
        }
    }
    return spoken;
}

} // namespace game
