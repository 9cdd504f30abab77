#include "hosts/key_translation.h"
#include "hosts/web/keyboard.h"
#include "hosts/web/page_input.h"
#include "platform/input_offer.h"
#include "platform/scan_codes.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace keys = platform::keys;
using hosts::web::Keyboard;
using hosts::web::PageInput;
using hosts::web::TextEdit;
using platform::InputOffer;
using platform::Keystroke;
using platform::WaitKind;

constexpr auto character = platform::characterKeystroke;
constexpr Keystroke Backspace = character(keys::Backspace);

std::vector<Keystroke> drain(Keyboard& keyboard) {
    std::vector<Keystroke> taken;
    while (const std::optional<Keystroke> keystroke = keyboard.next()) {
        taken.push_back(*keystroke);
    }
    return taken;
}

std::vector<Keystroke> typed(std::string_view cp437) {
    std::vector<Keystroke> strokes;
    for (const char c : cp437) {
        strokes.push_back(character(static_cast<std::uint8_t>(c)));
    }
    return strokes;
}

// What the game offers in its first choice of holds and in its first
// category menu, told to the headless host as it played.
struct GameOffers {
    InputOffer holds;
    InputOffer menu;
};

GameOffers firstTurnOffers() {
    const auto run = testing_support::runScripted("1 3 <Enter> 2 <Enter>");
    const std::vector<InputOffer>& offers = run.test->host.offers;
    EXPECT_EQ(offers.size(), 3U);
    return {offers.at(0), offers.at(2)};
}

TEST(PageInput, TellsThePageTheKindAndTheKeysInUtf8) {
    const GameOffers game = firstTurnOffers();
    Keyboard keyboard;
    PageInput input(keyboard);

    input.offer(game.holds);
    EXPECT_EQ(input.offerText(), "holds\n1\t\n2\t\n3\t\n4\t\n5\t\nHeitä\t\n");

    // All fifteen categories are open in the first turn, in the menu's order.
    input.offer(game.menu);
    const std::string menu = input.offerText();
    EXPECT_TRUE(menu.starts_with("category\n1\tYkköset (")) << menu;
    EXPECT_NE(menu.find("\n0\tNeljä samaa ("), std::string::npos) << menu;
    EXPECT_NE(menu.find("\nQ\tTäyskäsi ("), std::string::npos) << menu;
    const std::size_t lastLine = menu.rfind('\n', menu.size() - 2) + 1;
    EXPECT_TRUE(menu.substr(lastLine).starts_with("T\tSattuma (")) << menu;
    EXPECT_EQ(std::count(menu.begin(), menu.end(), '\n'), 16);

    input.offer({WaitKind::Line, {}, {}});
    EXPECT_EQ(input.offerText(), "line\n");
    input.offer({WaitKind::AnyKey, {}, {}});
    EXPECT_EQ(input.offerText(), "any-key\n");
}

