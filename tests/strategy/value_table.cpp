#include "value_table.h"

namespace strategy_test {

const strategy::ValueTable& builtTable() {
    static const strategy::ValueTable table = strategy::ValueTable::load(STRATEGY_VALUES);
    return table;
}

} // namespace strategy_test
