// The table's part of the page's modules that need the coach's table: the
// coach's module (coach_exports.cpp) and the record's (record_exports.cpp)
// each link it, so that the page hands either the table the same way. The
// table is taken once and stays.
#include "hosts/web/coach_module.h"
#include "strategy/values.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#define JATSI_EXPORT(name) __attribute__((export_name(name)))

namespace {

// The table's bytes as the page hands them over, then the table.
std::vector<std::uint8_t> tableBytes;
std::optional<strategy::ValueTable> valueTable;
std::string tableError;
// Far more than the compact table, far less than the module's memory.
constexpr std::uint32_t TableSizeLimit = 64U << 20U;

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

} // extern "C"
