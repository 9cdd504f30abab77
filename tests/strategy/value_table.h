// The value table the build made, loaded once for the tests of a process.
#pragma once

#include "strategy/values.h"

namespace strategy_test {

const strategy::ValueTable& builtTable();

} // namespace strategy_test
