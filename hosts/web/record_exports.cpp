// The record's functions the page calls: the review of a game, the
// statistics, and an import and an export, each from the bytes the page
// writes into this instance's rooms and answered as JSON (record/page_json.h).
// The page keeps the record's lines in its own storage; this side reads
// them as the desktop reads its file. An instance that calls these plays no
// game.
#include "hosts/web/coach_module.h"
#include "record/page_json.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#define JATSI_EXPORT(name) __attribute__((export_name(name)))

namespace {

// The record's bytes (room 0) and the other bytes of a call (room 1): a line
// to review, a file to import.
std::array<std::string, 2> rooms;
// Far more than a record of ten thousand games, far less than the module's
// memory.
constexpr std::uint32_t RoomLimit = 64U << 20U;

// The answer of the last call, kept until the next.
std::string answer;

std::string_view room(std::size_t slot) {
    return rooms[slot];
}

const char* answered(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

} // namespace

extern "C" {

// Room for size bytes in room slot (0 or 1), which the page writes before
// the call that reads them; null for a slot or a size beyond the limits.
JATSI_EXPORT("jatsi_record_room") char* jatsiRecordRoom(std::uint32_t slot, std::uint32_t size) {
    if (slot >= rooms.size() || size > RoomLimit) {
        return nullptr;
    }
    rooms[slot].assign(size, '\0');
    return rooms[slot].data();
}

// The review of the game on the line in room 1, or null where it needs the
// table first.
JATSI_EXPORT("jatsi_review") const char* jatsiReview() {
    std::string review = record::reviewJson(hosts::web::coachTable(), room(1));
    return review.empty() ? nullptr : answered(std::move(review));
}

// The statistics of the record in room 0, with luck and loss where the table
// is here.
JATSI_EXPORT("jatsi_statistics") const char* jatsiStatistics() {
    return answered(record::statisticsJson(room(0), hosts::web::coachTable()));
}

// The games of the file in room 1 that the record in room 0 lacks, or why the
// file is refused.
JATSI_EXPORT("jatsi_import_check") const char* jatsiImportCheck() {
    return answered(record::importJson(room(0), room(1)));
}

// The record in room 0 as an export writes it.
JATSI_EXPORT("jatsi_export") const char* jatsiExport() {
    return answered(record::exportJson(room(0)));
}

} // extern "C"
