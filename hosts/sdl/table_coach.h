// The desktop's coach over its table read in place.
//
// The table's header, directory and the block of the game's start are
// checked before the window opens; every other block is checked when the
// coach first reads it. A block refused in the middle of a game is said in
// one line, once, and the game goes on without the coach: it clears what
// the last wait told and tells nothing more, not even the review.
#pragma once

#include "coach/coach.h"
#include "strategy/values.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace hosts::sdl {

class TableCoach : public game::Adviser {
public:
    // table: as the host loaded it, from the path named in the refusal's
    // line; refused takes that one line. The coach coaches in mode.
    TableCoach(std::unique_ptr<strategy::ValueTable> table, std::string path,
               std::function<void(const std::string&)> refused,
               coach::Mode mode = coach::Mode::Always);

    std::optional<game::CoachAdvice> adviseWait(const game::GameState& state,
                                                game::ChoiceAt at) override;
    std::optional<game::CoachAdvice> adviseUpdate(const game::GameState& state,
                                                  game::ChoiceAt at) override;
    void choiceMade(const game::GameState& state, const game::Choice& choice) override;
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& state) override;

    // The coach; null once the table refused a block.
    coach::Coach* coach() const { return coach_.get(); }
    // The coach's table; null once it refused a block.
    const strategy::ValueTable* table() const { return coach_ ? table_.get() : nullptr; }
    coach::Mode mode() const { return mode_; }
    // From the next wait on.
    void setMode(coach::Mode mode);

private:
    // After each call to the coach: a refusal is told, and the coach gone.
    void heedRefusal();

    std::unique_ptr<strategy::ValueTable> table_;
    std::string path_;
    std::function<void(const std::string&)> refused_;
    coach::Mode mode_;
    std::unique_ptr<coach::Coach> coach_;
};

} // namespace hosts::sdl
