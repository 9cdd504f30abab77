#include "highscores/top_ten.h"

#include "highscores/high_score_file.h"
#include "highscores/line_entry.h"
#include "screen/cp437.h"
#include "screen/score_sheet.h"
#include "screen/services.h"
#include "speech/descriptions.h"
#include "speech/mirror.h"
#include "state/wait.h"

#include <cmath>
#include <optional>
#include <string>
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

// The list as it stands on disk now, with the entry in it if it still
// qualifies, shown and saved under the lock; once more if another game made
// the file between the look and the save.
void updateAndSave(game::Game& game, const game::HighScoreTable& loaded,
                   const std::optional<game::NameField>& name) {
    game::GameState& state = game.state;
    const std::int16_t finalScore = state.rowScore[game::ScoreRow::GrandTotal];
    for (int round = 0; round < 2; ++round) {
        // A list that cannot be read now is shown as it was first loaded.
        state.highScoreTable = loaded;
        HeldList held = holdHighScores(game);
        if (name && qualifies(state.highScoreTable, finalScore)) {
            insertHighScore(state.highScoreTable, finalScore, *name);
        }
        clearToSheet(game);
        printList(game);
        if (saveHighScores(game, held) != SaveOutcome::FileAppeared) {
            return;
        }
    }
    game.host.process.reportProblem("the top-ten list could not be saved in " +
                                    std::string(HighScoreFileName) +
                                    ": another file of that name keeps appearing");
}

} // namespace

bool ranksAbove(double score, double other) {
    if (std::isnan(score)) {
        return false;
    }
    return std::isnan(other) || score > other;
}

bool qualifies(const game::HighScoreTable& table, std::int16_t finalScore) {
    return ranksAbove(finalScore, table[game::HighScoreCount].score);
}

void insertHighScore(game::HighScoreTable& table, std::int16_t finalScore,
                     const game::NameField& name) {
    table[game::HighScoreCount] = {name, static_cast<double>(finalScore)};
    // The whole pass always runs; in a list in order it moves only the new entry.
    for (int position = game::HighScoreCount; position >= 2; --position) {
        if (ranksAbove(table[position].score, table[position - 1].score)) {
            std::swap(table[position], table[position - 1]);
        }
    }
}

void runHighScores(game::Game& game) {
    game::GameState& state = game.state;
    loadHighScores(game);
    clearToSheet(game);

    // No lock is held while the name is typed: it is taken afterwards, and
    // the list read again under it. A game the coach helped with shows the
    // list as it stands and asks no name.
    std::optional<game::NameField> name;
    if (!game.coached &&
        qualifies(state.highScoreTable, state.rowScore[game::ScoreRow::GrandTotal])) {
        screen::printString(game, Congratulation, screen::Ending::Newline);
        speech::addNews(game, speech::screenSentence(Congratulation));
        readLine(game, NamePrompt, name.emplace());
    }
    const game::HighScoreTable loaded = state.highScoreTable;
    updateAndSave(game, loaded, name);
    game::gameEnded(game, {name, false});
    // Another game may have pushed the entry out of the list meanwhile.
    const std::optional<int> rank =
        speech::rankOf(state.highScoreTable, name, state.rowScore[game::ScoreRow::GrandTotal]);
    waitForKey(game, {{platform::WaitKind::AnyKey, {}, {}},
                      speech::waitDescription(
                          game, speech::finalListText(ListHeading, state.highScoreTable, rank)),
                      &speech::mirrorList(game, ListHeading, state.highScoreTable),
                      std::nullopt});
}

} // namespace highscores
