// What the page's modules that need the coach's table share: the table the
// page hands over (table_exports.cpp), for the coach (coach_exports.cpp) and
// for the record's review and statistics (record_exports.cpp).
#pragma once

#include "strategy/values.h"

namespace hosts::web {

// The table the page handed over, once the module took it; null before.
const strategy::ValueTable* coachTable();

} // namespace hosts::web
