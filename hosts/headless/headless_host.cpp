/*
 * Plays a scripted game without a window and records what the game shows. Each wait moves presses
 * from script towards typedAhead, from which nextKeystroke takes them, and a pointer press gets
 * its meaning from the latest offer. Running out of script and leaving the process both end in an
 * exception, so whoever runs a game here must catch them.
 */
#include "hosts/headless/headless_host.h"

#include "platform/scan_codes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace hosts::headless {

bool HeadlessHost::openDisplay() {
    if (!displayAvailable) {
        return false;
    }
    displayOpen = true;
    ++displayOpenCount;
    return true;
}

void HeadlessHost::closeDisplay() {
    displayOpen = false;
}

std::optional<platform::Keystroke> HeadlessHost::nextKeystroke() {
    if (typedAhead.empty()) {
        return std::nullopt;
    }
    const platform::Keystroke keystroke = typedAhead.front();
    typedAhead.pop_front();
    return keystroke;
}

void HeadlessHost::waitForEvent() {
    // A keystroke still queued is event enough, so the script stays where it is.
    if (!typedAhead.empty()) {
        return;
    }
    deliverNextPress();
}

// Keystrokes already in typedAhead do not end this wait: it takes at least one press from the
// script.
void HeadlessHost::waitForKeyPress() {
    // A pointer press that is no key press here is an event, not a press.
    while (!deliverNextPress()) {
    }
}

bool HeadlessHost::deliverNextPress() {
    if (script.empty()) {
        throw ScriptExhausted();
    }
    const ScriptedPress press = script.front();
    script.pop_front();
    switch (press.kind) {
    case ScriptedPress::Kind::Keystroke:
        typedAhead.push_back(press.keystroke);
        return true;
    // Ends a wait for a key press though nothing is queued.
    case ScriptedPress::Kind::ModifierOnly:
        return true;
    case ScriptedPress::Kind::Pointer: {
        const platform::PointerPress meaning =
            offers.empty() ? platform::PointerPress{}
                           : platform::pointerPress(offers.back(), press.x, press.y);
        if (meaning.keystroke) {
            typedAhead.push_back(*meaning.keystroke);
        }
        return meaning.isKeyPress;
    }
    case ScriptedPress::Kind::CloseWindow:
        break;
    }
    // Marked closed first, because the next call throws and nothing after it runs.
    closeDisplay();
    HeadlessHost::exitProcess(0);
}

void HeadlessHost::present(const platform::Framebuffer& pixels) {
    ++presentCount;
    lastPresented = pixels;
}

void HeadlessHost::reportWithoutDisplay(std::string_view report, std::string_view keyPrompt) {
    // Its key script can always answer.
    reportShown = std::string(report) + std::string(keyPrompt);
}

void HeadlessHost::exitProcess(int status) {
    exitStatus = status;
    throw HostExit{status};
}

void HeadlessHost::addScript(std::string_view tokens) {
    // Parsed whole before the append, so a bad token throws with script unchanged.
    const std::vector<ScriptedPress> presses = parseKeyScript(tokens);
    script.insert(script.end(), presses.begin(), presses.end());
}

} // namespace hosts::headless
