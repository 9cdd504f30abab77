/*
 * Builds a GameRecord from the callbacks of a running game: waitBegun opens turns and copies dice,
 * choiceMade adds the holds or the row, and gameEnded takes the points off the final sheet, hands
 * the record to keep_ and empties it. All three share game_, whose last turn is the one being
 * played.
 */
#include "record/recorder.h"

#include "screen/cp437.h"

namespace record {

void GameRecorder::waitBegun(const game::GameState& state, game::ChoiceAt at, bool coached) {
    if (at == game::ChoiceAt{1, 1}) {
        game_ = {};
    }
    // The empty test opens a turn even when the first wait seen is past throw 1, as back() below
    // needs one.
    if (at.throwNumber == 1 || game_.turns.empty()) {
        game_.turns.emplace_back();
    }
    RecordedTurn& turn = game_.turns.back();
    auto& dice = turn.throws[static_cast<std::size_t>(at.throwNumber - 1)];
    for (int position = 1; position <= game::DiceCount; ++position) {
        dice[static_cast<std::size_t>(position - 1)] = state.dice[position];
    }
    turn.throwsSeen = at.throwNumber;
    game_.coached = game_.coached || coached;
}

void GameRecorder::choiceMade(const game::GameState& /*state*/, const game::Choice& choice) {
    if (game_.turns.empty()) {
        return;
    }
    RecordedTurn& turn = game_.turns.back();
    if (choice.at.throwNumber < 3) {
        turn.holds[static_cast<std::size_t>(choice.at.throwNumber - 1)] = choice.holds;
        turn.holdsChosen = choice.at.throwNumber;
    } else {
        turn.row = choice.row;
    }
}

void GameRecorder::gameEnded(const game::GameState& state, const game::GameEnd& end) {
    // The sheet holds each entered row's points once the turn is scored.
    for (RecordedTurn& turn : game_.turns) {
        if (turn.row != 0) {
            turn.points = state.rowScore[turn.row];
        }
    }
    game_.score = state.rowScore[game::ScoreRow::GrandTotal];
    game_.bonus = state.rowScore[game::ScoreRow::Bonus];
    game_.escaped = end.escaped;
    game_.name.reset();
    if (end.name) {
        std::string name(end.name->begin(), end.name->end());
        // For a name of blanks only, npos + 1 is 0, so everything is erased and an empty name is
        // kept.
        name.erase(name.find_last_not_of(' ') + 1);
        game_.name = screen::cp437ToUtf8(name);
    }
    keep_(game_);
    game_ = {};
}

} // namespace record
