/*
 * Loads the value table on the first call and returns that same instance from then on; a failed
 * load aborts the process, so no test runs without a table.
 */
#include "value_table.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace strategy_test {

const strategy::ValueTable& builtTable() {
    static const strategy::ValueTable table = [] {
        std::string error;
        std::optional<strategy::ValueTable> loaded =
            strategy::ValueTable::load(STRATEGY_VALUES, &error);
        if (!loaded) {
            std::fprintf(stderr, "the build's table: %s\n", error.c_str());
            std::abort();
        }
        return std::move(*loaded);
    }();
    return table;
}

} // namespace strategy_test
