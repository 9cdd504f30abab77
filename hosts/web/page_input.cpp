/*
 * Turns the page's presses and text into keystrokes on the shared Keyboard and gives back its
 * answers, merged into one where a text makes several keystrokes. The offer of the current wait
 * steers it: it gives meaning to a pointer's place and a key's index, and it lets text through
 * only at a wait for a line. advise must come before the offer it belongs to, because offer turns
 * the advised keys into indices and forgets them. A composition is followed by comparing each new
 * text with what was typed for the last one.
 */
#include "hosts/web/page_input.h"

#include "hosts/key_translation.h"
#include "platform/scan_codes.h"
#include "screen/cp437.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace hosts::web {

namespace {

// U+00E4 takes the two-byte branch and gives 0xC3 0xA4; U+2588 takes the last and gives 0xE2 0x96
// 0x88.
void appendUtf8(std::string& text, char32_t character) {
    const auto byte = [&text](char32_t bits) { text.push_back(static_cast<char>(bits)); };
    if (character < 0x80) {
        byte(character);
    } else if (character < 0x800) {
        byte(0xC0 | character >> 6U);
        byte(0x80 | (character & 0x3FU));
    } else {
        // The upper half of code page 437 lies wholly below U+10000.
        byte(0xE0 | character >> 12U);
        byte(0x80 | ((character >> 6U) & 0x3FU));
        byte(0x80 | (character & 0x3FU));
    }
}

std::string utf8Of(std::string_view cp437) {
    std::string text;
    for (const char c : cp437) {
        const auto code = static_cast<std::uint8_t>(c);
        // Below 0x80 the code is its own Unicode value; above, 0x84 reads entry 4 of the table.
        appendUtf8(text, code < 0x80 ? char32_t{code} : screen::Cp437UpperHalf[code - 0x80U]);
    }
    return text;
}

// One lost keystroke marks the whole text as dropped. fullscreen is left out, since press and
// pressText do not set it.
void combine(PageAnswer& into, const PageAnswer& answer) {
    into.taken = into.taken || answer.taken;
    into.wakes = into.wakes || answer.wakes;
    into.dropped = into.dropped || answer.dropped;
}

constexpr platform::Keystroke Backspace = platform::characterKeystroke(platform::keys::Backspace);

// Sounds the bell for what the line dropped.
PageAnswer refusing(PageAnswer answer, bool refused) {
    // wakes stays as it was: a text of which nothing could be typed rings the bell but does not
    // end the wait.
    if (refused) {
        answer.taken = true;
        answer.dropped = true;
    }
    return answer;
}

// The name's line holds up to this many characters: a composition types no
// more, so that taking it back erases only what it typed.
constexpr std::size_t ComposedLength = 255;

} // namespace

std::string_view waitKindName(platform::WaitKind kind) {
    switch (kind) {
    case platform::WaitKind::Holds:
        return "holds";
    case platform::WaitKind::Category:
        return "category";
    case platform::WaitKind::Line:
        return "line";
    case platform::WaitKind::AnyKey:
        break;
    }
    return "any-key";
}

void PageInput::offer(const platform::InputOffer& offered) {
    current = offered;
    // Text composed at an earlier wait must not be taken back with Backspaces at this one.
    composed.clear();
    advised.clear();
    // Advised keys that are not offered are skipped and repeated ones count once: with keys 1, 2,
    // 3 offered, the advice 3, 1, 3 gives the indices 2, 0.
    for (const platform::Keystroke& key : adviceKeys) {
        const auto found = std::find_if(
            current.keys.begin(), current.keys.end(),
            [&key](const platform::OfferedKey& offeredKey) { return offeredKey.key == key; });
        const auto index = static_cast<std::size_t>(found - current.keys.begin());
        if (found != current.keys.end() &&
            std::find(advised.begin(), advised.end(), index) == advised.end()) {
            advised.push_back(index);
        }
    }
    // Advice holds for its own wait only.
    adviceKeys.clear();
}

