// The coach's table as the page handed it to this instance of the module
// (jatsi_coach_table and jatsi_coach_load, exports.cpp), for the record's
// review and statistics (record_exports.cpp).
#pragma once

#include "strategy/values.h"

namespace hosts::web {

// The table, or null while the page has handed none that was one.
const strategy::ValueTable* loadedTable();

} // namespace hosts::web
