#include "hosts/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <array>
#include <cstdlib>
#include <mutex>

namespace hosts::sdl {

namespace {

ErrorReportHandler errorReport = nullptr;
std::once_flag errorReportsTaken;

LostConnectionHandler lostConnection = nullptr;
std::once_flag lostConnectionTaken;

int handleError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    // Xlib's own text for the code, as its default handler prints it; no
    // request reaches the server for it.
    std::array<char, 128> description{};
    XGetErrorText(display, error->error_code, description.data(),
                  static_cast<int>(description.size()));
    const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
    errorReport(display != nullptr ? DisplayString(display) : nullptr, windowGone,
                description.data());
    // The handler does not return; should it ever, end as Xlib would.
    std::_Exit(1);
}

int handleLostConnection(Display* display) {
    lostConnection(display != nullptr ? DisplayString(display) : nullptr);
    // The handler does not return; should it ever, end as Xlib would.
    std::_Exit(1);
}

} // namespace

void takeErrorReports(ErrorReportHandler handler) {
    std::call_once(errorReportsTaken, [handler] {
        errorReport = handler;
        XSetErrorHandler(handleError);
    });
}

void takeLostConnections(LostConnectionHandler handler) {
    std::call_once(lostConnectionTaken, [handler] {
        lostConnection = handler;
        XSetIOErrorHandler(handleLostConnection);
    });
}

} // namespace hosts::sdl