TEST(PageInput, APressOnTheScreenIsTheKeyOfItsPlace) {
    const GameOffers game = firstTurnOffers();
    const InputOffer anyKey{WaitKind::AnyKey, {}, {}};
    struct PressCase {
        const char* name;
        const InputOffer& offer;
        Keyboard::Wait wait;
        int x;
        int y;
        std::vector<Keystroke> queued;
        bool wakes;
    };
    const PressCase cases[] = {
        {"die 3", game.holds, Keyboard::Wait::Event, 245, 55, {character('3')}, true},
        {"die 1's hold mark", game.holds, Keyboard::Wait::Event, 200, 30, {character('1')}, true},
        {"the throw caption", game.holds, Keyboard::Wait::Event, 222, 20, {character(13)}, true},
        {"between two dice", game.holds, Keyboard::Wait::Event, 215, 55, {}, false},
        {"the first menu line", game.menu, Keyboard::Wait::Event, 4, 8, {character('1')}, true},
        {"the last menu line",
         game.menu,
         Keyboard::Wait::Event,
         4,
         14 * 16 + 8,
         {character('t')},
         true},
        {"below the menu", game.menu, Keyboard::Wait::Event, 4, 15 * 16, {}, false},
        {"anywhere in the final wait", anyKey, Keyboard::Wait::KeyPress, 600, 470, {}, true},
        {"a die before the wait",
         game.holds,
         Keyboard::Wait::None,
         245,
         55,
         {character('3')},
         false},
    };
    for (const PressCase& c : cases) {
        Keyboard keyboard;
        PageInput input(keyboard);
        input.offer(c.offer);
        keyboard.beginWait(c.wait);
        const auto outcome = input.pointerDown(c.x, c.y);
        EXPECT_EQ(outcome.wakes, c.wakes) << c.name;
        EXPECT_EQ(outcome.taken, c.wakes || !c.queued.empty()) << c.name;
        EXPECT_FALSE(outcome.dropped) << c.name;
        EXPECT_EQ(drain(keyboard), c.queued) << c.name;
    }
}

// The coach's advice names keystrokes; the page marks its own keys for them.
TEST(PageInput, TheAdvisedKeysAreTheOffersKeysInPressOrderForTheirWaitOnly) {
    const GameOffers game = firstTurnOffers();
    Keyboard keyboard;
    PageInput input(keyboard);
    struct AdviceCase {
        const char* name;
        const InputOffer& offer;
        std::vector<Keystroke> keys;
        std::string advised;
    };
    const AdviceCase cases[] = {
        {"dice 5 and 2, then the throw",
         game.holds,
         {character('5'), character('2'), character(keys::Enter)},
         "4 1 5"},
        {"the throw alone", game.holds, {character(keys::Enter)}, "5"},
        {"the last category", game.menu, {character('t')}, "14"},
        {"a key the wait does not offer, and one twice",
         game.holds,
         {character('9'), character('3'), character('3')},
         "2"},
        {"no advice", game.menu, {}, ""},
    };
    for (const AdviceCase& c : cases) {
        input.advise(c.keys);
        input.offer(c.offer);
        EXPECT_EQ(input.advisedText(), c.advised) << c.name;
    }
    // A wait the coach says nothing of (it was turned off) marks nothing.
    input.advise(std::vector<Keystroke>{character('1')});
    input.offer(game.holds);
    input.offer(game.holds);
    EXPECT_EQ(input.advisedText(), "");
}

TEST(PageInput, TheKeysOfTheOfferShareTheQueueOfFifteen) {
    const GameOffers game = firstTurnOffers();
    Keyboard keyboard;
    PageInput input(keyboard);
    input.offer(game.menu);
    keyboard.beginWait(Keyboard::Wait::KeyPress);

    // The eleventh key of the menu is the full house's.
    EXPECT_TRUE(input.offeredKey(10).wakes);
    EXPECT_EQ(drain(keyboard), std::vector{character('q')});
    const auto beyond = input.offeredKey(15);
    EXPECT_FALSE(beyond.wakes || beyond.taken);

    for (std::size_t i = 0; i < platform::KeyQueueCapacity; ++i) {
        EXPECT_FALSE(input.pointerDown(4, 8).dropped) << i;
    }
    const auto full = input.offeredKey(0);
    EXPECT_TRUE(full.dropped);
    EXPECT_TRUE(full.wakes);
    EXPECT_EQ(drain(keyboard).size(), platform::KeyQueueCapacity);
}

