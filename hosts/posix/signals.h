// How the desktop game ends for SIGINT, SIGTERM and SIGHUP: never in the
// middle of a save, and never from a handler that interrupts the game's
// libraries in the middle of something.
//
// The signals are blocked in every thread and taken with sigwait by one
// watcher thread. The watcher records the signal and has the game thread's
// wait woken; the game thread then gives its display back and ends. Signals
// belong to the process, so this state does too.
//
// The watcher starts only once the window is open: from the first
// pthread_create on, the C library locks in every stdio and malloc call, and
// a window's start-up spends most of its time in such calls (reading the X
// input method's compose table, for one). Until then there is no wait to
// wake, and a signal ends the program at once from a handler, as the watcher
// itself would.
#pragma once

namespace hosts::posix {

// Takes over SIGINT, SIGTERM and SIGHUP, ending the process at once (128 +
// the signal) until the watcher starts; a signal that whoever started the
// game ignores (nohup, a background job) stays ignored. Ignores SIGPIPE, so
// that a report to a terminal or pipe that has gone away fails quietly. The
// signals are taken once however often this is called; call it before any
// thread starts.
void takeSignals();

// Called on the watcher's thread once a signal came: wakes the game thread's
// wait and returns true, or returns false when there is no wait to wake (the
// game is starting up, reporting that it could not, or ending: no save is
// under way).
using WakeGame = bool (*)();

// Starts the watcher, once; the calling thread is the game's. From then on
// a woken game has a grace time to end itself before the watcher ends the
// process, as soon as the game thread is in an endable call: it may be in a
// wait that nothing wakes, such as an X server that stopped answering.
void startSignalWatcher(WakeGame wake);

// The signal that came, or 0.
int pendingSignal();

// Ends the process now with 128 + signal, the terminal put back first.
[[noreturn]] void endForSignal(int signal);

// Ends the process now with status, without running exit handlers: for an
// end from a thread that is not the game's, or from a library's handler.
[[noreturn]] void endAtOnce(int status);

// Marks the calling thread as the game's, the one that opens the display.
void noteGameThread();
bool onGameThread();

// True while the game thread is inside a host call that is not a file
// operation, or in a wait for a file's lock. Only there may another thread
// end the process: a save is a run of file operations, and the game thread
// goes from one to the next without such a call in between; its lock comes
// before its first write.
class EndableCall {
public:
    EndableCall();
    ~EndableCall();
    EndableCall(const EndableCall&) = delete;
    EndableCall& operator=(const EndableCall&) = delete;

private:
    bool outer;
};

// For a thread other than the game thread that is to end the process: the
// game thread is in no save once it is in an endable call, and it enters one
// soon (every game ends in one).
void waitUntilEndable();

} // namespace hosts::posix
