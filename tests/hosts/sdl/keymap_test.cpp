/*
 * Checks two translations with tables of cases: SDL key presses with their modifiers, and UTF-8
 * text input, both turned into the keystrokes of a PC keyboard. The two divide the work: a key
 * press gives Enter, control codes, scan codes and the fullscreen toggle, while printable
 * characters come from text alone. The key tests compare one whole KeyTranslation a row, with
 * ignored standing for a press that gives nothing. The text test compares the list of keystrokes
 * and also whether something was dropped on the way.
 */
#include "hosts/sdl/keymap.h"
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
using hosts::sdl::translateKeyDown;
using hosts::sdl::translateText;
using platform::Keystroke;

using testing_support::delivers;
using testing_support::fullscreen;
using testing_support::ignored;
using testing_support::scanCode;

// One row of the key press tables. The modifiers are SDL's KMOD bits, joined with | when several
// keys are held, and the name appears in a failure's message.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    std::uint16_t modifiers;
    KeyTranslation expected;
};

TEST(TranslateKeyDown, GivesThePcKeyboardsKeystrokes) {
    // The names tie each SDL key to its expected translation, which the shared helper hands to the
    // lambda below, so a name must be spelled as the helper knows it.
    const std::vector<std::pair<std::string_view, SDL_Keycode>> sdlKeys{
        {"Enter", SDLK_RETURN},  {"Escape", SDLK_ESCAPE}, {"Backspace", SDLK_BACKSPACE},
        {"Tab", SDLK_TAB},       {"F1", SDLK_F1},         {"F2", SDLK_F2},
        {"F3", SDLK_F3},         {"F4", SDLK_F4},         {"F5", SDLK_F5},
        {"F6", SDLK_F6},         {"F7", SDLK_F7},         {"F8", SDLK_F8},
        {"F9", SDLK_F9},         {"F10", SDLK_F10},       {"F11", SDLK_F11},
        {"F12", SDLK_F12},       {"Home", SDLK_HOME},     {"Up", SDLK_UP},
        {"PgUp", SDLK_PAGEUP},   {"Left", SDLK_LEFT},     {"Right", SDLK_RIGHT},
        {"End", SDLK_END},       {"Down", SDLK_DOWN},     {"PgDn", SDLK_PAGEDOWN},
        {"Insert", SDLK_INSERT}, {"Delete", SDLK_DELETE},
    };
    testing_support::checkEveryPcKey(sdlKeys, [](SDL_Keycode key, const KeyTranslation& expected) {
        EXPECT_EQ(translateKeyDown(key, KMOD_NONE), expected);
    });
}

TEST(TranslateKeyDown, KeysWithoutText) {
    namespace keys = platform::keys;
    // Control with a letter gives the letter's place in the alphabet: A is 1, C is 3, Z is 26.
    // Shift does not change that, but Alt held as well cancels it, and a digit has no control
    // code. Shift leaves Enter at 13 and Left at its plain scan code.
    const KeyCase cases[] = {
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, delivers(13)},
        {"Shift+Enter", SDLK_RETURN, KMOD_LSHIFT, delivers(13)},
        {"Shift+Left", SDLK_LEFT, KMOD_RSHIFT, scanCode(keys::ScanLeft)},
        {"Control+A", SDLK_a, KMOD_LCTRL, delivers(1)},
        {"Control+C", SDLK_c, KMOD_LCTRL, delivers(keys::ControlC)},
        {"right Control+C", SDLK_c, KMOD_RCTRL, delivers(3)},
        {"Control+Shift+C", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, delivers(3)},
        {"Control+Z", SDLK_z, KMOD_LCTRL, delivers(26)},
        {"Control+Alt+C is no control code", SDLK_c, KMOD_LCTRL | KMOD_LALT, ignored},
        {"Control+digit", SDLK_1, KMOD_LCTRL, ignored},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translateKeyDown(c.key, c.modifiers), c.expected);
    }
}

