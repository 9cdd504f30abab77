// A host without a window, for tests and tools: keystrokes come from a script,
// the clock is fixed, presents are recorded, and nothing ever sleeps.
#pragma once

#include "hosts/headless/key_script.h"
#include "hosts/headless/memory_files.h"
#include "platform/host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::headless {

// Thrown by exitProcess so a test can run a whole game to its end.
struct HostExit {
    int status;
};

// Thrown when the game waits for a key press the script no longer holds,
// instead of letting a waiting loop spin for ever.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// The coach's advice at one wait, as told.
struct ToldAdvice {
    std::string text;
    std::vector<platform::Keystroke> keys;
    // The text as one line, as a voice says it.
    std::string spoken;
};

// The display, the outputs and the process of a test; its files are the
// memory's (fileSystem).
class HeadlessHost : public platform::Console, public platform::Outputs, public platform::Process {
public:
    // The game's view of this host: these three parts and fileSystem.
    operator platform::Host() { return {*this, *this, *this, fileSystem}; }

    // The display and the input.
    bool openDisplay() override;
    void closeDisplay() override;
    std::optional<platform::Keystroke> nextKeystroke() override;
    void waitForEvent() override;
    void waitForKeyPress() override;
    void offerInput(const platform::InputOffer& offer) override { offers.push_back(offer); }
    void present(const platform::Framebuffer& pixels) override;
    void soundBell() override { ++bellCount; }

    // What the game tells the player besides the picture.
    void describe(std::string_view utf8) override { descriptions.emplace_back(utf8); }
    void mirror(const platform::ScreenMirror& screen) override { mirrors.push_back(screen); }
    void advise(const platform::Advice& told) override {
        advice.push_back({std::string(told.text),
                          {told.keys.begin(), told.keys.end()},
                          std::string(told.spoken)});
    }

    // The process.
    float secondsSinceMidnight() override { return clockSeconds; }
    void reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) override;
    void reportProblem(std::string_view line) override { problems.emplace_back(line); }
    [[noreturn]] void exitProcess(int status) override;

    // Appends the presses of a key script (parseKeyScript).
    void addScript(std::string_view tokens);

    // Typed before the game looked: waiting in the queue already.
    std::deque<platform::Keystroke> typedAhead;
    std::deque<ScriptedPress> script;
    // What the game offered at each wait, oldest first; a pointer press
    // means what the last one says.
    std::vector<platform::InputOffer> offers;
    // What the game said, oldest first.
    std::vector<std::string> descriptions;
    // The screen as data at each wait and each change within one, oldest first.
    std::vector<platform::ScreenMirror> mirrors;
    // What the coach advised, oldest first; only a game with the coach on
    // tells any.
    std::vector<ToldAdvice> advice;

    bool displayAvailable = true;
    bool displayOpen = false;
    int displayOpenCount = 0;
    float clockSeconds = 45296.17F;
    int bellCount = 0;
    int presentCount = 0;
    std::optional<platform::Framebuffer> lastPresented;
    std::string reportShown;
    // The lines given to reportProblem, oldest first.
    std::vector<std::string> problems;
    std::optional<int> exitStatus;
    MemoryFileSystem fileSystem;
    // Handles opened and not yet closed.
    int openFileCount() const { return fileSystem.openFileCount(); }

private:
    // Takes the next press of the script; false for a pointer press that
    // is no key press at this wait.
    bool deliverNextPress();
};

} // namespace hosts::headless
