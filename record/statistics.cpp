/*
 * Sums up a span of game records and puts the result into Finnish text. statisticsOf does the
 * counting and the reviewing; the other functions only read the Statistics it returns, and
 * statisticsText joins their pieces into one printout. The luck and loss windows are filled only
 * when a value table is given. The games must come oldest first, since the latest are taken from
 * the end.
 */
#include "record/statistics.h"

#include "coach/texts.h"
#include "record/review.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace record {

namespace {

constexpr int JatsiRow = 16;
constexpr int LongestBar = 40;
// The widest window of luck and loss: only so many of the latest games are
// reviewed, which keeps a long record quick.
constexpr std::size_t WidestWindow = 100;

// Average luck and loss per game over the last games of the span. A shorter span is used whole: 3
// accounts with latest 10 start from 0 and give games 3. An empty span skips the division.
Window windowOf(std::span<const strategy::GameAccount> accounts, std::size_t latest) {
    Window window;
    const std::size_t from = accounts.size() - std::min(latest, accounts.size());
    for (std::size_t i = from; i < accounts.size(); ++i) {
        window.luck += accounts[i].luck;
        window.loss += accounts[i].loss;
    }
    window.games = static_cast<int>(accounts.size() - from);
    if (window.games > 0) {
        window.luck /= window.games;
        window.loss /= window.games;
    }
    return window;
}

// Takes the share as a fraction: 0.25 is written as 25 per cent.
std::string percentText(double share) {
    return coach::pointsText(100 * share) + " %";
}

} // namespace

Statistics statisticsOf(std::span<const GameRecord> games, const strategy::ValueTable* table) {
    Statistics statistics;
    std::vector<int> scores;
    std::vector<const GameRecord*> finished;
    int bonuses = 0;
    int jatsis = 0;
    for (const GameRecord& game : games) {
        // A game that is not complete adds at most to the escaped count; its score would distort
        // the mean and the bars.
        if (!game.complete()) {
            statistics.escaped += game.escaped ? 1 : 0;
            continue;
        }
        scores.push_back(game.score);
        statistics.coached += game.coached ? 1 : 0;
        bonuses += game.bonus > 0 ? 1 : 0;
        jatsis += std::any_of(game.turns.begin(), game.turns.end(),
                              [](const RecordedTurn& turn) {
                                  return turn.row == JatsiRow && turn.points > 0;
                              })
                      ? 1
                      : 0;
        // The last bar also takes every score past the histogram's end, which is why barsOf writes
        // its range without an upper limit.
        const int bar = std::min(game.score / HistogramWidth, HistogramBars - 1);
        ++statistics.histogram[static_cast<std::size_t>(bar)];
        finished.push_back(&game);
    }
    statistics.games = static_cast<int>(scores.size());
    // Everything below needs at least one score: n is a divisor and sorted.back() an element. The
    // windows stay unset here even when there is a table.
    if (scores.empty()) {
        return statistics;
    }
    const auto n = static_cast<double>(scores.size());
    double sum = 0;
    for (const int score : scores) {
        sum += score;
    }
    statistics.mean = sum / n;
    double squares = 0;
    for (const int score : scores) {
        squares += (score - statistics.mean) * (score - statistics.mean);
    }
    // The deviation of a sample, divided by n - 1; a single game would make that zero, so it gets
    // 0.
    statistics.deviation = scores.size() > 1 ? std::sqrt(squares / (n - 1)) : 0;
    std::vector<int> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // An even count takes the mean of the two middle scores, and 2.0 keeps the half: 200 and 211
    // give 205.5.
    statistics.median =
        sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    statistics.best = sorted.back();
    statistics.bonusRate = bonuses / n;
    statistics.jatsiRate = jatsis / n;
    if (table != nullptr) {
        std::vector<strategy::GameAccount> accounts;
        // Of 130 finished games the loop starts from index 30. Accounts and losses are filled in
        // the same order, oldest first, so windowOf finds the latest at the end.
        for (std::size_t i = finished.size() - std::min(WidestWindow, finished.size());
             i < finished.size(); ++i) {
            accounts.push_back(reviewOf(*table, *finished[i]).account);
            statistics.losses.push_back(accounts.back().loss);
        }
        statistics.last10 = windowOf(accounts, 10);
        statistics.last100 = windowOf(accounts, WidestWindow);
    }
    return statistics;
}

