// A call that breaks the strategy's promises: a position that play cannot
// reach, dice that are not a throw. It throws where the build has
// exceptions; the browser's build has none, and there it ends the program
// as a failed assertion would. Bad files never come here: they are refused.
#pragma once

#include <cstdlib>

namespace strategy {

template <typename Error>
[[noreturn]] void fail([[maybe_unused]] const char* what) {
#if defined(__cpp_exceptions)
    throw Error(what);
#else
    std::abort();
#endif
}

} // namespace strategy