// Replaces advice not yet used. The keys are copied, so the span need not outlive the call, and
// advisedText does not change until the next offer.
void PageInput::advise(std::span<const platform::Keystroke> keys) {
    adviceKeys.assign(keys.begin(), keys.end());
}

std::string PageInput::advisedText() const {
    std::string text;
    for (const std::size_t index : advised) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(index);
    }
    return text;
}

std::string PageInput::offerText() const {
    std::string text(waitKindName(current.kind));
    text += '\n';
    for (const platform::OfferedKey& key : current.keys) {
        text += utf8Of(key.caption) + '\t' + utf8Of(key.name) + '\n';
    }
    return text;
}

PageAnswer PageInput::pointerDown(int x, int y) {
    const platform::PointerPress meaning = platform::pointerPress(current, x, y);
    // A place that is no key press leaves the wait going, while a key press without a keystroke
    // still ends it.
    if (!meaning.isKeyPress) {
        return {};
    }
    return keyboard.press(meaning.keystroke);
}

PageAnswer PageInput::offeredKey(std::size_t index) {
    if (index >= current.keys.size()) {
        return {};
    }
    return keyboard.press(current.keys[index].key);
}

PageAnswer PageInput::type(std::string_view cp437) {
    PageAnswer answer;
    // A full queue does not stop the loop; the remaining characters are still tried. Empty text
    // gives an answer with nothing taken.
    for (const char c : cp437) {
        combine(answer, keyboard.press(platform::characterKeystroke(static_cast<std::uint8_t>(c))));
    }
    return answer;
}

PageAnswer PageInput::insertText(std::string_view utf8) {
    if (current.kind != platform::WaitKind::Line) {
        return {};
    }
    const screen::TypedText typed = screen::typeCp437(utf8);
    return refusing(type(typed.cp437), typed.dropped);
}

PageAnswer PageInput::edit(TextEdit editing) {
    if (current.kind != platform::WaitKind::Line) {
        return {};
    }
    switch (editing) {
    case TextEdit::DeleteBackward:
        return keyboard.press(Backspace);
    case TextEdit::DeleteForward:
        return keyboard.press(platform::scanKeystroke(platform::keys::ScanDelete));
    case TextEdit::LineBreak:
        break;
    }
    return keyboard.press(platform::characterKeystroke(platform::keys::Enter));
}

PageAnswer PageInput::compose(std::string_view utf8) {
    if (current.kind != platform::WaitKind::Line) {
        composed.clear();
        return {};
    }
    std::string now = screen::typedCp437(utf8);
    // Cut before the comparison, so that composed never holds more than was typed and the
    // Backspaces match it.
    now.resize(std::min(now.size(), ComposedLength));
    // The length of the common start. Going from "kisa" to "kissa" keeps 3 characters, sends one
    // Backspace and types "sa".
    const auto kept = static_cast<std::size_t>(
        std::mismatch(composed.begin(), composed.end(), now.begin(), now.end()).first -
        composed.begin());
    PageAnswer answer;
    // The Backspaces go into the queue ahead of the new characters, as the game reads them in that
    // order.
    for (std::size_t taken = kept; taken < composed.size(); ++taken) {
        combine(answer, keyboard.pressText(Backspace));
    }
    for (const char c : std::string_view(now).substr(kept)) {
        combine(answer,
                keyboard.pressText(platform::characterKeystroke(static_cast<std::uint8_t>(c))));
    }
    composed = std::move(now);
    return answer;
}

PageAnswer PageInput::endComposition(std::string_view utf8) {
    const PageAnswer answer = compose(utf8);
    // The text now stands for good: the next composition starts from nothing and does not erase
    // it.
    composed.clear();
    // The kind is tested here too, because compose ignores text outside a wait for a line and the
    // bell must then stay silent.
    return refusing(answer,
                    current.kind == platform::WaitKind::Line && screen::typeCp437(utf8).dropped);
}

bool PageInput::refusesKey(const KeyEvent& event) const {
    return current.kind == platform::WaitKind::Line && typesMissingCharacter(event);
}

} // namespace hosts::web
