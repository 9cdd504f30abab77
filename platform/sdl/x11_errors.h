// How the window host takes the X server's error reports, where the window is
// an X11 window: SDL reports them through Xlib's default handler, which prints
// the error and ends the process with status 1.
#pragma once

namespace platform {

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

} // namespace platform
