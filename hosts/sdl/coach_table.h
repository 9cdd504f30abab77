// Where `jatsi --coach` finds the coach's value table, and its loading. The
// table is only ever loaded, never computed while the player waits.
//
// The places, in order (the first that is set decides, no fall-back after
// it):
//   $JATSI_DATA_DIR/<name>           when JATSI_DATA_DIR is set and not empty
//   <the executable's directory>/strategy/<name>
//                                    a build tree, where the build makes the
//                                    table beside the binary
//   <the executable's directory>/../share/jatsi/<name>
//                                    an installed game: /usr/games/jatsi reads
//                                    /usr/share/jatsi/<name>
// Without the override, the first of the last two that exists is loaded.
#pragma once

#include "strategy/values.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::sdl {

// The table's file name, in each of the places.
extern const std::string_view CoachTableName;

// The places to look, in order: dataDirectory is the override (null or
// empty when unset), executableDirectory where the binary lies (empty when
// unknown).
std::vector<std::string> coachTablePlaces(const char* dataDirectory,
                                          std::string_view executableDirectory);

// The table from the first of places that exists, or null with problem set
// to one line saying why not (no file in any of the places, or a file that
// is not the table). Anything there that is not a regular file (a FIFO, a
// terminal, a device) is refused at once: nothing is waited for. The file is
// kept open, and the table reads its values where they lie, block by block
// as the coach asks for them: the table keeps the file for as long as it
// lives, and a block it can no longer read is refused.
// path, if given, gets the place the table came from. A whole table keeps
// every block decoded, each checked here, for a reader of many games.
std::unique_ptr<strategy::ValueTable> loadCoachTableFrom(const std::vector<std::string>& places,
                                                         std::string& problem,
                                                         std::string* path = nullptr,
                                                         bool whole = false);

// The same from coachTablePlaces, with the override from JATSI_DATA_DIR.
std::unique_ptr<strategy::ValueTable> loadCoachTable(std::string& problem,
                                                     std::string* path = nullptr);
std::unique_ptr<strategy::ValueTable> loadWholeCoachTable(std::string& problem);

// The line for a table at path refused for reason.
std::string refusal(const std::string& path, const std::string& reason);

} // namespace hosts::sdl
