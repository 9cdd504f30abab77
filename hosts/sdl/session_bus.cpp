/*
 * Leaves the environment alone when either check finds a bus, and otherwise writes the variable.
 */
#include "hosts/sdl/session_bus.h"

#include "hosts/posix/files.h"

#include <cstdlib>
#include <string>

namespace hosts::sdl {

void keepFromStartingASessionBus() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        address != nullptr && *address != '\0') {
        return;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime != '\0' &&
        posix::isOwnSocket(std::string(runtime) + "/bus")) {
        return;
    }
    // The 1 makes setenv overwrite: an empty variable gets this far, and 0 would leave it empty.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

} // namespace hosts::sdl
