/*
 * Passes each event of a wait to the host's outputs, then to the coach and the record where the
 * game has them. beginWait stores the choice it waits for in game.awaited; updateWait reads that
 * to decide whether to ask the coach, and choiceMade clears it. gameOver only parks the coach's
 * review in the game, and the next beginWait tells it and empties the slot.
 */
#include "state/wait.h"

#include <cassert>
#include <string>
#include <string_view>
#include <utility>

namespace game {

namespace {

// Called only inside an assert, so a build with NDEBUG leaves it without a caller.
[[maybe_unused]] bool isChoiceOfTurn(platform::WaitKind kind) {
    return kind == platform::WaitKind::Holds || kind == platform::WaitKind::Category;
}

// A voice says the advice's own short form where it has one.
std::string spokenOf(const CoachAdvice& advice) {
    return spokenLine(advice.spoken.empty() ? advice.text : advice.spoken);
}

void advise(Game& game, const CoachAdvice& advice) {
    game.lastAdvice = advice.text;
    game.host.outputs.advise({advice.text, advice.keys, spokenOf(advice)});
}

// Advice at a change within the wait: shown whole, but only its last line,
// what the change made of the choice, is said; the rest was said as the
// wait began.
void adviseChange(Game& game, const CoachAdvice& advice) {
    // For "A\nB" the voice gets "B."; text without a line break is said whole. The screen and
    // lastAdvice get the full text either way.
    const std::size_t last = advice.text.rfind('\n');
    const std::string spoken =
        spokenLine(last == std::string::npos ? std::string_view(advice.text)
                                             : std::string_view(advice.text).substr(last + 1));
    game.lastAdvice = advice.text;
    game.host.outputs.advise({advice.text, advice.keys, spoken, true});
}

} // namespace

// Does not call the host's advise, unlike advise above: the caller gets the spoken line back and
// passes it on.
std::string adviceAsked(Game& game, const CoachAdvice& advice) {
    game.lastAdvice = advice.text;
    return spokenOf(advice);
}

void beginWait(Game& game, const Wait& wait) {
    assert(wait.screen == nullptr || wait.screen->kind == wait.offer.kind);
    assert(wait.choice.has_value() == isChoiceOfTurn(wait.offer.kind));
    if (!wait.description.empty()) {
        game.lastDescription = spokenSigns(wait.description);
        game.host.outputs.describe(game.lastDescription);
    }
    if (wait.screen != nullptr) {
        game.host.outputs.mirror(*wait.screen);
    }
    // A parked review goes first, and the coach is not asked for advice at the same wait. It is
    // told even if the coach has been turned off since gameOver. Moving the text out leaves the
    // optional engaged, so without the reset the next wait would tell the review again, emptied.
    if (game.review) {
        const CoachAdvice review{std::move(*game.review), {}, std::move(game.reviewSpoken)};
        game.review.reset();
        game.reviewSpoken.clear();
        advise(game, review);
    } else if (game.adviser != nullptr && wait.choice) {
        if (const std::optional<CoachAdvice> advice =
                game.adviser->adviseWait(std::as_const(game.state), *wait.choice)) {
            advise(game, *advice);
        }
    }
    // Assigned at every wait, so a wait without a choice also wipes an earlier one and updateWait
    // cannot ask the coach about it.
    game.awaited = wait.choice;
    game.host.console.offerInput(wait.offer);
    if (wait.choice) {
        // Sticky: turning the coach off later in the game does not clear it. The record instead
        // gets whether the coach is on at this very wait.
        game.coached = game.coached || game.adviser != nullptr;
        if (game.recorder != nullptr) {
            game.recorder->waitBegun(std::as_const(game.state), *wait.choice,
                                     game.adviser != nullptr);
        }
    }
}

void updateWait(Game& game, const WaitUpdate& update) {
    if (!update.description.empty()) {
        // lastDescription is left alone, so asking to hear it again gives what the wait said as it
        // began.
        game.host.outputs.describe(spokenSigns(update.description));
    }
    if (update.screen != nullptr) {
        game.host.outputs.mirror(*update.screen);
    }
    // Only a hold can change before a choice of the turn is made.
    if (game.adviser != nullptr && game.awaited && game.awaited->throwNumber < 3) {
        if (const std::optional<CoachAdvice> advice =
                game.adviser->adviseUpdate(std::as_const(game.state), *game.awaited)) {
            adviseChange(game, *advice);
        }
    }
}

void choiceMade(Game& game, const Choice& choice) {
    // Cleared before the observers are told, so no later update is taken for a change to a choice
    // already made.
    game.awaited.reset();
    if (game.adviser != nullptr) {
        game.adviser->choiceMade(std::as_const(game.state), choice);
    }
    if (game.recorder != nullptr) {
        game.recorder->choiceMade(std::as_const(game.state), choice);
    }
}

void gameOver(Game& game) {
    if (game.adviser != nullptr) {
        if (std::optional<CoachAdvice> review =
                game.adviser->reviewGame(std::as_const(game.state))) {
            game.review = std::move(review->text);
            game.reviewSpoken = std::move(review->spoken);
        }
    }
}

void gameEnded(Game& game, const GameEnd& end) {
    if (game.recorder != nullptr) {
        game.recorder->gameEnded(std::as_const(game.state), end);
    }
}

} // namespace game
