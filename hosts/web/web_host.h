// The host that runs the game in a web page. The page (hosts/web/page/*.js)
// moves keys, pixels, bytes and time; this side turns them into the host's
// parts (its files are PageFiles). The two waits become promises on the page
// through asyncify, so the game reads as it does on the desktop.
#pragma once

#include "hosts/web/keyboard.h"
#include "hosts/web/page_files.h"
#include "hosts/web/page_input.h"
#include "platform/host.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace game {
struct Game;
}

namespace hosts::web {

class WebHost : public platform::Console, public platform::Outputs, public platform::Process {
public:
    // The game's view of this host: these three parts and the page's files.
    operator platform::Host() { return {*this, *this, *this, files}; }

    // The display and the input.
    bool openDisplay() override { return true; }
    // The page keeps showing the last frame after the game.
    void closeDisplay() override {}
    std::optional<platform::Keystroke> nextKeystroke() override { return keyboard.next(); }
    void waitForEvent() override;
    void waitForKeyPress() override;
    void offerInput(const platform::InputOffer& offer) override;
    void present(const platform::Framebuffer& pixels) override;
    void soundBell() override;

    // What the game tells the player besides the picture.
    void describe(std::string_view utf8) override;
    void mirror(const platform::ScreenMirror& screen) override;
    void advise(const platform::Advice& advice) override;

    // The process.
    float secondsSinceMidnight() override;
    void reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) override;
    void reportProblem(std::string_view line) override;
    [[noreturn]] void exitProcess(int status) override;

    // A keydown from the page; the bell sounds for a key the full queue
    // drops, and for a character the name cannot hold.
    PageAnswer keyDown(const KeyEvent& event);
    // The game whose texts the keys to hear again (speech/hear_again.h)
    // read, or none between games. The page always has a live region, and
    // cannot know whether a screen reader reads it: the keys are always the
    // page's, like the full-screen key, and never reach the game.
    void hearAgainFrom(const game::Game* heard) { heardGame = heard; }
    // The page's other input, read and answered the same way.
    PageInput& pageInput() { return input; }
    // Sounds the bell for a key or a character that was dropped.
    PageAnswer ringForDropped(PageAnswer answer);

    // While the coach waits to be asked: the key that asks (H) at a hold
    // choice or the category menu calls ask and never reaches the game;
    // everywhere else (the name entry) it is typed as ever. None: H is
    // the game's at every wait.
    void askFor(std::function<void()> ask) { askedForAdvice = std::move(ask); }
    // The advice asked for at the wait that goes on: its text and line go
    // to the page as any wait's advice does, and its keys are marked among
    // those this wait offers.
    void adviseAsked(const platform::Advice& advice);

private:
    // Waits on the page until the keyboard says the wait is over.
    void waitForInput(Keyboard::Wait kind);

    // Says what a key to hear again asks for: whether the key was one.
    bool heardAgain(const KeyEvent& event);
    // Asks the coach where the key is the one that asks: whether it was.
    bool askedWith(const KeyEvent& event);

    Keyboard keyboard;
    PageInput input{keyboard};
    const game::Game* heardGame = nullptr;
    std::function<void()> askedForAdvice;
    PageFiles files;
    // The frame as the page's canvas takes it: one RGBA pixel in 4 bytes.
    // Each present writes it whole before the page reads it, so it is not
    // cleared at the start, which would be 1.2 MB written before the first
    // frame (the module's one WebHost is a global, zero from the start).
    std::array<std::uint32_t, platform::FramebufferWidth * platform::FramebufferHeight> rgba;
};

} // namespace hosts::web