TEST(PageInput, TheDeviceKeyboardTypesIntoTheLineOnly) {
    Keyboard keyboard;
    PageInput input(keyboard);
    keyboard.beginWait(Keyboard::Wait::Event);
    input.offer({WaitKind::Line, {}, {}});

    // A character with no code page 437 form types nothing, as its key does.
    EXPECT_TRUE(input.insertText("Pöllö €Ä").wakes);
    EXPECT_EQ(drain(keyboard), typed("P\x94ll\x94 \x8E"));
    input.edit(TextEdit::DeleteBackward);
    input.edit(TextEdit::DeleteForward);
    input.edit(TextEdit::LineBreak);
    EXPECT_EQ(drain(keyboard), (std::vector{Backspace, platform::scanKeystroke(keys::ScanDelete),
                                            character(keys::Enter)}));
    const auto nothing = input.insertText("€");
    EXPECT_FALSE(nothing.wakes);
    EXPECT_TRUE(drain(keyboard).empty());

    // After the line, the field's late events reach nothing: in the final
    // wait they would end the game.
    input.offer({WaitKind::AnyKey, {}, {}});
    keyboard.beginWait(Keyboard::Wait::KeyPress);
    EXPECT_FALSE(input.insertText("x").wakes);
    EXPECT_FALSE(input.edit(TextEdit::LineBreak).wakes);
    EXPECT_FALSE(input.compose("x").wakes);
    EXPECT_TRUE(drain(keyboard).empty());
}

// The name takes the characters code page 437 has; one it lacks is dropped
// and the bell sounds, as for a key the line refuses, whether it comes as
// text, as the end of a composition or as a key. Elsewhere nothing rings.
TEST(PageInput, TheNameRefusesWhatTheCodePageLacksWithTheBell) {
    using hosts::web::KeyEvent;
    Keyboard keyboard;
    PageInput input(keyboard);
    input.offer({WaitKind::Line, {}, {}});

    struct TextCase {
        const char* what;
        std::string_view text;
        std::string_view cp437;
        bool rings;
    };
    const TextCase texts[] = {
        {"letters it has", "P\u00F6ll\u00F6", "P\x94ll\x94", false},
        {"a character it lacks among them", "M\u20ACb", "Mb", true},
        {"only characters it lacks", "\u20AC\U0001F3B2", "", true},
        {"a combining mark left over", "x\u0308", "x", true},
        {"a malformed byte", "a\xC3", "a", true},
    };
    for (const TextCase& c : texts) {
        const auto answer = input.insertText(c.text);
        EXPECT_EQ(answer.dropped, c.rings) << c.what;
        EXPECT_EQ(drain(keyboard), typed(c.cp437)) << c.what;
    }
    // A composition rings once it ends, not while it goes on.
    EXPECT_FALSE(input.compose("a\u20AC").dropped);
    EXPECT_TRUE(input.endComposition("a\u20AC").dropped);
    EXPECT_FALSE(input.endComposition("ab").dropped);
    drain(keyboard);

    struct KeyCase {
        const char* what;
        KeyEvent event;
        bool refused;
    };
    const KeyCase keysTyped[] = {
        {"a character it lacks", {.key = "\u20AC"}, true},
        {"the same by AltGr",
         {.key = "\u20AC", .control = true, .alt = true, .altGraph = true},
         true},
        {"a held one", {.key = "\u20AC", .repeat = true}, true},
        {"a letter it has", {.key = "\u00E4"}, false},
        {"a named key", {.key = "Enter"}, false},
        {"a shortcut", {.key = "\u20AC", .control = true}, false},
        {"Alt with it", {.key = "\u20AC", .alt = true}, false},
        {"a key of a composition", {.key = "\u20AC", .composing = true}, false},
        {"a dead key", {.key = "Dead"}, false},
    };
    for (const KeyCase& c : keysTyped) {
        EXPECT_EQ(input.refusesKey(c.event), c.refused) << c.what;
    }

    // Outside the name nothing is typed, and nothing rings.
    input.offer({WaitKind::Holds, {}, {}});
    EXPECT_FALSE(input.insertText("\u20AC").dropped);
    EXPECT_FALSE(input.endComposition("\u20AC").dropped);
    EXPECT_FALSE(input.refusesKey({.key = "\u20AC"}));
}

