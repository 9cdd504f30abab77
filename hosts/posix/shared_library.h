// A shared library loaded while the game runs, for a feature that only some
// games use: the others never map it, nor what it depends on.
#pragma once

#include <memory>
#include <string>

namespace posix {

class SharedLibrary {
public:
    // Loads the library of that name (as the dynamic linker finds it); null,
    // with the linker's reason in error, when it cannot.
    static std::unique_ptr<SharedLibrary> open(const std::string& name, std::string& error);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of a function of the library, or null, with the reason
    // in error.
    void* symbol(const char* name, std::string& error) const;

    // The function as the type its header declares, or null.
    template <typename Function>
    Function function(const char* name, std::string& error) const {
        return reinterpret_cast<Function>(symbol(name, error));
    }

private:
    explicit SharedLibrary(void* opened) : handle(opened) {}
    void* handle;
};

} // namespace posix
