// Where the desktop keeps the game's record, and its reading and writing:
// $XDG_DATA_HOME/jatsi/games.jsonl, by default ~/.local/share/jatsi/.
#pragma once

#include "record/game_record.h"

#include <string>
#include <string_view>

namespace hosts::posix {

// The record file's path from the environment's values (either may be
// null): XDG_DATA_HOME when it is an absolute path, else HOME's
// .local/share; empty when neither gives one.
std::string recordPath(const char* dataHome, const char* home);
// The same from this process's environment.
std::string recordPath();

// Adds the game's line to the file at path, making its directory first. An
// empty result says it was kept; otherwise one line saying why not.
std::string keepRecord(const std::string& path, const record::GameRecord& game);

// The file at path read under the link rule: its games, or one line saying
// why it cannot be read (a missing file is an empty record).
struct ReadRecords {
    record::RecordFile file;
    std::string problem;
};
ReadRecords readRecords(const std::string& path);

// The record's games written to target, a new file (mode 0666 less the
// umask) made whole or not at all, never over a file that is there: how
// many, and how many lines were left out (of a newer version or damaged),
// or one line saying why not.
struct Exported {
    int games = 0;
    int left = 0;
    std::string problem;
};
Exported exportRecords(const std::string& recordFile, const std::string& target);

// The games of source added to the record, each game the record does not
// hold yet once, in one append under the record's lock: how many were
// added and how many were there already, or one line saying why the file
// is refused, the record then as it was. Every line of source must be a
// whole game of this version.
struct Imported {
    int added = 0;
    int already = 0;
    std::string problem;
};
Imported importRecords(const std::string& recordFile, const std::string& source);

// The local date and time now as the record keeps it:
// "2025-06-14T18:03:22+03:00".
std::string localTimeNow();

} // namespace hosts::posix
