/*
 * Checks what the screen calls do when they can't be carried out, and how the program ends.
 * FailingCalls holds calls with bad arguments, and two tests run the whole table: under
 * SkipFailedStep a call returns false and leaves screen and cursor as they were, under Fatal it
 * prints a report, waits for a key and ends the program. The remaining tests cover where the
 * report lands on the screen, a host without a display, and the normal end through endProgram. The
 * headless host throws HostExit where the program would end, and exitStatusOf turns that into a
 * status to compare.
 */
#include "screen/failure.h"
#include "screen/services.h"
#include "tests/support/test_game.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace screen;
using testing_support::makeTestGame;
using testing_support::readText;

// The fatal report is compared with "Illegal function call in " plus where, so where must be
// spelled just as the screen call names itself.
struct FailingCall {
    const char* where;
    std::function<bool(game::Game&)> call;
};

// Sets the size words, width first, without any picture behind them, so a test can claim sizes
// that no capture would give. The last word is non-zero so that a failed capture that cleared the
// buffer would show at its far end too.
game::ImageBuffer imageOfSize(int width, int height) {
    game::ImageBuffer image;
    image.words[0] = static_cast<std::int16_t>(width);
    image.words[1] = static_cast<std::int16_t>(height);
    image.words.back() = -1;
    return image;
}

// The arguments are captured by value, because the call runs long after this function has
// returned.
FailingCall boxCall(Point corner1, Point corner2, int colour, BoxStyle style) {
    return {"drawBox", [=](game::Game& g) { return drawBox(g, corner1, corner2, colour, style); }};
}

// The closure holds its own copy of the image. A reference would dangle, since the table below
// passes temporaries.
FailingCall putCall(Point topLeft, const game::ImageBuffer& image, PutMode mode) {
    return {"putImage", [=](game::Game& g) { return putImage(g, topLeft, image, mode); }};
}

// Calls that the game never makes: every one is an illegal function call.
const FailingCall FailingCalls[] = {
    {"locate", [](game::Game& g) { return locate(g, 31, 1); }},
    {"locate", [](game::Game& g) { return locate(g, 0, 5); }},
    {"locate", [](game::Game& g) { return locate(g, 1, 81); }},
    {"locate", [](game::Game& g) { return locate(g, 1, 0); }},
    {"drawLine",
     [](game::Game& g) {
         // Both ends are on the screen; only the colour is wrong, one past the highest, 15.
         return drawLine(g, {0, 0}, {10, 0}, 16);
     }},
    {"drawLine",
     [](game::Game& g) {
         return drawLine(g, {0, 0}, {10, 0}, -1);
     }},
    {"drawLine",
     [](game::Game& g) {
         // The last column is 639, so one end lies a single pixel off the screen.
         return drawLine(g, {630, 5}, {640, 5});
     }},
    boxCall({-1, 0}, {10, 10}, White, BoxStyle::Filled),
    boxCall({0, 0}, {10, 480}, White, BoxStyle::Outline),
    boxCall({0, 0}, {10, 10}, 99, BoxStyle::Filled),
    {"setPixel",
     [](game::Game& g) {
         return setPixel(g, {5, 5}, 16);
     }},
    {"setPixel",
     [](game::Game& g) {
         // A point off the screen is no failure for setPixel. The colour -1 makes this call fail,
         // so the colour counts even where nothing would be drawn.
         return setPixel(g, {-5, 5}, -1);
     }},
    {"captureImage",
     [](game::Game& g) {
         game::ImageBuffer image = imageOfSize(3, 3);
         const game::ImageBuffer before = image;
         const bool done = captureImage(g, {630, 470}, {640, 479}, image);
         // A capture that fails must leave the old image whole, its size words included.
         EXPECT_EQ(image.words, before.words);
         return done;
     }},
    {"captureImage",
     [](game::Game& g) {
         // 24 x 24 pixels need 146 words.
         game::ImageBuffer image = imageOfSize(3, 3);
         // 576 pixels at four to a word take 144 words, and the size takes two more; the buffer
         // has 145.
         const game::ImageBuffer before = image;
         const bool done = captureImage(g, {0, 0}, {23, 23}, image);
         EXPECT_EQ(image.words, before.words);
         return done;
     }},
    {"captureImage",
     [](game::Game& g) {
         game::ImageBuffer image;
         // 573 pixels need 144 words, one more than the 143 left for pixels; 572 would still fit.
         return captureImage(g, {0, 0}, {572, 0}, image);
     }},
    // An image never captured: width and height 0.
    putCall({0, 0}, game::ImageBuffer{}, PutMode::Overwrite),
    putCall({629, 100}, imageOfSize(12, 12), PutMode::Xor),
    putCall({100, 469}, imageOfSize(12, 12), PutMode::Overwrite),
    putCall({-1, 100}, imageOfSize(12, 12), PutMode::Overwrite),
    // Garbage sizes: more pixels than the buffer holds, or none.
    putCall({0, 0}, imageOfSize(32767, 32767), PutMode::Xor),
    putCall({0, 0}, imageOfSize(24, 24), PutMode::Overwrite),
    putCall({0, 0}, imageOfSize(-4, 3), PutMode::Overwrite),
    putCall({0, 0}, imageOfSize(12, 0), PutMode::Overwrite),
};

