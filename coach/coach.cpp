#include "coach/coach.h"

#include "platform/scan_codes.h"
#include "scoring/choice.h"
#include "screen/cp437.h"
#include "state/state.h"

#include <algorithm>
#include <utility>

namespace coach {

using game::ScoreRow;

strategy::Position positionOf(const game::GameState& state, int throwNumber) {
    strategy::Position position;
    position.open = 0;
    for (int category = 0; category < strategy::CategoryCount; ++category) {
        if (state.rowUsed[strategy::categoryRow(category)] == 0) {
            position.open = static_cast<strategy::CategoryMask>(position.open |
                                                                strategy::categoryBit(category));
        }
    }
    // At the menu the open rows hold what the dice would score there: only
    // the filled ones count.
    for (int row = ScoreRow::Ones; row <= ScoreRow::Sixes; ++row) {
        if (state.rowUsed[row] != 0) {
            position.upperSum += state.rowScore[row];
        }
    }
    position.scoreSoFar = state.rowScore[ScoreRow::GrandTotal];
    for (int die = 1; die <= game::DiceCount; ++die) {
        position.dice[static_cast<std::size_t>(die - 1)] = state.dice[die];
    }
    position.throwNumber = throwNumber;
    return position;
}

const strategy::TurnAnalysis& Coach::analysisOf(const strategy::Position& position) {
    if (!turn_ || turn_->open() != position.open ||
        turn_->upper() != std::min(position.upperSum, strategy::BonusReached)) {
        turn_ = std::make_unique<strategy::TurnAnalysis>(table_, position.open, position.upperSum);
    }
    return *turn_;
}

namespace {

// Whether the bonus is reached, or the open number rows can still bring the
// upper total to it: five of a kind in each.
bool bonusKept(strategy::CategoryMask open, int upper) {
    int most = upper;
    for (int c = 0; c < strategy::UpperCategoryCount; ++c) {
        if ((open & strategy::categoryBit(c)) != 0) {
            most += game::DiceCount * (c + 1);
        }
    }
    return most >= strategy::BonusReached;
}

} // namespace

bool givesUpBonus(const strategy::Position& position, int category, int best) {
    const int upper = std::min(position.upperSum, strategy::BonusReached);
    if (upper >= strategy::BonusReached || !bonusKept(position.open, upper)) {
        return false;
    }
    const int throwIndex = strategy::throwIndexOf(position.dice);
    const auto keptAfter = [&](int entered) {
        const auto open =
            static_cast<strategy::CategoryMask>(position.open & ~strategy::categoryBit(entered));
        return bonusKept(open, strategy::enter(entered, throwIndex, upper).upperAfter);
    };
    return keptAfter(best) && !keptAfter(category);
}

namespace {

// The coach's code page 437 lines as the host takes them.
game::CoachAdvice told(const std::string& cp437Text, std::vector<platform::Keystroke> keys) {
    // Line by line: the code page draws a glyph for the line feed's code.
    std::string text;
    for (std::size_t at = 0; at <= cp437Text.size();) {
        const std::size_t end = std::min(cp437Text.find('\n', at), cp437Text.size());
        if (at > 0) {
            text += '\n';
        }
        text += screen::cp437ToUtf8(std::string_view(cp437Text).substr(at, end - at));
        at = end + 1;
    }
    return {std::move(text), std::move(keys)};
}

// The holds of the game's state, bit p - 1 for position p.
strategy::HoldMask heldOf(const game::GameState& state) {
    strategy::HoldMask held = 0;
    for (int p = 1; p <= game::DiceCount; ++p) {
        if (state.held[p] != 0) {
            held = static_cast<strategy::HoldMask>(held | 1U << (p - 1));
        }
    }
    return held;
}

// The keys that make the best holds of those held, then the throw's.
std::vector<platform::Keystroke> holdKeys(strategy::HoldMask best, strategy::HoldMask held) {
    std::vector<platform::Keystroke> keys;
    for (int p = 1; p <= game::DiceCount; ++p) {
        if ((((best ^ held) >> (p - 1)) & 1U) != 0) {
            keys.push_back(platform::characterKeystroke(static_cast<std::uint8_t>('0' + p)));
        }
    }
    keys.push_back(platform::characterKeystroke(platform::keys::Enter));
    return keys;
}

} // namespace

std::optional<game::CoachAdvice> Coach::adviseWait(const game::GameState& state,
                                                   game::ChoiceAt at) {
    const int throwNumber = at.throwNumber;
    const strategy::Position position = positionOf(state, throwNumber);
    // A table that refuses a value this turn needs leaves the coach
    // nothing true to tell (the host hears why from the table), and what the
    // last wait told is cleared.
    if (!table_.holdsTurn(position.open)) {
        advice_.reset();
        waiting_.reset();
        return std::exchange(showing_, false) ? std::optional(game::CoachAdvice{}) : std::nullopt;
    }
    if (at == game::ChoiceAt{1, 1}) {
        // A new game: the same coach may serve one game after another.
        turns_.clear();
        decisions_.clear();
        lastCost_.clear();
        waiting_.reset();
        answered_.reset();
        wholeGame_ = true;
        sawTheStart_ = true;
        wasSwitchedOff_ = false;
        advisedThisGame_ = false;
    } else if (answered_ != (throwNumber > 1 ? game::ChoiceAt{at.turn, throwNumber - 1}
                                             : game::ChoiceAt{at.turn - 1, 3})) {
        // The wait before this one, or its choice, went by unseen: the
        // record has a gap no account can read, and what was told of the
        // last choice seen is no longer news.
        wholeGame_ = false;
        lastCost_.clear();
    }
    advisedThisGame_ = true;
    if (throwNumber == 1) {
        turns_.emplace_back();
    }
    if (!turns_.empty()) {
        turns_.back().throws[static_cast<std::size_t>(throwNumber - 1)] = position.dice;
    }
    const strategy::TurnAnalysis& turn = analysisOf(position);
    const std::string costLines = std::exchange(lastCost_, {});
    const double cost = std::exchange(lastCostPoints_, 0);
    std::string text = costLines;
    if (!text.empty()) {
        text += '\n';
    }
    std::vector<platform::Keystroke> keys;
    if (throwNumber < 3) {
        const strategy::HoldAdvice advice = strategy::adviseHolds(turn, position);
        text += holdAdviceText(position, advice);
        bestThere_ = holdsText(position.dice, advice.best.holds, Mood::Order);
        holdAdvice_ = advice;
        keys = holdKeys(advice.best.holds, heldOf(state));
    } else {
        const strategy::CategoryAdvice advice = strategy::adviseCategory(turn, position);
        text += categoryAdviceText(advice);
        bestThere_ = categoryText(advice.best.category, Mood::Order);
        keys.push_back(platform::characterKeystroke(static_cast<std::uint8_t>(
            scoring::menuKey(strategy::categoryRow(advice.best.category)))));
    }
    waiting_ = position;
    waitingAt_ = at;
    waitText_ = text;
    waitMode_ = mode_;
    askedHere_ = false;
    return toldInMode(told(text, std::move(keys)), costLines, cost);
}

std::optional<game::CoachAdvice> Coach::toldInMode(game::CoachAdvice advice,
                                                   const std::string& costLines, double cost) {
    advice_ = advice;
    std::optional<game::CoachAdvice> shown;
    switch (mode_) {
    case Mode::Always:
        shown = std::move(advice);
        break;
    case Mode::Ask:
        break;
    case Mode::Tutor:
        // What the choice cost and what was best, and nothing of this wait.
        if (!costLines.empty() && cost > TutorCost) {
            shown = told(costLines, {});
        }
        break;
    }
    if (!shown && std::exchange(showing_, false)) {
        return game::CoachAdvice{};
    }
    showing_ = shown.has_value();
    return shown;
}

std::optional<game::CoachAdvice> Coach::asked() {
    if (!waiting_ || !advice_) {
        return std::nullopt;
    }
    showing_ = true;
    askedHere_ = true;
    return advice_;
}

std::optional<game::CoachAdvice> Coach::adviseUpdate(const game::GameState& state,
                                                     game::ChoiceAt at) {
    // Only at the hold choice whose wait the coach advised and which is
    // still awaited; the account is left as it was.
    if (!waiting_ || waitingAt_ != at || at.throwNumber >= 3) {
        return std::nullopt;
    }
    const strategy::HoldMask held = heldOf(state);
    const double value = strategy::holdValue(analysisOf(*waiting_), *waiting_, held);
    std::string text = waitText_;
    text += '\n';
    text += chosenHoldsText(value, holdAdvice_.best.value);
    // Kept whatever the mode tells, so that advice asked for later stands
    // as the holds do then.
    advice_ = told(text, holdKeys(holdAdvice_.best.holds, held));
    const bool shown = waitMode_ == Mode::Always || (waitMode_ == Mode::Ask && askedHere_);
    if (!shown) {
        return std::nullopt;
    }
    showing_ = true;
    return advice_;
}

void Coach::switchedOff() {
    wholeGame_ = false;
    wasSwitchedOff_ = true;
    lastCost_.clear();
    lastCostPoints_ = 0;
    showing_ = false;
}

void Coach::choiceMade(const game::GameState& /*state*/, const game::Choice& choice) {
    // Only the choice at the wait advised last counts: a coach switched
    // off there and on again at a later wait has no position for this one.
    if (!waiting_ || waitingAt_ != choice.at) {
        return;
    }
    const int throwNumber = choice.at.throwNumber;
    const strategy::Position position = *waiting_;
    waiting_.reset();
    const strategy::TurnAnalysis& turn = analysisOf(position);
    Decision decision{choice.at.turn, throwNumber, {}, bestThere_, 0};
    bool bonusGivenUp = false;
    if (throwNumber < 3) {
        const strategy::HoldMask holds = choice.holds;
        decision.done = holdsText(position.dice, holds, Mood::Done);
        decision.cost = strategy::holdCost(turn, position, holds);
        if (!turns_.empty()) {
            turns_.back().holds[static_cast<std::size_t>(throwNumber - 1)] = holds;
        }
    } else {
        // The row entered, if it was open at the wait.
        int chosen = -1;
        for (int c = 0; c < strategy::CategoryCount; ++c) {
            if ((position.open & strategy::categoryBit(c)) != 0 &&
                strategy::categoryRow(c) == choice.row) {
                chosen = c;
            }
        }
        if (chosen < 0) {
            // No category to account for: this game gets no review.
            wholeGame_ = false;
            return;
        }
        decision.done = categoryText(chosen, Mood::Done);
        decision.cost = strategy::categoryCost(turn, position, chosen);
        bonusGivenUp =
            givesUpBonus(position, chosen, strategy::adviseCategory(turn, position).best.category);
        if (!turns_.empty()) {
            turns_.back().category = chosen;
        }
    }
    lastCost_ = costText(decision.cost, decision.best, bonusGivenUp);
    lastCostPoints_ = decision.cost;
    decisions_.push_back(std::move(decision));
    answered_ = waitingAt_;
}

namespace {

// Whether the table holds every turn of a game the coach saw whole (it
// checked each at its wait; a block read again is checked again).
bool holdsGame(const strategy::ValueTable& table, const std::vector<strategy::TurnRecord>& turns) {
    strategy::CategoryMask open = strategy::AllCategories;
    int upper = 0;
    for (const strategy::TurnRecord& turn : turns) {
        if (!table.holdsTurn(open)) {
            return false;
        }
        upper = strategy::enter(turn.category, strategy::throwIndexOf(turn.throws[2]), upper)
                    .upperAfter;
        open = static_cast<strategy::CategoryMask>(open & ~strategy::categoryBit(turn.category));
    }
    return table.refusal().empty();
}

} // namespace

std::optional<game::CoachAdvice> Coach::reviewGame(const game::GameState& state) {
    if (!table_.refusal().empty()) {
        return std::exchange(showing_, false) ? std::optional(game::CoachAdvice{}) : std::nullopt;
    }
    const int finalScore = state.rowScore[ScoreRow::GrandTotal];
    // The game is over: a wait after this one belongs to the next game,
    // which the coach sees from its start only if it sees its first wait.
    const bool sawTheStart = std::exchange(sawTheStart_, false);
    std::string text = std::exchange(lastCost_, {});
    // A tutor tells the last choice's cost only as it tells every other.
    if (mode_ == Mode::Tutor && !(std::exchange(lastCostPoints_, 0) > TutorCost)) {
        text.clear();
    }
    waiting_.reset();
    showing_ = true;
    if (!text.empty()) {
        text += '\n';
    }
    // Where the lines of the last choice's cost end.
    const std::size_t costEnd = text.empty() ? 0 : text.size() - 1;
    std::string spoken;
    // Only a game whose every wait the coach saw has an account.
    if (!wholeGame_ || !sawTheStart || turns_.size() != static_cast<std::size_t>(game::TurnCount) ||
        answered_ != game::ChoiceAt{game::TurnCount, 3}) {
        const NoReview why = !sawTheStart      ? NoReview::JoinedLate
                             : wasSwitchedOff_ ? NoReview::SwitchedOff
                                               : NoReview::MissedAChoice;
        text += noReviewText(finalScore, why);
    } else if (!holdsGame(table_, turns_)) {
        showing_ = false;
        return game::CoachAdvice{};
    } else {
        const strategy::GameAccount account = strategy::accountGame(table_, turns_);
        std::vector<Decision> costliest;
        for (const Decision& decision : decisions_) {
            if (decision.cost >= NoCost) {
                costliest.push_back(decision);
            }
        }
        // The costliest first; of equal costs the earlier.
        std::stable_sort(costliest.begin(), costliest.end(),
                         [](const Decision& a, const Decision& b) { return a.cost > b.cost; });
        if (costliest.size() > 3) {
            costliest.resize(3);
        }
        text += reviewText(finalScore, account, costliest);
        // A voice hears the cost of the last choice, the sum and the rating;
        // the whole review again on its key.
        spoken = told(text.substr(0, costEnd), {}).text;
        if (!spoken.empty()) {
            spoken += '\n';
        }
        spoken += spokenReviewText(finalScore, account);
    }
    // A coach that advised any wait of this game kept it out of the top ten.
    if (advisedThisGame_) {
        text += '\n';
        text += notInTopTenText();
    }
    game::CoachAdvice review = told(text, {});
    review.spoken = std::move(spoken);
    return review;
}

} // namespace coach
