// How the strategy fails, one way for each kind of failure:
//
//   - A broken contract, a caller's bug (dice that are not a throw, a hold
//     pattern beyond 31, a category that is not open, a position play cannot
//     reach): JATSI_EXPECTS, which writes what was broken and where on
//     standard error and aborts, in every build. Not assert: the builds that
//     ship (RelWithDebInfo, MinSizeRel) define NDEBUG, and a bug there would
//     read past the tables instead of stopping.
//   - Bad data, from outside the program (a table file, bytes the page
//     fetched, a file that cannot be written): a value, std::optional or
//     bool, and the reason in the `std::string* error` the caller passes
//     (nullptr: no reason wanted). Never an abort and never an exception.
//   - Nothing else: the strategy throws nothing of its own, so nothing the
//     game, the coach or a host calls throws past it (the browser's build
//     has no exceptions at all).
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>

namespace strategy {

// Written piece by piece, without printf: the browser's modules then carry
// none of its formatting.
[[noreturn]] inline void brokenContract(const char* what, const char* file, int line) {
    std::array<char, 16> digits{};
    std::size_t at = digits.size() - 1;
    unsigned number = line > 0 ? static_cast<unsigned>(line) : 0U;
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && at > 0);
    std::fputs("jatsi: broken contract: ", stderr);
    std::fputs(what, stderr);
    std::fputs(" (", stderr);
    std::fputs(file, stderr);
    std::fputs(":", stderr);
    std::fputs(&digits[at], stderr);
    std::fputs(")\n", stderr);
    std::abort();
}

} // namespace strategy

// Aborts with `what` unless condition holds.
#define JATSI_EXPECTS(condition, what)                                                             \
    ((condition) ? static_cast<void>(0) : ::strategy::brokenContract((what), __FILE__, __LINE__))
