#include "hosts/web/web_host.h"

#include "coach/mode.h"
#include "hosts/web/imports.h"
#include "hosts/web/mirror_json.h"
#include "platform/ega_palette.h"
#include "speech/hear_again.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace hosts::web {

namespace {

// An RGBA pixel in memory order (red first), as a little-endian word.
constexpr std::uint32_t rgbaOf(std::uint32_t argb) {
    const std::uint32_t red = (argb >> 16U) & 0xFFU;
    const std::uint32_t green = (argb >> 8U) & 0xFFU;
    const std::uint32_t blue = argb & 0xFFU;
    return 0xFF00'0000U | blue << 16U | green << 8U | red;
}

// Two pixels side by side, both as RGBA in memory order, for every pair of
// colour indices: the first's index in the low four bits, the second's in
// the high four. The browser runs the module unoptimised at first, where
// each instruction counts; two pixels a lookup make the first frame's
// conversion (all 307200 pixels) about twice as fast as one a lookup.
constexpr std::array<std::uint64_t, 256> RgbaPairs = [] {
    std::array<std::uint64_t, 256> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::uint64_t first = rgbaOf(platform::EgaColours[i & 0x0FU]);
        const std::uint64_t second = rgbaOf(platform::EgaColours[i >> 4U]);
        pairs[i] = first | second << 32U;
    }
    return pairs;
}();

} // namespace

void WebHost::waitForInput(Keyboard::Wait kind) {
    keyboard.beginWait(kind);
    imports::waitForInput();
    keyboard.endWait();
}

void WebHost::waitForEvent() {
    if (keyboard.empty()) {
        waitForInput(Keyboard::Wait::Event);
    }
}

void WebHost::waitForKeyPress() {
    waitForInput(Keyboard::Wait::KeyPress);
}

bool WebHost::heardAgain(const KeyEvent& event) {
    if (heardGame == nullptr || event.control || event.alt || event.meta || event.composing) {
        return false;
    }
    const hosts::KeyTranslation translation = translateKeyEvent(event);
    if (translation.action != hosts::KeyAction::Deliver) {
        return false;
    }
    const std::optional<speech::HearAgain> what =
        speech::hearAgainOf(translation.keystroke, heardGame->adviser != nullptr);
    if (!what) {
        return false;
    }
    // A held key says it once.
    if (!event.repeat) {
        const std::string text = speech::hearAgainText(*heardGame, *what);
        if (!text.empty()) {
            imports::say(text.data(), text.size());
        }
    }
    return true;
}

bool WebHost::askedWith(const KeyEvent& event) {
    const platform::WaitKind kind = input.offered().kind;
    if (!askedForAdvice ||
        (kind != platform::WaitKind::Holds && kind != platform::WaitKind::Category)) {
        return false;
    }
    const hosts::KeyTranslation translation = translateKeyEvent(event);
    if (translation.action != hosts::KeyAction::Deliver ||
        !coach::asksForAdvice(translation.keystroke)) {
        return false;
    }
    // A held key asks once.
    if (!event.repeat) {
        askedForAdvice();
    }
    return true;
}

void WebHost::adviseAsked(const platform::Advice& advice) {
    platform::Advice within = advice;
    within.withinWait = true;
    advise(within);
}

PageAnswer WebHost::keyDown(const KeyEvent& event) {
    if (heardAgain(event) || askedWith(event)) {
        // Taken, so that the browser does nothing with it either (F3's
        // search); it ends no wait. The coach's key is the same: the game
        // never sees it.
        PageAnswer answer;
        answer.taken = true;
        return answer;
    }
    PageAnswer answer = keyboard.keyDown(event);
    if (input.refusesKey(event)) {
        // Kept from the name field too, which would type it again as text.
        answer.taken = true;
        answer.dropped = true;
    }
    return ringForDropped(answer);
}

PageAnswer WebHost::ringForDropped(PageAnswer answer) {
    if (answer.dropped) {
        soundBell();
    }
    return answer;
}

void WebHost::offerInput(const platform::InputOffer& offer) {
    input.offer(offer);
    imports::offerInput();
}

void WebHost::describe(std::string_view utf8) {
    imports::describe(utf8.data(), utf8.size());
}

void WebHost::mirror(const platform::ScreenMirror& screen) {
    const std::string json = mirrorJson(screen);
    imports::mirror(json.data(), json.size());
}

void WebHost::advise(const platform::Advice& advice) {
    input.advise(advice.keys);
    imports::advise(advice.text.data(), advice.text.size(), advice.spoken.data(),
                    advice.spoken.size());
    if (advice.withinWait) {
        // The wait's offer again, now with the advice's keys among its own;
        // the page marks them, and says the advice, as at any wait's offer.
        offerInput(input.offered());
    }
}

void WebHost::present(const platform::Framebuffer& pixels) {
    // Four pixels a step, read as one little-endian word (wasm's order),
    // written as two pairs.
    static_assert(platform::Framebuffer{}.size() % 4 == 0);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, &pixels[i], sizeof four);
        const std::uint64_t low = RgbaPairs[(four & 0x0FU) | ((four >> 4U) & 0xF0U)];
        const std::uint64_t high = RgbaPairs[((four >> 16U) & 0x0FU) | ((four >> 20U) & 0xF0U)];
        std::memcpy(&rgba[i], &low, sizeof low);
        std::memcpy(&rgba[i + 2], &high, sizeof high);
    }
    imports::present(rgba.data(), platform::FramebufferWidth, platform::FramebufferHeight);
}

void WebHost::soundBell() {
    imports::soundBell();
}

float WebHost::secondsSinceMidnight() {
    return static_cast<float>(static_cast<double>(imports::hundredthsSinceMidnight()) / 100.0);
}

void WebHost::reportWithoutDisplay(std::string_view report, std::string_view /*keyPrompt*/) {
    // The page's console awaits no key, so it is asked for none.
    imports::reportWithoutDisplay(report.data(), report.size());
}

void WebHost::reportProblem(std::string_view line) {
    imports::reportProblem(line.data(), line.size());
}

void WebHost::exitProcess(int status) {
    imports::exitGame(status);
    // The page ends the instance in exitGame and never returns into it.
    std::abort();
}

} // namespace hosts::web
