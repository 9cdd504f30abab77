// The coach ("Opas"): at each wait of a turn it advises the best choice and
// tells what the last choice cost, and once the game is over it reviews the
// whole game. It reads the game's state, the choices made and the value
// table, and answers with its advice as a value for the wait to tell.
#pragma once

#include "coach/mode.h"
#include "coach/texts.h"
#include "state/game.h"
#include "state/state.h"
#include "state/wait.h"
#include "strategy/account.h"
#include "strategy/advice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace coach {

// The wait as the strategy sees it, from the game's state: the open rows,
// the filled number rows' sum, the grand total and the sorted dice.
strategy::Position positionOf(const game::GameState& state, int throwNumber);

// Whether entering this category at the menu's position gives up the bonus:
// before it the bonus is not yet reached but the open number rows can
// still reach it, entering the best category keeps it reached or within
// reach, and entering this one leaves it out of reach (the filled number
// rows and five of a kind in each open one fall short of the threshold).
// A hold never gives it up by itself, whatever its odds.
bool givesUpBonus(const strategy::Position& position, int category, int best);

// A coach that joins a game late, or misses a wait or a choice (turned off
// and on again), still advises every wait it sees, but gives no review: the
// account needs every choice from the first throw on. At the game's end it
// then says why, so that what it said at the last wait does not stand as
// if it were still news. What a choice cost is
// told only at the wait right after it, and only for a choice at a wait the
// coach advised.
//
// In every mode the coach follows each wait and choice alike, and the game
// ends with its review; the mode says only what it tells at a wait and at
// each toggle of a hold there: Always mode tells the advice again with what
// the holds now chosen are worth, Ask mode the same once the player asked
// at this wait, and a tutor nothing (a toggle is no choice). Asked
// (Ask mode) or not, a game the coach was on in is a coached game. A wait
// that tells nothing clears what the last one told.
class Coach : public game::Adviser {
public:
    // The table must outlive the coach. A compact table checks each block
    // as it first reads it: from a wait whose turn reads a refused block
    // on, the coach tells nothing (no advice, no review), and the table's
    // refusal() says why.
    explicit Coach(const strategy::ValueTable& table, Mode mode = Mode::Always)
        : table_(table), mode_(mode) {}

    Mode mode() const { return mode_; }
    // From the next wait on.
    void setMode(Mode mode) { mode_ = mode; }
    // What the coach would tell at the wait whose choice is awaited, as
    // Always mode tells it; none once its choice is made, and none before
    // the first wait. In Ask mode the host calls this when the player asks
    // and shows it: the next wait then clears it.
    std::optional<game::CoachAdvice> asked();

    std::optional<game::CoachAdvice> adviseWait(const game::GameState& state,
                                                game::ChoiceAt at) override;
    std::optional<game::CoachAdvice> adviseUpdate(const game::GameState& state,
                                                  game::ChoiceAt at) override;
    void choiceMade(const game::GameState& state, const game::Choice& choice) override;
    // The review, or why there is none: always something to tell, but for
    // a refused table.
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& state) override;
    // The host turned the coach off: even if it is back before the choice,
    // the player played a while unadvised, so this game gets no review.
    void switchedOff();

    // The game as the coach saw it: each turn whose three waits it saw, and
    // every choice with what it cost.
    const std::vector<strategy::TurnRecord>& turns() const { return turns_; }
    const std::vector<Decision>& decisions() const { return decisions_; }

private:
    const strategy::TurnAnalysis& analysisOf(const strategy::Position& position);

    // What the mode lets a wait tell of the advice it has.
    std::optional<game::CoachAdvice> toldInMode(game::CoachAdvice advice,
                                                const std::string& costLines, double cost);

    const strategy::ValueTable& table_;
    Mode mode_;
    // The advice of the wait whose choice is awaited, in full.
    std::optional<game::CoachAdvice> advice_;
    // Whether the last wait told something that is still shown.
    bool showing_ = false;
    // The three waits of a turn share one analysis.
    std::unique_ptr<strategy::TurnAnalysis> turn_;
    // The wait whose choice is awaited, where it is, and the best choice
    // there as an order.
    std::optional<strategy::Position> waiting_;
    game::ChoiceAt waitingAt_;
    std::string bestThere_;
    // At a hold choice: the wait's advice as it began, in code page 437,
    // and the best holds there.
    std::string waitText_;
    strategy::HoldAdvice holdAdvice_;
    // The mode as the wait under way began, and whether the player asked
    // for its advice.
    Mode waitMode_ = Mode::Always;
    bool askedHere_ = false;
    // The last wait whose choice the coach saw.
    std::optional<game::ChoiceAt> answered_;
    // What the last choice cost, for the next wait to tell, as text and as
    // points.
    std::string lastCost_;
    double lastCostPoints_ = 0;
    std::vector<strategy::TurnRecord> turns_;
    // Whether the coach saw every wait and every choice of this game so far,
    // and if not, whether it saw the game's first wait and whether it was
    // switched off.
    bool wholeGame_ = true;
    bool sawTheStart_ = false;
    bool wasSwitchedOff_ = false;
    // Whether the coach advised a wait of this game.
    bool advisedThisGame_ = false;
    std::vector<Decision> decisions_;
};

} // namespace coach
