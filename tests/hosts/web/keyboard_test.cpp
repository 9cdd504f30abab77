/*
 * Checks how a browser's key events become keystrokes for the game, first the translation alone
 * and then the keyboard that queues its results. translateKeyEvent is compared with tables of
 * expected results: a keystroke, a full-screen request or nothing. Keyboard holds the state, which
 * is a bounded queue that keyDown fills and next empties, and the kind of wait. beginWait has to
 * come before the press, because keyDown judges at once whether that press ends the wait. Its
 * outcome also says whether the key was taken, was dropped or toggles full screen.
 */
#include "hosts/web/keyboard.h"
#include "platform/scan_codes.h"
#include "tests/support/key_translations.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using hosts::KeyAction;
using hosts::KeyTranslation;
using hosts::web::Keyboard;
using hosts::web::KeyEvent;
using hosts::web::translateKeyEvent;
using platform::Keystroke;

using testing_support::delivers;
using testing_support::fullscreen;
using testing_support::ignored;
using testing_support::scanCode;

KeyEvent plain(std::string_view key) {
    return {.key = key};
}
KeyEvent withControl(std::string_view key) {
    return {.key = key, .control = true};
}
KeyEvent withAlt(std::string_view key) {
    return {.key = key, .alt = true};
}
// AltGr as Windows reports it: Control and Alt as well.
KeyEvent withAltGraph(std::string_view key) {
    return {.key = key, .control = true, .alt = true, .altGraph = true};
}
KeyEvent repeated(std::string_view key) {
    return {.key = key, .repeat = true};
}

struct KeyCase {
    const char* name;
    KeyEvent event;
    KeyTranslation expected;
};

TEST(TranslateKeyEvent, GivesThePcKeyboardsKeystrokes) {
    // Pairs the PC key's name with the name the browser gives it. They differ for the arrows and
    // the page keys: "Up" is "ArrowUp" and "PgDn" is "PageDown".
    const std::vector<std::pair<std::string_view, std::string_view>> browserKeys{
        {"Enter", "Enter"},   {"Escape", "Escape"},  {"Backspace", "Backspace"},
        {"Tab", "Tab"},       {"F1", "F1"},          {"F2", "F2"},
        {"F3", "F3"},         {"F4", "F4"},          {"F5", "F5"},
        {"F6", "F6"},         {"F7", "F7"},          {"F8", "F8"},
        {"F9", "F9"},         {"F10", "F10"},        {"F11", "F11"},
        {"F12", "F12"},       {"Home", "Home"},      {"Up", "ArrowUp"},
        {"PgUp", "PageUp"},   {"Left", "ArrowLeft"}, {"Right", "ArrowRight"},
        {"End", "End"},       {"Down", "ArrowDown"}, {"PgDn", "PageDown"},
        {"Insert", "Insert"}, {"Delete", "Delete"},
    };
    testing_support::checkEveryPcKey(browserKeys,
                                     [](std::string_view key, const KeyTranslation& expected) {
                                         EXPECT_EQ(translateKeyEvent(plain(key)), expected);
                                     });
}

TEST(TranslateKeyEvent, GivesTheKeystrokeTheWindowWouldGive) {
    namespace keys = platform::keys;
    // Letters outside ASCII are expected as their code page 437 bytes, and Control with a letter
    // as its place in the alphabet: A gives 1 and Z gives 26. AltGr events carry Control and Alt
    // too, yet "@" must be delivered, so altGraph has to outweigh both; the same two modifiers
    // without it give nothing. "\xC3" is the first byte of a two-byte UTF-8 character whose second
    // byte is absent.
    const KeyCase cases[] = {
        {"a letter", plain("a"), delivers('a')},
        {"a capital", plain("A"), delivers('A')},
        {"a blank", plain(" "), delivers(' ')},
        {"ä", plain("ä"), delivers(0x84)},
        {"ö", plain("ö"), delivers(0x94)},
        {"Ä", plain("Ä"), delivers(0x8E)},
        {"Ö", plain("Ö"), delivers(0x99)},
        {"å", plain("å"), delivers(0x86)},
        {"Å", plain("Å"), delivers(0x8F)},
        {"é", plain("é"), delivers(0x82)},
        {"no code page 437 form", plain("€"), ignored},
        {"AltGr+2 on a Finnish layout", withAltGraph("@"), delivers('@')},
        {"AltGr+E", withAltGraph("€"), ignored},
        {"Control+Enter", withControl("Enter"), delivers(keys::Enter)},
        {"Control+A", withControl("a"), delivers(1)},
        {"Control+C", withControl("c"), delivers(keys::ControlC)},
        {"Control+Shift+C", withControl("C"), delivers(keys::ControlC)},
        {"Control+Z", withControl("z"), delivers(26)},
        {"Control with a digit", withControl("1"), ignored},
        {"Control with ä", withControl("ä"), ignored},
        {"Control+Alt+C without AltGr", {.key = "c", .control = true, .alt = true}, ignored},
        {"Alt with a letter", withAlt("a"), ignored},
        {"Meta with a letter", {.key = "a", .meta = true}, ignored},
        {"Alt+Enter", withAlt("Enter"), fullscreen},
        {"AltGr+Enter", withAltGraph("Enter"), delivers(keys::Enter)},
        {"Shift alone", plain("Shift"), ignored},
        {"a dead key", plain("Dead"), ignored},
        {"an unidentified key", plain("Unidentified"), ignored},
        {"a key of a composition", {.key = "a", .composing = true}, ignored},
        {"a name it does not know", plain("CapsLock"), ignored},
        {"malformed UTF-8", plain("\xC3"), ignored},
        {"nothing", plain(""), ignored},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(translateKeyEvent(c.event), c.expected) << c.name;
    }
}

