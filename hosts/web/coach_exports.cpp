// The page's coach module: the coach, the best play and the table's
// decoding, apart from the game's module (exports.cpp), so that a page with
// the coach off never loads them. The page loads it when the player turns
// the coach on, and hands it the table as table_exports.cpp takes it. One
// instance serves every game of the page: each game the page attaches gets a
// coach of its own, and the game's calls come as bytes
// (state/adviser_bytes.h) through the page, which relays them to the coach
// here and its answers back at once.
#include "coach/answer_bytes.h"
#include "coach/coach.h"
#include "hosts/web/coach_module.h"
#include "state/state.h"

#include <cstdint>
#include <optional>
#include <vector>

#define JATSI_EXPORT(name) __attribute__((export_name(name)))

namespace {

// The coach of the game attached last with its copy of the game's state.
std::optional<coach::Coach> theCoach;
game::GameState coachState;

// The call the page writes, and the answer it reads back.
std::vector<std::uint8_t> request;
std::vector<std::uint8_t> answer;
// Far more than a call's bytes.
constexpr std::uint32_t RequestSizeLimit = 4096;

} // namespace

extern "C" {

// A new game is attached: a coach of its own from its first call on. 1
// where the table is taken, 0 (and no coach) where it is not.
JATSI_EXPORT("jatsi_coach_game") int jatsiCoachGame() {
    theCoach.reset();
    const strategy::ValueTable* table = hosts::web::coachTable();
    if (table == nullptr) {
        return 0;
    }
    theCoach.emplace(*table);
    coachState = {};
    return 1;
}

// Room for a call of size bytes, which the page writes there before it
// calls jatsi_coach_call; null for a size no call has.
JATSI_EXPORT("jatsi_coach_request") std::uint8_t* jatsiCoachRequest(std::uint32_t size) {
    if (size == 0 || size > RequestSizeLimit) {
        return nullptr;
    }
    request.assign(size, 0);
    return request.data();
}

// Makes the call the page wrote of the coach: the length of its answer,
// which jatsi_coach_answer holds; 0 with no coach, or for bytes that are no
// call.
JATSI_EXPORT("jatsi_coach_call") std::uint32_t jatsiCoachCall(std::uint32_t size) {
    answer.clear();
    if (theCoach && size == request.size()) {
        answer = coach::answerRequest(*theCoach, coachState, request);
    }
    return static_cast<std::uint32_t>(answer.size());
}

JATSI_EXPORT("jatsi_coach_answer") const std::uint8_t* jatsiCoachAnswer() {
    return answer.data();
}

} // extern "C"
