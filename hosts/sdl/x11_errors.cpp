#include "hosts/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <cstdlib>
#include <mutex>

namespace hosts::sdl {

namespace {

XErrorHandler defaultHandler = nullptr;
std::once_flag installed;

LostConnectionHandler lostConnection = nullptr;
std::once_flag lostConnectionTaken;

int handleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return defaultHandler != nullptr ? defaultHandler(display, error) : 0;
}

int handleLostConnection(Display* display) {
    lostConnection(display != nullptr ? DisplayString(display) : nullptr);
    // The handler does not return; should it ever, end as Xlib would.
    std::_Exit(1);
}

} // namespace

void ignoreWakeUpsOfClosedWindows() {
    std::call_once(installed, [] { defaultHandler = XSetErrorHandler(handleError); });
}

void takeLostConnections(LostConnectionHandler handler) {
    std::call_once(lostConnectionTaken, [handler] {
        lostConnection = handler;
        XSetIOErrorHandler(handleLostConnection);
    });
}

} // namespace hosts::sdl
