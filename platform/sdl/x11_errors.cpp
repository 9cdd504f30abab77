/*
 * Filters Xlib's error reports: a handler installed once per process swallows one kind and hands
 * the rest to the handler it replaced.
 */
#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <mutex>

namespace platform {

namespace {

XErrorHandler defaultHandler = nullptr;
std::once_flag installed;

int handleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        // Xlib ignores this value; returning at all lets the process go on.
        return 0;
    }
    return defaultHandler != nullptr ? defaultHandler(display, error) : 0;
}

} // namespace

void ignoreWakeUpsOfClosedWindows() {
    std::call_once(installed, [] { defaultHandler = XSetErrorHandler(handleError); });
}

} // namespace platform
