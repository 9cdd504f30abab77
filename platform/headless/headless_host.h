// A host without a window, for tests and tools: keystrokes come from a script,
// the clock is fixed, presents are recorded, and nothing ever sleeps.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Thrown by exitProcess so a test can run a whole game to its end.
struct HostExit {
    int status;
};

// Thrown when the game waits for a key press the script no longer holds,
// instead of letting a waiting loop spin for ever.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// One scripted key press: a keystroke, a press that gives no keystroke
// (a modifier alone), or the window being closed.
struct ScriptedPress {
    enum class Kind { Keystroke, ModifierOnly, CloseWindow };
    Kind kind = Kind::Keystroke;
    Keystroke keystroke{};
};

class HeadlessHost : public Host {
public:
    bool openDisplay() override;
    void closeDisplay() override;
    std::optional<Keystroke> nextKeystroke() override;
    void waitForEvent() override;
    void waitForKeyPress() override;
    void present(const Framebuffer& pixels) override;
    void soundBell() override { ++bellCount; }
    float secondsSinceMidnight() override { return clockSeconds; }
    void reportWithoutDisplay(std::string_view report) override;
    [[noreturn]] void exitProcess(int status) override;

    // Appends presses written as tokens: a plain character stands for itself,
    // and <Enter>, <Esc>, <Tab>, <Backspace>, <Shift>, <Close>, <Ctrl+C>,
    // <F1>..<F12>, <Home>, <End>, <Up>, <Down>, <Left>, <Right>, <PgUp>,
    // <PgDn>, <Insert>, <Delete> and <0xNN> (one byte) name the others.
    // Blanks and newlines between tokens are ignored; <Space> is a blank.
    void addScript(std::string_view tokens);

    // Typed before the game looked: waiting in the queue already.
    std::deque<Keystroke> typedAhead;
    std::deque<ScriptedPress> script;

    bool displayAvailable = true;
    bool displayOpen = false;
    int displayOpenCount = 0;
    float clockSeconds = 45296.17F;
    int bellCount = 0;
    int presentCount = 0;
    std::optional<Framebuffer> lastPresented;
    std::string reportShown;
    std::optional<int> exitStatus;

private:
    void deliverNextPress();
};

} // namespace platform