// A smaller loss is better play, so a recent loss below the long one reads as improving. A
// difference of no more than TrendMargin either way counts as unchanged.
std::string_view trendWord(const Window& last10, const Window& last100) {
    if (last10.loss < last100.loss - TrendMargin) {
        return "paranee";
    }
    if (last10.loss > last100.loss + TrendMargin) {
        return "heikkenee";
    }
    return "ennallaan";
}

std::vector<std::pair<std::string, std::string>> figuresOf(const Statistics& statistics) {
    if (statistics.games == 0) {
        return {};
    }
    return {
        {"Keskiarvo", coach::pointsText(statistics.mean)},
        {"Mediaani", coach::pointsText(statistics.median)},
        {"Paras", std::to_string(statistics.best)},
        {"Keskihajonta", coach::pointsText(statistics.deviation)},
        {"Bonus", percentText(statistics.bonusRate) + " peleistä"},
        {"Jatsi", percentText(statistics.jatsiRate) + " peleistä"},
    };
}

std::vector<std::pair<std::string, int>> barsOf(const Statistics& statistics) {
    std::vector<std::pair<std::string, int>> bars;
    if (statistics.games == 0) {
        return bars;
    }
    // From the lowest bar that holds a game to the highest.
    int first = 0;
    int last = HistogramBars - 1;
    // Neither search checks its bounds: they stop because a counted game has put at least one bar
    // above zero, and the test of games above rules out the empty case.
    while (statistics.histogram[static_cast<std::size_t>(first)] == 0) {
        ++first;
    }
    while (statistics.histogram[static_cast<std::size_t>(last)] == 0) {
        --last;
    }
    // Empty bars between the two ends are kept, so the scale has no gaps.
    for (int bar = first; bar <= last; ++bar) {
        const int low = bar * HistogramWidth;
        std::string range = std::to_string(low) + '-';
        if (bar != HistogramBars - 1) {
            range += std::to_string(low + HistogramWidth - 1);
        }
        bars.emplace_back(std::move(range), statistics.histogram[static_cast<std::size_t>(bar)]);
    }
    return bars;
}

std::string countsText(const Statistics& statistics) {
    std::string text = "Pelattuja pelejä: " + std::to_string(statistics.games);
    if (statistics.coached > 0) {
        text += " (opas päällä " + std::to_string(statistics.coached) + ")";
    }
    text += "\n";
    if (statistics.escaped > 0) {
        text += "Keskeytettyjä pelejä: " + std::to_string(statistics.escaped) + "\n";
    }
    return text;
}

std::string statisticsText(const Statistics& statistics) {
    std::string text = countsText(statistics);
    if (statistics.games == 0) {
        return text;
    }
    for (const auto& [name, value] : figuresOf(statistics)) {
        text += name + ": " + value + "\n";
    }
    text += "Loppusummat:\n";
    // At least 1 here, as games is not zero, so it can divide below.
    const int most = *std::max_element(statistics.histogram.begin(), statistics.histogram.end());
    for (auto [range, count] : barsOf(statistics)) {
        // Pads the range on the left to seven characters so that the bars line up; a longer one is
        // left as it is.
        range.insert(0, std::string(7 - std::min<std::size_t>(7, range.size()), ' '));
        // Any bar with a game shows at least one mark.
        const int length = count == 0 ? 0 : std::max(1, (count * LongestBar + most / 2) / most);
        text += "  " + range + " | " + std::string(static_cast<std::size_t>(length), '#') +
                (count > 0 ? " " : "") + std::to_string(count) + "\n";
    }
    if (statistics.last10 && statistics.last100) {
        const auto windowLine = [](std::string_view title, const Window& window) {
            return std::string(title) + std::to_string(window.games) + " peliä): tuuri " +
                   coach::pointsText(window.luck) + ", menetys " + coach::pointsText(window.loss) +
                   "\n";
        };
        text += windowLine("Viimeiset 10 (", *statistics.last10);
        text += windowLine("Viimeiset 100 (", *statistics.last100);
        text += "Menetyksen suunta: " +
                std::string(trendWord(*statistics.last10, *statistics.last100)) + "\n";
    } else {
        text += std::string(NoTableLine) + "\n";
    }
    return text;
}

} // namespace record
