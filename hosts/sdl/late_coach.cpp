/*
 * Passes the decoded table from its thread to the game thread and makes the coach from it. settle
 * does this once, and every call that needs the coach goes through it. adviseWait and woken look
 * at decoded_ first, so that they do not sit through the decoding; adviseUpdate, choiceMade and
 * reviewGame wait for it.
 */
#include "hosts/sdl/late_coach.h"

#include <utility>

namespace hosts::sdl {

LateCoach::LateCoach(CoachTableBytes read, platform::Outputs& outputs, std::function<bool()> wake,
                     std::function<void(const std::string&)> refused, coach::Mode mode)
    : read_(std::move(read)), outputs_(outputs), wake_(std::move(wake)),
      refused_(std::move(refused)), mode_(mode) {}

LateCoach::~LateCoach() {
    // The thread writes to members of this object, and destroying a std::thread that is still
    // joinable ends the program.
    if (decoder_.joinable()) {
        decoder_.join();
    }
}

void LateCoach::settle(bool tell) {
    if (settled_) {
        return;
    }
    if (!decoder_.joinable()) {
        // Asked before any wait: decoded here, at once.
        table_ = decodeCoachTable(read_, problem_);
    } else {
        decoder_.join();
    }
    settled_ = true;
    read_.bytes = {};
    read_.bytes.shrink_to_fit();
    if (table_ == nullptr) {
        pending_.reset();
        refused_(problem_);
        return;
    }
    coach_ = std::make_unique<coach::Coach>(*table_, mode_);
    // The coach is told of the remembered wait even when tell is false; only its advice is then
    // dropped.
    if (pending_) {
        std::optional<game::CoachAdvice> advice = coach_->adviseWait(pending_->state, pending_->at);
        pending_.reset();
        if (tell && advice) {
            const std::string spoken = game::spokenLine(advice->text);
            outputs_.advise({advice->text, advice->keys, spoken});
        }
    }
}

std::optional<game::CoachAdvice> LateCoach::adviseWait(const game::GameState& state,
                                                       game::ChoiceAt at) {
    if (!settled_ && !decoder_.joinable()) {
        decoder_ = std::thread([this] {
            table_ = decodeCoachTable(read_, problem_);
            // Set after the table and before the wake, so that the woken game thread finds both.
            decoded_.store(true, std::memory_order_release);
            wake_();
        });
    }
    if (!settled_ && !decoded_.load(std::memory_order_acquire)) {
        // Holds a copy of the state, as the caller's may change before the table is ready. A newer
        // wait replaces an older one.
        pending_ = std::make_unique<Pending>(Pending{state, at});
        return std::nullopt;
    }
    settle(false);
    return coach_ ? coach_->adviseWait(state, at) : std::nullopt;
}

std::optional<game::CoachAdvice> LateCoach::adviseUpdate(const game::GameState& state,
                                                         game::ChoiceAt at) {
    settle(true);
    return coach_ ? coach_->adviseUpdate(state, at) : std::nullopt;
}

void LateCoach::setMode(coach::Mode mode) {
    // Kept even without a coach, since settle makes the coach with it.
    mode_ = mode;
    if (coach_) {
        coach_->setMode(mode);
    }
}

void LateCoach::choiceMade(const game::GameState& state, const game::Choice& choice) {
    settle(false);
    if (coach_) {
        coach_->choiceMade(state, choice);
    }
}

std::optional<game::CoachAdvice> LateCoach::reviewGame(const game::GameState& state) {
    settle(false);
    return coach_ ? coach_->reviewGame(state) : std::nullopt;
}

void LateCoach::woken() {
    // A wake that comes before the table is ready must not block in join.
    if (!settled_ && decoded_.load(std::memory_order_acquire)) {
        settle(true);
    }
}

} // namespace hosts::sdl
