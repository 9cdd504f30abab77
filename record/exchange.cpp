/*
 * Writes games as lines of text, reads such text back, and picks out the games a record lacks.
 * Import is all or nothing: the first line that is not a game empties the result and sets the
 * reason. The comparison with a record goes by the line recordLine gives for each game.
 */
#include "record/exchange.h"

#include <unordered_set>

namespace record {

std::string recordBytes(const std::vector<GameRecord>& games) {
    std::string bytes;
    for (const GameRecord& game : games) {
        bytes += recordLine(game);
        bytes += '\n';
    }
    return bytes;
}

ImportedFile importedGames(std::string_view bytes) {
    ImportedFile file;
    if (!isRecordFile(bytes)) {
        file.problem = "it is not a record of Jatsi's games";
        file.refusal = ImportedFile::Refusal::Foreign;
        return file;
    }
    std::size_t at = 0;
    int number = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) {
            // A last line without a newline still counts; at then becomes size + 1, which ends the
            // loop.
            end = bytes.size();
        }
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        // Empty lines are counted before they are skipped, so the reported number matches the
        // file: after a game and an empty line, a bad line is 3.
        ++number;
        if (line.empty()) {
            continue;
        }
        ReadLine read = readLine(line);
        if (read.kind != LineKind::Game) {
            file.games.clear();
            file.refusal = read.kind == LineKind::Newer ? ImportedFile::Refusal::Newer
                                                        : ImportedFile::Refusal::Damaged;
            file.line = number;
            file.problem = "line " + std::to_string(number) +
                           (read.kind == LineKind::Newer
                                ? " is of a newer version of the record than this game reads"
                                : " is not a whole game of the record");
            return file;
        }
        file.games.push_back(std::move(read.game));
    }
    return file;
}

NewGames newGames(std::string_view recordBytes, const std::vector<GameRecord>& games) {
    std::unordered_set<std::string> held;
    for (const GameRecord& game : readRecordFile(recordBytes).games) {
        // Written anew from the parsed game, so both sides are compared in the same form.
        held.insert(recordLine(game));
    }
    NewGames found;
    for (const GameRecord& game : games) {
        std::string line = recordLine(game);
        // The insert also remembers each new line, so a game listed twice in games is added once:
        // two equal new ones give added 1, already 1.
        if (!held.insert(line).second) {
            ++found.already;
            continue;
        }
        found.lines += line;
        found.lines += '\n';
        ++found.added;
    }
    return found;
}

} // namespace record
