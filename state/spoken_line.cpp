#include "state/wait.h"

#include <algorithm>

namespace game {

namespace {

bool endsSentence(char last) {
    return last == '.' || last == ':' || last == '!' || last == '?';
}

} // namespace

std::string spokenLine(std::string_view lines) {
    std::string line;
    std::size_t at = 0;
    while (at <= lines.size()) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        std::string part(lines.substr(at, end - at));
        for (char& letter : part) {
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
    return line;
}

} // namespace game
