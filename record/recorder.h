// The game's record as an observer of the waits: it follows the throws and
// the choices of one game after another and, as each game ends, hands the
// whole game to the host to keep.
#pragma once

#include "record/game_record.h"
#include "state/state.h"
#include "state/wait.h"

#include <functional>

namespace record {

class GameRecorder : public game::Recorder {
public:
    // keep is given each game as it ends; it adds what only the host knows
    // (the time, the version) and stores it.
    using Keep = std::function<void(GameRecord&)>;
    explicit GameRecorder(Keep keep) : keep_(std::move(keep)) {}

    void waitBegun(const game::GameState& state, game::ChoiceAt at, bool coached) override;
    void choiceMade(const game::GameState& state, const game::Choice& choice) override;
    void gameEnded(const game::GameState& state, const game::GameEnd& end) override;

private:
    Keep keep_;
    GameRecord game_;
};

} // namespace record
