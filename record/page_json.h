// The record as the web page shows it: the review of a game, the
// statistics and the outcome of an import, each a JSON object of texts
// (UTF-8 Finnish, their numbers as the coach writes them) and of the plain
// numbers the page draws its charts from. The page lays them out and
// computes nothing of its own.
#pragma once

#include "record/game_record.h"
#include "strategy/values.h"

#include <span>
#include <string>
#include <string_view>

namespace record {

// The review of the game on a line of the record:
// {"heading", "account": [lines], "adjusted", "perDecision", "rating",
//  "luckiest"/"unluckiest": {"title", "throws": [{"turn", "throw", "when",
//  "dice", "amount"}]}, "decisions": {"title", "rows": [{"turn", "throw",
//  "when", "dice", "done", "best", "lost", "mark"}]}} ("when" as the printed
// review names the throw: "Vuoro 5, heitto 3") ("best" and "lost" empty where the
// choice made was the best). A game Escape ended, or a line that is no
// game, has none: {"heading", "none": why}, table or not. Without the table
// the review of a whole game is empty: the table is needed first.
std::string reviewJson(const strategy::ValueTable* table, std::string_view line);

// The statistics of the record's bytes (table may be null):
// {"games", "coached", "escaped", "lines": [the counts as lines],
//  "figures": [{"name", "value"}], "bars": [{"range", "count"}],
//  "windows": [{"title", "games", "luck", "loss"}], "trend",
//  "losses": [{"value", "shown"}], "noTable": the line said without it}.
std::string statisticsJson(std::string_view recordBytes, const strategy::ValueTable* table);

// The games of an uploaded file that the record's bytes do not hold:
// {"lines": to append, "added", "already", "said"}, or {"refused": why,
// with the line's number}; nothing is to be added then.
std::string importJson(std::string_view recordBytes, std::string_view fileBytes);

// The record's bytes as an export writes them, a line per game as the game
// writes it: {"file", "games", "said"}.
std::string exportJson(std::string_view recordBytes);

} // namespace record