// Empties the queue as it reads, so a second call without new keys returns nothing.
std::vector<Keystroke> drain(Keyboard& keyboard) {
    std::vector<Keystroke> taken;
    while (const std::optional<Keystroke> keystroke = keyboard.next()) {
        taken.push_back(*keystroke);
    }
    return taken;
}

TEST(WebKeyboard, QueuesFifteenKeysAndDropsTheNextWithTheBell) {
    Keyboard keyboard;
    // Sixteen letters, one more than the queue holds: indexes 0 to 14 are queued and index 15 is
    // dropped.
    const std::string typed = "abcdefghijklmnop";
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto outcome = keyboard.keyDown(plain(typed.substr(i, 1)));
        // A key dropped by a full queue still counts as taken.
        EXPECT_TRUE(outcome.taken);
        EXPECT_EQ(outcome.dropped, i >= platform::KeyQueueCapacity) << i;
    }
    const std::vector<Keystroke> taken = drain(keyboard);
    ASSERT_EQ(taken.size(), 15U);
    for (std::size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].character, static_cast<std::uint8_t>(typed[i]));
    }
    EXPECT_TRUE(keyboard.empty());
}

TEST(WebKeyboard, AnyKeyEndsAnEventWaitButOnlyAPressEndsAKeyPressWait) {
    // Waking and queuing are separate results. Shift alone ends both kinds of wait but queues
    // nothing, while a repeat queues its letter and ends the event wait but not the key press
    // wait.
    struct WaitCase {
        const char* name;
        KeyEvent event;
        bool endsEventWait;
        bool endsKeyPressWait;
        std::size_t queued;
    };
    const WaitCase cases[] = {
        {"a letter", plain("a"), true, true, 1},
        {"a repeat", repeated("a"), true, false, 1},
        {"Shift alone", plain("Shift"), true, true, 0},
        {"a dead key", plain("Dead"), true, true, 0},
        {"a key of a composition", {.key = "a", .composing = true}, true, false, 0},
        {"Alt+Enter", withAlt("Enter"), true, false, 0},
    };
    for (const WaitCase& c : cases) {
        for (const Keyboard::Wait wait :
             {Keyboard::Wait::None, Keyboard::Wait::Event, Keyboard::Wait::KeyPress}) {
            // A fresh keyboard for each pair of case and wait, so no queued key or earlier wait
            // carries over.
            Keyboard keyboard;
            keyboard.beginWait(wait);
            const bool expected = wait == Keyboard::Wait::Event      ? c.endsEventWait
                                  : wait == Keyboard::Wait::KeyPress ? c.endsKeyPressWait
                                                                     : false;
            EXPECT_EQ(keyboard.keyDown(c.event).wakes, expected)
                << c.name << " in wait " << static_cast<int>(wait);
            // The count is the same in all three waits: a key that ends a wait is still left in
            // the queue for the game to read.
            EXPECT_EQ(drain(keyboard).size(), c.queued) << c.name;
        }
    }
}

TEST(WebKeyboard, AltEnterTogglesFullScreenOncePerPress) {
    Keyboard keyboard;
    const auto pressed = keyboard.keyDown(withAlt("Enter"));
    EXPECT_TRUE(pressed.fullscreen);
    EXPECT_TRUE(pressed.taken);
    // The repeat of a held Alt+Enter is taken but must not ask for full screen again, or holding
    // the keys would switch it back and forth.
    const auto held = keyboard.keyDown({.key = "Enter", .alt = true, .repeat = true});
    EXPECT_FALSE(held.fullscreen);
    EXPECT_TRUE(held.taken);
    EXPECT_TRUE(keyboard.empty());
}

TEST(WebKeyboard, KeysTheGameDoesNotTakeAreLeftToTheBrowser) {
    Keyboard keyboard;
    EXPECT_FALSE(keyboard.keyDown(plain("Shift")).taken);
    EXPECT_FALSE(keyboard.keyDown(withControl("1")).taken);
    // F5 commonly reloads a page, so it matters that the game claims it. Shift and Control+1 give
    // no keystroke, and with no wait begun they are not taken.
    EXPECT_TRUE(keyboard.keyDown(plain("F5")).taken);
    EXPECT_TRUE(keyboard.keyDown(plain("Backspace")).taken);
}

} // namespace
