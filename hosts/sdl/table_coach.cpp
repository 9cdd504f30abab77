/*
 * Passes the game's calls on to a coach built over a value table, and drops that coach for good at
 * the table's first refusal. Each forwarded game call returns early once the coach is gone, and
 * otherwise ends in heedRefusal, which asks the table whether it refused something meanwhile.
 */
#include "hosts/sdl/table_coach.h"

#include "hosts/sdl/coach_table.h"

#include <utility>

namespace hosts::sdl {

// Members initialise in declaration order, so table_ must stay declared before coach_, which is
// built from *table_.
TableCoach::TableCoach(std::unique_ptr<strategy::ValueTable> table, std::string path,
                       std::function<void(const std::string&)> refused, coach::Mode mode)
    : table_(std::move(table)), path_(std::move(path)), refused_(std::move(refused)), mode_(mode),
      coach_(std::make_unique<coach::Coach>(*table_, mode)) {}

// The mode is kept even without a coach, so mode() still answers.
void TableCoach::setMode(coach::Mode mode) {
    mode_ = mode;
    if (coach_) {
        coach_->setMode(mode);
    }
}

void TableCoach::heedRefusal() {
    if (coach_ == nullptr) {
        return;
    }
    const std::string reason = table_->refusal();
    if (!reason.empty()) {
        // Gone before refused_ runs, so the callback already sees coach() and table() as null.
        coach_.reset();
        refused_(refusal(path_, reason));
    }
}

std::optional<game::CoachAdvice> TableCoach::adviseWait(const game::GameState& state,
                                                        game::ChoiceAt at) {
    if (coach_ == nullptr) {
        return std::nullopt;
    }
    // Refused at this wait, the coach tells at most an empty advice, which
    // clears what the last wait told.
    std::optional<game::CoachAdvice> advice = coach_->adviseWait(state, at);
    heedRefusal();
    return advice;
}

std::optional<game::CoachAdvice> TableCoach::adviseUpdate(const game::GameState& state,
                                                          game::ChoiceAt at) {
    if (coach_ == nullptr) {
        return std::nullopt;
    }
    std::optional<game::CoachAdvice> advice = coach_->adviseUpdate(state, at);
    heedRefusal();
    return advice;
}

void TableCoach::choiceMade(const game::GameState& state, const game::Choice& choice) {
    if (coach_ != nullptr) {
        coach_->choiceMade(state, choice);
        heedRefusal();
    }
}

std::optional<game::CoachAdvice> TableCoach::reviewGame(const game::GameState& state) {
    if (coach_ == nullptr) {
        return std::nullopt;
    }
    // Held in a local because heedRefusal may destroy the coach.
    std::optional<game::CoachAdvice> review = coach_->reviewGame(state);
    heedRefusal();
    return review;
}

} // namespace hosts::sdl
