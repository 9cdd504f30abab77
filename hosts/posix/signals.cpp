#include "hosts/posix/signals.h"

#include "hosts/posix/terminal.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace hosts::posix {

namespace {

std::atomic<int> signalCame{0};
sigset_t watchedSignals;
bool anyWatched = false;
std::once_flag signalsTaken;
std::once_flag watcherStarted;
// Set before the watcher starts, read only by it.
WakeGame wakeGame = nullptr;
// The watcher ends the process itself if the game thread has not done so in
// this time.
constexpr auto SignalGrace = std::chrono::seconds(2);

// The thread that runs the game: the one that opens the display.
pthread_t gameThread{};

std::atomic<bool> inEndableCall{false};

void* watchSignals(void*) {
    int signal = 0;
    while (sigwait(&watchedSignals, &signal) != 0) {
    }
    signalCame.store(signal);
    // Without a wait to wake no save is under way.
    if (wakeGame()) {
        std::this_thread::sleep_for(SignalGrace);
        waitUntilEndable();
    }
    endForSignal(signal);
}

// Ends the program for a signal that came before the watcher took over.
// Only async-signal-safe calls.
void endFromHandler(int signal) {
    restoreTerminal();
    _exit(128 + signal);
}

void takeEndingSignals() {
    sigemptyset(&watchedSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction ending {};
        ending.sa_handler = endFromHandler;
        sigfillset(&ending.sa_mask);
        if (sigaction(signal, &ending, nullptr) == 0) {
            sigaddset(&watchedSignals, signal);
            anyWatched = true;
        }
    }
}

// Blocks the signals in this thread, and so in every thread it starts from
// now on, and leaves them to the watcher. One that comes in between stays
// pending until the watcher takes it.
void startWatcher() {
    if (!anyWatched || pthread_sigmask(SIG_BLOCK, &watchedSignals, nullptr) != 0) {
        return;
    }
    pthread_t watcher{};
    if (pthread_create(&watcher, nullptr, watchSignals, nullptr) != 0) {
        // Without a watcher the handler goes on ending the program.
        pthread_sigmask(SIG_UNBLOCK, &watchedSignals, nullptr);
        return;
    }
    pthread_detach(watcher);
}

} // namespace

void takeSignals() {
    std::call_once(signalsTaken, takeEndingSignals);
    std::signal(SIGPIPE, SIG_IGN);
}

void startSignalWatcher(WakeGame wake) {
    std::call_once(watcherStarted, [wake] {
        wakeGame = wake;
        startWatcher();
    });
}

int pendingSignal() {
    return signalCame.load();
}

void endForSignal(int signal) {
    endAtOnce(128 + signal);
}

void endAtOnce(int status) {
    restoreTerminal();
    _exit(status);
}

void noteGameThread() {
    gameThread = pthread_self();
}

bool onGameThread() {
    return pthread_equal(pthread_self(), gameThread) != 0;
}

EndableCall::EndableCall() : outer(inEndableCall.exchange(true)) {}

EndableCall::~EndableCall() {
    inEndableCall.store(outer);
}

void waitUntilEndable() {
    while (!inEndableCall.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace hosts::posix
