// The record carried from one machine to another: the games of a file made
// by an export, and which of them a record does not hold yet. A game is the
// same game as another when their lines, as recordLine writes them, are the
// same: the same end to the second, the same name, throws, holds and rows.
#pragma once

#include "record/game_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace record {

// A file's lines written back as the game writes them, each with its line
// feed: what an export holds.
std::string recordBytes(const std::vector<GameRecord>& games);

// The games of a file to import, or why it is refused (without the file's
// name: "line 3 is not a whole game"). Every line must be a game of this
// version; a blank line is passed over, and the last line may lack its line
// feed. A file with no games is an empty record, nothing to add.
struct ImportedFile {
    std::vector<GameRecord> games;
    std::string problem;
    // The problem as a kind and the number of its line, for a host that
    // words it in a language of its own.
    enum class Refusal { None, Foreign, Damaged, Newer };
    Refusal refusal = Refusal::None;
    int line = 0;
};
ImportedFile importedGames(std::string_view bytes);

// Of games, the ones the record's bytes do not hold (nor an earlier one of
// games itself), in their order, as lines to append; and how many were
// there already.
struct NewGames {
    std::string lines;
    int added = 0;
    int already = 0;
};
NewGames newGames(std::string_view recordBytes, const std::vector<GameRecord>& games);

} // namespace record
