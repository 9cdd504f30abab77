// Where the desktop keeps the game's record, and its reading and writing:
// $XDG_DATA_HOME/jatsi/games.jsonl, by default ~/.local/share/jatsi/.
#pragma once

#include "record/game_record.h"

#include <string>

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

// The local date and time now as the record keeps it:
// "2025-06-14T18:03:22+03:00".
std::string localTimeNow();

} // namespace hosts::posix
