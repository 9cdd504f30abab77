// The browser's C++ library has no exceptions, and the game throws none.
// The strategy throws only for a caller's error (a broken invariant), so
// in this build such a throw ends the game as abort() does, with what it
// said on the page's console first.
#include "hosts/web/imports.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

extern "C" {

void* __cxa_allocate_exception(std::size_t size) noexcept {
    return std::malloc(size);
}

[[noreturn]] void __cxa_throw(void* thrown, std::type_info* /*type*/, void (* /*destroy*/)(void*)) {
    // Everything the strategy throws is a standard exception, which derives
    // from std::exception alone.
    const char* what = static_cast<const std::exception*>(thrown)->what();
    hosts::web::imports::reportProblem(what, std::strlen(what));
    std::abort();
}

} // extern "C"