TEST(ReportFailure, SkipPolicyAbandonsTheCallAndDrawsNothing) {
    for (const FailingCall& failing : FailingCalls) {
        SCOPED_TRACE(failing.where);
        auto t = makeTestGame();
        // Leaves some text on the screen and the cursor in column 4, so that a call that cleared
        // the one or moved the other would be noticed.
        printString(t->game, "abc", Ending::None);
        const auto pixels = t->game.display.pixels;
        const std::uint64_t generation = t->game.display.generation;

        EXPECT_FALSE(failing.call(t->game));

        EXPECT_EQ(t->game.display.pixels, pixels);
        EXPECT_EQ(t->game.display.generation, generation);
        EXPECT_EQ(t->game.display.textRow, 1);
        EXPECT_EQ(t->game.display.textColumn, 4);
        EXPECT_FALSE(t->host.exitStatus.has_value());
        EXPECT_EQ(t->host.presentCount, 0);
        EXPECT_TRUE(t->game.display.isOpen);
    }
}

TEST(ReportFailure, SkipPolicyWithoutADisplayReportsNothing) {
    testing_support::TestGame t;
    // A bare TestGame starts with the Fatal policy and a closed display, so the skip policy has to
    // be set by hand here.
    t.game.state.failurePolicy = game::FailurePolicy::SkipFailedStep;
    t.host.displayAvailable = false;
    EXPECT_FALSE(setGraphicsMode(t.game));
    EXPECT_FALSE(t.game.display.isOpen);
    EXPECT_EQ(t.host.reportShown, "");
    EXPECT_FALSE(t.host.exitStatus.has_value());
}

// Runs a call that must end the program and returns the status it ended with.
int exitStatusOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const hosts::headless::HostExit& exit) {
        return exit.status;
    }
    // Reached only when the call came back. ADD_FAILURE records the failure but doesn't leave the
    // function, so a value must still be returned.
    ADD_FAILURE() << "the program did not end";
    return -1;
}

TEST(ReportFailure, FatalPolicyReportsOnTheScreenWaitsAndExits) {
    for (const FailingCall& failing : FailingCalls) {
        SCOPED_TRACE(failing.where);
        auto t = makeTestGame();
        t->game.state.failurePolicy = game::FailurePolicy::Fatal;
        locate(t->game, 5, 10);
        printString(t->game, "abc", Ending::None);
        // The report waits for a key, so the script has to hold one; that it is empty afterwards
        // shows that the key was taken.
        t->host.addScript("x");

        EXPECT_EQ(exitStatusOf([&] { failing.call(t->game); }), FatalExitStatus);

        // On a fresh line below the text that was there.
        const std::string message = std::string("Illegal function call in ") + failing.where;
        const std::string prompt = "Hit any key to return to system";
        EXPECT_EQ(readText(t->game.display, 5, 10, 3), "abc");
        // One cell more than the message is read, so that anything printed straight after it would
        // show.
        EXPECT_EQ(readText(t->game.display, 6, 1, static_cast<int>(message.size()) + 1),
                  message + " ");
        EXPECT_EQ(readText(t->game.display, 7, 1, static_cast<int>(prompt.size())), prompt);
        // The report was shown before the key was awaited, then the display closed.
        ASSERT_TRUE(t->host.lastPresented.has_value());
        // Closing the display leaves its pixels in memory, so the last picture shown can still be
        // compared with them.
        EXPECT_EQ(*t->host.lastPresented, t->game.display.pixels);
        EXPECT_TRUE(t->host.script.empty());
        EXPECT_FALSE(t->host.displayOpen);
        EXPECT_FALSE(t->game.display.isOpen);
        EXPECT_EQ(t->host.exitStatus, FatalExitStatus);
    }
}

