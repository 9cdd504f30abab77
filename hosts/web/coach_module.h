// What the coach's module (coach_exports.cpp) shares with the other
// functions the page calls of it, which need the same table: a recorded
// game's review, the statistics.
#pragma once

#include "strategy/values.h"

namespace hosts::web {

// The table the page handed over, once the module took it; null before.
const strategy::ValueTable* coachTable();

} // namespace hosts::web
