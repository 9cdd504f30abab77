// SDL asks the session bus about input methods. Where no session bus runs,
// libdbus would start one for the X display (dbus-launch --autolaunch, with
// the dbus-x11 package) that outlives the game by far; told that there is
// none, it starts nothing.
#pragma once

namespace hosts::sdl {

// Sets DBUS_SESSION_BUS_ADDRESS to "disabled:" unless a bus is announced
// (the variable, not empty) or libdbus finds one itself (the user's own
// socket $XDG_RUNTIME_DIR/bus): a bus that is there is used as it is. An
// empty variable announces nothing: libdbus takes it as unset, and so does
// this. Call before SDL starts.
void keepFromStartingASessionBus();

} // namespace hosts::sdl
