// How the window host takes the X server's error reports, where the window is
// an X11 window. SDL 2.26 puts its own error handler in front of whatever
// handler is there when its video starts (it puts the desktop's video mode
// back, then passes the report on) and installs no handler of its own for a
// lost connection; without the handlers below both would go to Xlib's
// defaults, which print Xlib's messages (six lines for an error report) and
// end the process with status 1.
#pragma once

namespace hosts::sdl {

// Called by Xlib for an error report, from the thread whose call received it,
// with the display's name (":0"; nullptr when Xlib has none) and Xlib's text
// for the error ("BadWindow (invalid Window parameter)"). windowGone: the
// request named a window or drawable that does not exist (BadWindow,
// BadDrawable). The host never destroys its window while it still uses it,
// so that means another client destroyed it: the X server lets any client
// destroy any window. It must not return.
using ErrorReportHandler = void (*)(const char* displayName, bool windowGone,
                                    const char* description);

// Installs, once and before SDL opens its X connections, the handler that
// drops the one harmless report below and passes every other to this one.
//
// SDL ends its own wait for events by sending an event to the game's window
// over a second X connection. The game may close the window right after the
// key that ended the wait, and the server may handle the close first: that
// event then finds no window (BadWindow from SendEvent). Nothing is lost by
// it, and a finished game must not end with an error for it.
void takeErrorReports(ErrorReportHandler handler);

// Called by Xlib when a connection to the X server is gone (the server ended,
// or another client killed the game's connection, as xkill does), from the
// thread whose call found it gone, with the display's name (":0"; nullptr
// when Xlib has none). It must not return: Xlib would go on to its own exit.
using LostConnectionHandler = void (*)(const char* displayName);

// Installs, once and before SDL opens its X connections, the handler for a
// lost connection in place of Xlib's default.
void takeLostConnections(LostConnectionHandler handler);

} // namespace hosts::sdl
