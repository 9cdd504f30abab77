#include "highscores/top_ten.h"

#include "highscores/high_score_file.h"
#include "highscores/line_entry.h"
#include "screen/cp437.h"
#include "screen/score_sheet.h"
#include "screen/services.h"

#include <string_view>
#include <utility>

namespace highscores {

namespace {

using namespace screen::literals;

constexpr std::string_view Congratulation = "Pääsit top10-listalle. Onnittelut"_cp437;
constexpr std::string_view NamePrompt = "Anna nimesi (max 12 merkkiä): "_cp437;
constexpr std::string_view ListHeading = "Tämän hetkinen top-10 on:"_cp437;

void clearToSheet(game::Game& game) {
    screen::clearScreen(game);
    screen::drawScoreSheet(game);
    screen::locate(game, 1, 1);
}

void printList(game::Game& game) {
    screen::printString(game, ListHeading, screen::Ending::Newline);
    for (const game::HighScoreEntry& entry : game.state.highScoreTable.items) {
        screen::printString(game, nameText(entry.name), screen::Ending::NextZone);
        screen::printNumber(game, entry.score, screen::Ending::Newline);
    }
}

} // namespace

void insertHighScore(game::HighScoreTable& table, std::int16_t finalScore,
                     const game::NameField& name) {
    table[game::HighScoreCount] = {name, static_cast<double>(finalScore)};
    // The whole pass always runs; in a list in order it moves only the new entry.
    for (int position = game::HighScoreCount; position >= 2; --position) {
        if (table[position].score > table[position - 1].score) {
            std::swap(table[position], table[position - 1]);
        }
    }
}

void runHighScores(game::Game& game) {
    game::GameState& state = game.state;
    const LoadOutcome loaded = loadHighScores(game);
    clearToSheet(game);

    const std::int16_t finalScore = state.rowScore[game::ScoreRow::GrandTotal];
    if (finalScore > state.highScoreTable[game::HighScoreCount].score) {
        screen::printString(game, Congratulation, screen::Ending::Newline);
        game::NameField name{};
        readLine(game, NamePrompt, name);
        insertHighScore(state.highScoreTable, finalScore, name);
    }

    clearToSheet(game);
    printList(game);
    // A list that could not be read is not written over: the file keeps the
    // list it holds, which may only have been out of reach for a moment.
    if (loaded != LoadOutcome::Unreadable) {
        saveHighScores(game);
    }
    waitForKey(game);
}

} // namespace highscores
