// How the window host takes the X server's error reports, where the window is
// an X11 window. SDL 2.26 puts its own error handler in front of whatever
// handler is there when its video starts (it puts the desktop's video mode
// back, then passes the report on) and installs no handler of its own for a
// lost connection; both go to Xlib's default handlers, which print Xlib's
// messages and end the process with status 1.
#pragma once

namespace hosts::sdl {

// Installs, once and before SDL opens its X connections, a handler that drops
// the one harmless report below and passes every other to Xlib's default.
//
// SDL ends its own wait for events by sending an event to the game's window
// over a second X connection. The game may close the window right after the
// key that ended the wait, and the server may handle the close first: that
// event then finds no window (BadWindow from SendEvent). Nothing is lost by
// it, but the default handler would print it and end a finished game with
// status 1.
void ignoreWakeUpsOfClosedWindows();

// Called by Xlib when a connection to the X server is gone (the server ended,
// or another client killed the game's connection, as xkill does), from the
// thread whose call found it gone, with the display's name (":0"; nullptr
// when Xlib has none). It must not return: Xlib would go on to its own exit.
using LostConnectionHandler = void (*)(const char* displayName);

// Installs, once and before SDL opens its X connections, the handler for a
// lost connection in place of Xlib's default.
void takeLostConnections(LostConnectionHandler handler);

} // namespace hosts::sdl
