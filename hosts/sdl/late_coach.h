// The desktop's coach while its table is still being decoded.
//
// Decoding the table's values takes longer than the window takes to open,
// so it runs on a thread of its own, started at the first wait the coach is
// asked about: by then the window is open and the signals are taken (no
// thread comes before that, see hosts/posix/signals.h). A wait that begins
// before the table is ready is remembered; once the table is ready, the
// thread wakes the window's events, and the advice for that wait goes to the
// strip. Any other call to the coach waits for the table first, so the
// coach sees the same waits and choices in the same order as with a table
// loaded before the game began.
//
// A table whose values are refused is said in one line, and the game goes
// on without the coach.
#pragma once

#include "coach/coach.h"
#include "hosts/sdl/coach_table.h"
#include "platform/host.h"
#include "state/wait.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace hosts::sdl {

class LateCoach : public game::Adviser {
public:
    // read: a table's file whose header and hash are sound. outputs gets
    // the late advice; wake (from the decoding thread) wakes the game
    // thread's wait, false when there is none; refused takes the one line
    // of a refused table. The coach, once made, coaches in mode.
    LateCoach(CoachTableBytes read, platform::Outputs& outputs, std::function<bool()> wake,
              std::function<void(const std::string&)> refused,
              coach::Mode mode = coach::Mode::Always);
    ~LateCoach() override;
    LateCoach(const LateCoach&) = delete;
    LateCoach& operator=(const LateCoach&) = delete;

    std::optional<game::CoachAdvice> adviseWait(const game::GameState& state,
                                                game::ChoiceAt at) override;
    // A toggle before the table is ready waits for it: the advice of the
    // wait goes to the outputs first, then the toggle's is returned.
    std::optional<game::CoachAdvice> adviseUpdate(const game::GameState& state,
                                                  game::ChoiceAt at) override;
    void choiceMade(const game::GameState& state, const game::Choice& choice) override;
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& state) override;

    // On the game thread, at a wake: once the table is ready, the advice for
    // the wait that began without it goes to the outputs. Nothing before.
    void woken();

    // The coach, once the table is ready and sound; null before and after a
    // refusal.
    coach::Coach* coach() const { return coach_.get(); }
    // The coach's table, once ready and sound; null before and after a
    // refusal.
    const strategy::ValueTable* table() const { return coach_ ? table_.get() : nullptr; }
    coach::Mode mode() const { return mode_; }
    // From the next wait on, for the coach made now or later.
    void setMode(coach::Mode mode);

private:
    // The table taken from the decoding thread (waiting for it), the coach
    // made, and the remembered wait told to it; its advice goes to the
    // outputs when tell is set.
    void settle(bool tell);

    CoachTableBytes read_;
    platform::Outputs& outputs_;
    std::function<bool()> wake_;
    std::function<void(const std::string&)> refused_;
    coach::Mode mode_;
    std::thread decoder_;
    // Written by the decoding thread before decoded_ is set.
    std::unique_ptr<strategy::ValueTable> table_;
    std::string problem_;
    std::atomic<bool> decoded_{false};
    bool settled_ = false;
    std::unique_ptr<coach::Coach> coach_;
    struct Pending {
        game::GameState state;
        game::ChoiceAt at;
    };
    std::unique_ptr<Pending> pending_;
};

} // namespace hosts::sdl
