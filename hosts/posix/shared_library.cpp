/*
 * Loads a library and looks up its functions; the object owns the handle, so an address from
 * symbol may be used only while it lives.
 */
#include "hosts/posix/shared_library.h"

#include <dlfcn.h>

namespace posix {

namespace {

std::string lastError() {
    const char* const text = dlerror();
    return text != nullptr ? text : "no reason given";
}

} // namespace

std::unique_ptr<SharedLibrary> SharedLibrary::open(const std::string& name, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here, not when it is first called.
    void* const handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = lastError();
        return nullptr;
    }
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() {
    dlclose(handle);
}

void* SharedLibrary::symbol(const char* name, std::string& error) const {
    // Clears any earlier error, so that lastError tells of this lookup.
    dlerror();
    void* const address = dlsym(handle, name);
    if (address == nullptr) {
        error = lastError();
    }
    return address;
}

} // namespace posix
