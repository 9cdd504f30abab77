// A player's statistics from the record: the complete games' scores and,
// with the coach's table, their luck and loss over the latest games.
#pragma once

#include "record/game_record.h"
#include "strategy/values.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace record {

// The histogram's bars: final scores 0-24, 25-49, ..., 350-374, 375 and up.
inline constexpr int HistogramWidth = 25;
inline constexpr int HistogramBars = 16;

// The mean luck and loss of the latest games (at most `games` of them).
struct Window {
    int games = 0;
    double luck = 0;
    double loss = 0;
};

struct Statistics {
    // Complete games only; the ones Escape ended and the coached ones are
    // counted apart (coached games are among the complete ones).
    int games = 0;
    int escaped = 0;
    int coached = 0;
    double mean = 0;
    double median = 0;
    int best = 0;
    // The sample standard deviation (n - 1); 0 for fewer than two games.
    double deviation = 0;
    // The share of games with the bonus, and with points in Jatsi.
    double bonusRate = 0;
    double jatsiRate = 0;
    std::array<int, HistogramBars> histogram{};
    // With the table: the last 10 and the last 100 games.
    std::optional<Window> last10;
    std::optional<Window> last100;
    // With the table: the loss of each of those games, oldest first.
    std::vector<double> losses;
};

// The games in the order played; table may be null (no luck or loss).
Statistics statisticsOf(std::span<const GameRecord> games, const strategy::ValueTable* table);

// The trend of the loss: the last 10 games against the last 100, a change of
// more than TrendMargin points either way.
inline constexpr double TrendMargin = 0.5;
std::string_view trendWord(const Window& last10, const Window& last100);

// The games counted, as the first lines of statisticsText: how many, with
// how many of them coached, and how many Escape ended.
std::string countsText(const Statistics& statistics);

// The figures of the complete games as shown, UTF-8, each its name and its
// value: {"Keskiarvo", "236,4"}, in the order printed; none without games.
std::vector<std::pair<std::string, std::string>> figuresOf(const Statistics& statistics);

// The histogram's bars from the lowest that holds a game to the highest,
// each its range as shown ("200-224", "375-") and its count; none without
// games.
std::vector<std::pair<std::string, int>> barsOf(const Statistics& statistics);

// What the statistics say of luck and loss without the coach's table.
inline constexpr std::string_view NoTableLine = "Tuuri ja menetys: oppaan taulukkoa ei löytynyt.";

// As printed, UTF-8.
std::string statisticsText(const Statistics& statistics);

} // namespace record
