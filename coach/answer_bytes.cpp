/*
 * Turns one request into one call on the coach and encodes what it told; the coach keeps its
 * record of the game between requests, so they must arrive in the order the game made them.
 */
#include "coach/answer_bytes.h"

#include "state/adviser_bytes.h"

#include <optional>

namespace coach {

std::vector<std::uint8_t> answerRequest(Coach& coach, game::GameState& state,
                                        std::span<const std::uint8_t> request) {
    const std::optional<game::AdviserRequest> read = game::readAdviserRequest(request, state);
    if (!read) {
        return {};
    }
    // Stays empty for calls that return nothing and for advice the mode holds back; that is still
    // encoded below, unlike a refused request.
    std::optional<game::CoachAdvice> told;
    switch (read->call) {
    case game::AdviserCall::AdviseWait:
        told = coach.adviseWait(state, read->choice.at);
        break;
    case game::AdviserCall::AdviseUpdate:
        told = coach.adviseUpdate(state, read->choice.at);
        break;
    case game::AdviserCall::ChoiceMade:
        coach.choiceMade(state, read->choice);
        break;
    case game::AdviserCall::ReviewGame:
        told = coach.reviewGame(state);
        break;
    case game::AdviserCall::SwitchedOff:
        coach.switchedOff();
        break;
    case game::AdviserCall::Asked:
        told = coach.asked();
        break;
    case game::AdviserCall::SetMode:
        // The cast accepts numbers that name no mode, and toldInMode would show nothing for one,
        // so only the listed modes reach setMode.
        switch (static_cast<Mode>(read->setting)) {
        case Mode::Always:
        case Mode::Ask:
        case Mode::Tutor:
            coach.setMode(static_cast<Mode>(read->setting));
            break;
        default:
            // No mode of the coach's: no answer.
            return {};
        }
        break;
    }
    return game::writeAdviserAnswer(told);
}

} // namespace coach
