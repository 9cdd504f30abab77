// The window host's handler of X errors, on a server of its own: the one
// harmless report is dropped, every other reaches the host's handler, which
// learns whether the request named a window that does not exist.
#include "hosts/sdl/x11_errors.h"
#include "tests/e2e/x_session.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Stands in for the host's handler: says what it was given, and ends.
void reportAndEnd(const char* displayName, bool windowGone, const char* description) {
    std::fprintf(stderr, "[%s] %s: %s\n", displayName != nullptr ? displayName : "none",
                 windowGone ? "window gone" : "refused", description);
    _exit(3);
}

void expectHandled(const std::string& display, e2e::RefusedRequest request) {
    e2e::useDefaultXErrorHandler();
    hosts::sdl::takeErrorReports(reportAndEnd);
    if (!e2e::makeRefusedRequest(display, request)) {
        std::fprintf(stderr, "no connection to %s\n", display.c_str());
        _exit(2);
    }
    std::exit(0);
}

// The end of a game comes right after a key ended a wait for events, which
// is when SDL's wake-up event can reach a window already closed.
TEST(TakeErrorReports, DropOnlyAnEventSentToAClosedWindow) {
    e2e::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    // The server resets itself whenever its last client leaves, and may then
    // refuse the next one for a moment: this connection stays throughout.
    const e2e::XClient staying(xvfb.display());
    ASSERT_TRUE(staying.connected());
    const std::string display = "\\[" + xvfb.display() + "\\] ";
    EXPECT_EXIT(expectHandled(xvfb.display(), e2e::RefusedRequest::SendEventToClosedWindow),
                testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(expectHandled(xvfb.display(), e2e::RefusedRequest::MapClosedWindow),
                testing::ExitedWithCode(3),
                "^" + display + "window gone: BadWindow \\(invalid Window parameter\\)\n$");
    EXPECT_EXIT(expectHandled(xvfb.display(), e2e::RefusedRequest::NameOfNoAtom),
                testing::ExitedWithCode(3),
                "^" + display + "refused: BadAtom \\(invalid Atom parameter\\)\n$");
}

} // namespace
