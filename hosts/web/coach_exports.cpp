// The page's coach module: the coach, the best play and the table's
// decoding, apart from the game's module (exports.cpp), so that a page with
// the coach off never loads them. The page loads it when the player turns
// the coach on. One instance serves every game of the page: the table is
// taken once, each game the page attaches gets a coach of its own, and the
// game's calls come as bytes (state/adviser_bytes.h) through the page, which
// relays them to the coach here and its answers back at once.
#include "coach/answer_bytes.h"
#include "coach/coach.h"
#include "hosts/web/coach_module.h"
#include "state/state.h"
#include "strategy/values.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define JATSI_EXPORT(name) __attribute__((export_name(name)))

namespace {

// The table's bytes as the page hands them over, then the table, and the
// coach of the game attached last with its copy of the game's state.
std::vector<std::uint8_t> tableBytes;
std::optional<strategy::ValueTable> valueTable;
std::string tableError;
std::optional<coach::Coach> theCoach;
game::GameState coachState;
// Far more than the compact table, far less than the module's memory.
constexpr std::uint32_t TableSizeLimit = 64U << 20U;

// The call the page writes, and the answer it reads back.
std::vector<std::uint8_t> request;
std::vector<std::uint8_t> answer;
// Far more than a call's bytes.
constexpr std::uint32_t RequestSizeLimit = 4096;

// The numbers the page's WASI calls answer this module with, by name, as
// "NAME=value" lines (the C library's own errno values).
std::string constantsText;

} // namespace

const strategy::ValueTable* hosts::web::coachTable() {
    return valueTable ? &*valueTable : nullptr;
}

extern "C" {

JATSI_EXPORT("jatsi_coach_constants") const char* jatsiCoachConstants() {
    constantsText = "EBADF=";
    constantsText.append(std::to_string(EBADF)).append("\nENOSYS=");
    constantsText.append(std::to_string(ENOSYS)).append("\n");
    return constantsText.c_str();
}

// Room for the coach's table of size bytes, which the page writes there
// before it calls jatsi_coach_load; null for a size no table has.
JATSI_EXPORT("jatsi_coach_table") std::uint8_t* jatsiCoachTable(std::uint32_t size) {
    if (size == 0 || size > TableSizeLimit) {
        return nullptr;
    }
    tableBytes.assign(size, 0);
    return tableBytes.data();
}

// Reads the table the page wrote: null when it is one, else why it is not
// (a C string); the bytes go either way. A table taken stays: later bytes
// change nothing.
JATSI_EXPORT("jatsi_coach_load") const char* jatsiCoachLoad(std::uint32_t size) {
    tableError.clear();
    if (size != tableBytes.size()) {
        tableError = "the table's size is not the room asked for";
    } else if (!valueTable) {
        valueTable = strategy::ValueTable::fromBytes(tableBytes, &tableError);
        if (!valueTable && tableError.empty()) {
            tableError = "the table is refused";
        }
    }
    std::vector<std::uint8_t>().swap(tableBytes);
    return tableError.empty() ? nullptr : tableError.c_str();
}

// A new game is attached: a coach of its own from its first call on. 1
// where the table is taken, 0 (and no coach) where it is not.
JATSI_EXPORT("jatsi_coach_game") int jatsiCoachGame() {
    theCoach.reset();
    if (!valueTable) {
        return 0;
    }
    theCoach.emplace(*valueTable);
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