// The character of these keys arrives as text input: taking it from the key
// press as well would type it twice.
TEST(TranslateKeyDown, CharacterKeysAndModifiersGiveNothing) {
    // Shift, Control and Alt alone come with their own modifier bit set, so that bit without a
    // letter or Enter must give nothing either.
    const KeyCase cases[] = {
        {"letter", SDLK_q, KMOD_NONE, ignored},
        {"Shift+letter", SDLK_q, KMOD_LSHIFT, ignored},
        {"digit", SDLK_1, KMOD_NONE, ignored},
        {"space", SDLK_SPACE, KMOD_NONE, ignored},
        {"keypad digit", SDLK_KP_5, KMOD_NUM, ignored},
        {"Alt+letter", SDLK_x, KMOD_LALT, ignored},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, ignored},
        {"Control alone", SDLK_RCTRL, KMOD_RCTRL, ignored},
        {"Alt alone", SDLK_LALT, KMOD_LALT, ignored},
        {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, ignored},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translateKeyDown(c.key, c.modifiers), c.expected);
    }
}

// Alt wins over the 13 that Enter otherwise delivers, with either Alt key, either Enter, and Shift
// held or not.
TEST(TranslateKeyDown, AltEnterTogglesFullscreenInsteadOfEnter) {
    const KeyCase cases[] = {
        {"left Alt", SDLK_RETURN, KMOD_LALT, fullscreen},
        {"right Alt", SDLK_RETURN, KMOD_RALT, fullscreen},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_LALT, fullscreen},
        {"Shift+Alt", SDLK_RETURN, KMOD_LALT | KMOD_LSHIFT, fullscreen},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translateKeyDown(c.key, c.modifiers), c.expected);
    }
}

// Keeps the order of the codes and sets the second field of each keystroke to 0, so comparing the
// lists checks order and count too.
std::vector<Keystroke> characters(std::initializer_list<std::uint8_t> codes) {
    std::vector<Keystroke> keystrokes;
    for (const std::uint8_t code : codes) {
        keystrokes.push_back({code, 0});
    }
    return keystrokes;
}

TEST(TranslateText, Utf8BecomesCodePage437) {
    struct TextCase {
        const char* name;
        std::string text;
        std::vector<Keystroke> expected;
        // Whether something typed was dropped, which the name entry rings for.
        bool dropped = false;
    };
    // A letter and its combining mark become one code: a with U+0308 gives 0x84. When no such form
    // exists the letter stays and only the mark is dropped, so x with U+0308 gives x and sets the
    // flag. A raw 0x84 byte is no valid start in UTF-8 and must not pass through as the ä it would
    // be in code page 437. Empty text gives no keystrokes but drops nothing. In new rows, a hex
    // escape swallows any hex digits after it: "\x84x" ends at the x, but "\x84a" would not.
    const TextCase cases[] = {
        {"lower-case letter as typed", "q", characters({'q'})},
        {"upper-case letter as typed", "Q", characters({'Q'})},
        {"digit", "5", characters({'5'})},
        {"blank", " ", characters({' '})},
        {"tilde", "~", characters({'~'})},
        {"ä", "ä", characters({0x84})},
        {"ö", "ö", characters({0x94})},
        {"Ä", "Ä", characters({0x8E})},
        {"Ö", "Ö", characters({0x99})},
        {"å", "å", characters({0x86})},
        {"Å", "Å", characters({0x8F})},
        {"é", "é", characters({0x82})},
        {"ü", "ü", characters({0x81})},
        {"several characters in one event", "Äö!", characters({0x8E, 0x94, '!'})},
        {"decomposed ä and ö", "a\u0308o\u0308", characters({0x84, 0x94})},
        {"decomposed Å and é", "A\u030Ae\u0301", characters({0x8F, 0x82})},
        {"a mark the letter has no form with", "x\u0308", characters({'x'}), true},
        {"a mark with nothing before it", "\u0308a", characters({'a'}), true},
        {"no code page 437 form", "€", {}, true},
        {"four-byte character", "\xF0\x9F\x8E\xB2", {}, true},
        {"dropped character between kept ones", "a€b", characters({'a', 'b'}), true},
        {"delete character", "\x7F", {}, true},
        {"truncated sequence", "\xC3", {}, true},
        {"stray continuation byte", "\x84x", characters({'x'}), true},
        {"empty", "", {}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const hosts::sdl::TranslatedText translated = translateText(c.text);
        // EXPECT rather than ASSERT, so a row with wrong keystrokes still has its flag checked and
        // the later rows still run.
        EXPECT_EQ(translated.keystrokes, c.expected);
        EXPECT_EQ(translated.dropped, c.dropped);
    }
}

} // namespace