TEST(ReportFailure, FatalReportFromColumn1StartsOnTheCursorRow) {
    auto t = makeTestGame();
    t->game.state.failurePolicy = game::FailurePolicy::Fatal;
    locate(t->game, 3, 1);
    // Shift types no character, yet it has to be enough to end the wait.
    t->host.addScript("<Shift>");
    EXPECT_EQ(exitStatusOf([&] { locate(t->game, 31, 1); }), FatalExitStatus);
    // The cursor already stands in column 1, so no newline comes first and the message uses row 3
    // itself.
    EXPECT_EQ(readText(t->game.display, 3, 1, 31), "Illegal function call in locate");
    EXPECT_EQ(readText(t->game.display, 4, 1, 31), "Hit any key to return to system");
}

TEST(ReportFailure, FatalReportAtTheBottomScrollsIntoView) {
    auto t = makeTestGame();
    t->game.state.failurePolicy = game::FailurePolicy::Fatal;
    locate(t->game, 30, 80);
    printString(t->game, "Z", Ending::None);
    t->host.addScript("x");
    EXPECT_EQ(exitStatusOf([&] { setPixel(t->game, {0, 0}, 20); }), FatalExitStatus);
    // Row 30 doesn't scroll. The newline before the report brings the cursor to row 29, and the
    // one after the message scrolls it up to row 28 and leaves row 29 for the prompt, while the Z
    // stays where it was.
    EXPECT_EQ(readText(t->game.display, 28, 1, 33), "Illegal function call in setPixel");
    EXPECT_EQ(readText(t->game.display, 29, 1, 31), "Hit any key to return to system");
    EXPECT_EQ(readText(t->game.display, 30, 80, 1), "Z");
}

TEST(ReportFailure, FatalPolicyWithoutADisplayReportsThroughTheHost) {
    testing_support::TestGame t;
    t.host.displayAvailable = false;
    ASSERT_EQ(t.game.state.failurePolicy, game::FailurePolicy::Fatal);
    EXPECT_EQ(exitStatusOf([&] { setGraphicsMode(t.game); }), FatalExitStatus);
    // With no screen to print on, both lines go to the host as one text.
    EXPECT_EQ(t.host.reportShown,
              "Illegal function call in setGraphicsMode\nHit any key to return to system\n");
    EXPECT_EQ(t.host.presentCount, 0);
    EXPECT_FALSE(t.game.display.isOpen);
    EXPECT_EQ(t.host.exitStatus, FatalExitStatus);
}

TEST(EndProgram, ClosesTheDisplayAndExitsWithZero) {
    auto t = makeTestGame();
    printString(t->game, "Heitto1", Ending::Newline);
    const auto pixels = t->game.display.pixels;
    EXPECT_EQ(exitStatusOf([&] { endProgram(t->game); }), 0);
    EXPECT_FALSE(t->host.displayOpen);
    EXPECT_FALSE(t->game.display.isOpen);
    EXPECT_EQ(t->host.exitStatus, 0);
    // No message and no wait.
    EXPECT_EQ(t->game.display.pixels, pixels);
    EXPECT_EQ(t->host.presentCount, 0);
    EXPECT_EQ(t->host.reportShown, "");
}

} // namespace