TEST(PageInput, ACompositionTypesOnlyWhatChanged) {
    Keyboard keyboard;
    PageInput input(keyboard);
    input.offer({WaitKind::Line, {}, {}});

    const auto step = [&](std::string_view text, bool ends = false) {
        if (ends) {
            input.endComposition(text);
        } else {
            input.compose(text);
        }
        return drain(keyboard);
    };
    EXPECT_EQ(step("a"), typed("a"));
    // The input method turns a into ä: one Backspace, then the new letter.
    EXPECT_EQ(step("ä"), (std::vector{Backspace, character(0x84)}));
    EXPECT_EQ(step("äk"), typed("k"));
    EXPECT_EQ(step("äkö"), typed("\x94"));
    EXPECT_EQ(step("äk"), std::vector{Backspace});
    // Committing what is shown already types nothing more.
    EXPECT_EQ(step("äk", true), std::vector<Keystroke>{});
    // The next composition starts after the committed one.
    EXPECT_EQ(step("ö"), typed("\x94"));
    EXPECT_EQ(step("öy", true), typed("y"));
    EXPECT_EQ(step("€"), std::vector<Keystroke>{});
    // A new wait forgets a composition cut short by the last one.
    EXPECT_EQ(step("ab"), typed("ab"));
    input.offer({WaitKind::Line, {}, {}});
    EXPECT_EQ(step("abc"), typed("abc"));
}

// The line the game's echo shows once it has read every queued keystroke:
// a Backspace takes back the last character, any other is typed after it.
std::string lineOf(const std::vector<Keystroke>& keystrokes) {
    std::string line;
    for (const Keystroke& keystroke : keystrokes) {
        if (keystroke == Backspace) {
            if (!line.empty()) {
                line.pop_back();
            }
        } else {
            line.push_back(static_cast<char>(keystroke.character));
        }
    }
    return line;
}

TEST(PageInput, ACompositionOfAnyLengthTypesExactlyItsCommittedText) {
    const std::string letters39 = "abcdefghijklmnopqrstuvwxyzabcdefghijklm";
    struct Case {
        const char* what;
        std::string before;   // typed on the keyboard ahead of the composition
        std::string spelled;  // composed letter by letter
        std::string replaced; // what the input method commits in its place
        std::string stored;   // cp437
    };
    const std::vector<Case> cases{
        {"a correction of the whole word", "", "Kristiina", "Christina", "Christina"},
        {"39 letters replaced", "", letters39, "Nimi", "Nimi"},
        {"39 letters replaced by 39 others", "", letters39, std::string(39, 'x'),
         std::string(39, 'x')},
        {"after fifteen keys typed ahead", std::string(15, 'k'), "Kristiina", "Christina",
         std::string(15, 'k') + "Christina"},
        {"letters of code page 437's upper half", "", "Pollo", "Pöllö", "P\x94ll\x94"},
        {"a composition longer than the line", "", std::string(300, 'a'), std::string(300, 'b'),
         std::string(255, 'b')},
    };
    for (const Case& test : cases) {
        Keyboard keyboard;
        PageInput input(keyboard);
        input.offer({WaitKind::Line, {}, {}});
        keyboard.beginWait(Keyboard::Wait::Event);
        for (const char c : test.before) {
            keyboard.keyDown({std::string_view(&c, 1)});
        }
        // The game reads nothing until the page's events are over: every
        // keystroke waits in the queue at once.
        std::string shown;
        for (const char c : test.spelled) {
            shown.push_back(c);
            EXPECT_FALSE(input.compose(shown).dropped) << test.what;
        }
        const auto committed = input.endComposition(test.replaced);
        EXPECT_FALSE(committed.dropped) << test.what;
        EXPECT_TRUE(committed.wakes) << test.what;
        EXPECT_EQ(lineOf(drain(keyboard)), test.stored) << test.what;
    }
}

} // namespace
