// The window host's handler of X errors, on a server of its own: the one
// harmless report is dropped, every other still ends the process.
#include "hosts/sdl/x11_errors.h"
#include "tests/e2e/x_session.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// The end of a game comes right after a key ended a wait for events, which
// is when SDL's wake-up event can reach a window already closed.
TEST(IgnoreWakeUpsOfClosedWindows, DropsOnlyAnEventSentToAClosedWindow) {
    e2e::XvfbServer xvfb;
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    EXPECT_EXIT(
        {
            e2e::useDefaultXErrorHandler();
            hosts::sdl::ignoreWakeUpsOfClosedWindows();
            e2e::requestOnClosedWindow(xvfb.display(), e2e::ClosedWindowRequest::SendEvent);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
    // Any other error still ends the process the way Xlib's default handler does.
    EXPECT_EXIT(
        {
            e2e::useDefaultXErrorHandler();
            hosts::sdl::ignoreWakeUpsOfClosedWindows();
            e2e::requestOnClosedWindow(xvfb.display(), e2e::ClosedWindowRequest::MapWindow);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "BadWindow");
}

} // namespace
