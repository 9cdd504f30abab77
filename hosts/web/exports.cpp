// Jatsi in a web page: the functions the page calls. One instance of the
// module plays one game; the page makes a fresh one for the next.
#include "coach/mode.h"
#include "game/main_sequence.h"
#include "hosts/web/imports.h"
#include "hosts/web/web_host.h"
#include "record/recorder.h"
#include "speech/hear_again.h"
#include "state/adviser_bytes.h"
#include "state/game.h"
#include "state/wait.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#define JATSI_EXPORT(name) __attribute__((export_name(name)))

namespace {

using hosts::web::PageAnswer;

hosts::web::WebHost host;

// The game that runs, from jatsi_run on.
game::Game* runningGame = nullptr;

// The coach, which runs in a module of its own that the page loads only
// when the player turns it on: each of its calls goes to the page as bytes
// and is answered at once (imports::coachCall). Whether the page has the
// coach on, its module attached to this game with its table.
std::vector<std::uint8_t> callCoach(std::span<const std::uint8_t> request) {
    std::vector<std::uint8_t> answer(
        hosts::web::imports::coachCall(request.data(), request.size()));
    if (!answer.empty()) {
        hosts::web::imports::coachAnswer(answer.data());
    }
    return answer;
}
game::AdviserOverBytes theCoach(callCoach);
bool coachOn = false;
// How the coach speaks up, from the next wait on; the page sets it before
// the coach's module comes, too, and the coach is told it as it is attached.
coach::Mode coachMode = coach::Mode::Always;

// The record of each game, kept as it ends: its line goes to the page,
// which stores it.
std::optional<record::GameRecorder> recorder;

void keepGame(record::GameRecord& kept) {
    kept.gameVersion = JATSI_VERSION;
    std::array<char, 64> ended{};
    const std::size_t length = hosts::web::imports::localTime(ended.data(), ended.size());
    kept.ended.assign(ended.data(), std::min(length, ended.size()));
    const std::string line = record::recordLine(kept);
    hosts::web::imports::recordGame(line.data(), line.size());
}

// The advice of the wait that goes on, which the player asked for.
void showAsked() {
    if (!coachOn || runningGame == nullptr) {
        return;
    }
    if (const std::optional<game::CoachAdvice> advice = theCoach.asked(runningGame->state)) {
        const std::string spoken = game::adviceAsked(*runningGame, *advice);
        host.adviseAsked({advice->text, advice->keys, spoken});
    }
}

// The coach's module is told the mode by number, as the page's constants
// give it.
void tellMode() {
    theCoach.setMode(runningGame != nullptr ? runningGame->state : game::GameState{},
                     static_cast<std::uint8_t>(coachMode));
}

// The game's adviser, and H the coach's, as the switch and the mode have
// them.
void adviseIfOn() {
    if (runningGame != nullptr) {
        runningGame->adviser = coachOn ? &theCoach : nullptr;
    }
    host.askFor(coachOn && coachMode == coach::Mode::Ask ? showAsked : std::function<void()>());
}

// The page writes event.key here, UTF-8, before it calls jatsi_key_down,
// and the text of the name field's input event before jatsi_text_input: room
// for a whole line of the name entry, and more.
std::array<char, 1024> keyText{};

// The text jatsi_offer gives the page, kept until it asks again, and the
// same for jatsi_advised_keys.
std::string offerText;
std::string advisedText;
// The text jatsi_introduction gives the page.
std::string introductionText;

// What jatsi_key_down and the page's other input answer, one bit each.
constexpr std::uint32_t KeyTaken = 1;
constexpr std::uint32_t KeyFullscreen = 2;
constexpr std::uint32_t KeyWakes = 4;

// What an input event of the name field does, for jatsi_text_input.
enum TextInput : std::uint32_t {
    TextInsert,
    TextDeleteBackward,
    TextDeleteForward,
    TextLineBreak,
    TextCompose,
    TextEndComposition,
};

struct Constant {
    std::string_view name;
    long value;
};

// The numbers the page must agree on with this build, by name: the errno
// values of this C library (not the build machine's), the answer bits of a
// key event, the room for its key, and the coach's modes.
constexpr std::array Constants{
    Constant{"EACCES", EACCES},
    Constant{"EAGAIN", EAGAIN},
    Constant{"EBADF", EBADF},
    Constant{"EEXIST", EEXIST},
    Constant{"EINVAL", EINVAL},
    Constant{"EIO", EIO},
    Constant{"ENOENT", ENOENT},
    Constant{"ENOLCK", ENOLCK},
    Constant{"ENOSPC", ENOSPC},
    Constant{"ENOSYS", ENOSYS},
    Constant{"KEY_TAKEN", KeyTaken},
    Constant{"KEY_FULLSCREEN", KeyFullscreen},
    Constant{"KEY_WAKES", KeyWakes},
    Constant{"KEY_TEXT_CAPACITY", static_cast<long>(keyText.size())},
    Constant{"TEXT_INSERT", TextInsert},
    Constant{"TEXT_DELETE_BACKWARD", TextDeleteBackward},
    Constant{"TEXT_DELETE_FORWARD", TextDeleteForward},
    Constant{"TEXT_LINE_BREAK", TextLineBreak},
    Constant{"TEXT_COMPOSE", TextCompose},
    Constant{"TEXT_END_COMPOSITION", TextEndComposition},
    Constant{"COACH_ALWAYS", static_cast<long>(coach::Mode::Always)},
    Constant{"COACH_ASK", static_cast<long>(coach::Mode::Ask)},
    Constant{"COACH_TUTOR", static_cast<long>(coach::Mode::Tutor)},
};

// The decimal digits of a value of at least 0.
constexpr std::size_t digitCount(long value) {
    std::size_t count = 1;
    for (; value >= 10; value /= 10) {
        ++count;
    }
    return count;
}

constexpr std::size_t ConstantsLength = [] {
    std::size_t length = 0;
    for (const Constant& constant : Constants) {
        length += constant.name.size() + 1 + digitCount(constant.value) + 1;
    }
    return length;
}();

// Constants as the page reads them, "NAME=value" lines, written by the
// compiler: made at run time, the text took some 0.5 ms before the first
// frame, most of it the browser compiling the string functions it called.
constexpr std::array<char, ConstantsLength + 1> ConstantsText = [] {
    std::array<char, ConstantsLength + 1> text{};
    std::size_t at = 0;
    for (const Constant& constant : Constants) {
        for (const char letter : constant.name) {
            text[at++] = letter;
        }
        text[at++] = '=';
        long value = constant.value;
        const std::size_t digits = digitCount(value);
        for (std::size_t place = digits; place > 0; --place) {
            text[at + place - 1] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        at += digits;
        text[at++] = '\n';
    }
    return text;
}();
static_assert(std::all_of(Constants.begin(), Constants.end(),
                          [](const Constant& constant) { return constant.value >= 0; }));

std::uint32_t answerOf(const PageAnswer& answer) {
    return (answer.taken ? KeyTaken : 0U) | (answer.fullscreen ? KeyFullscreen : 0U) |
           (answer.wakes ? KeyWakes : 0U);
}

PageAnswer textInput(hosts::web::PageInput& input, std::uint32_t kind, std::string_view text) {
    using hosts::web::TextEdit;
    switch (kind) {
    case TextInsert:
        return input.insertText(text);
    case TextDeleteBackward:
        return input.edit(TextEdit::DeleteBackward);
    case TextDeleteForward:
        return input.edit(TextEdit::DeleteForward);
    case TextLineBreak:
        return input.edit(TextEdit::LineBreak);
    case TextCompose:
        return input.compose(text);
    case TextEndComposition:
        return input.endComposition(text);
    default:
        return {};
    }
}

std::string_view keyTextOf(std::uint32_t length) {
    return {keyText.data(), std::min<std::size_t>(length, keyText.size())};
}

// Asyncify keeps the unwound call stack here while the game waits: a word
// with the position it has reached, a word with its end, then the room. The
// page asks for it once, before the game starts.
struct AsyncifyData {
    std::uint32_t position = 0;
    std::uint32_t end = 0;
    std::array<std::uint8_t, 64 * 1024> stack{};
};
AsyncifyData asyncifyData;

} // namespace

extern "C" {

// Plays the game; it ends through exit_game.
JATSI_EXPORT("jatsi_run") void jatsiRun() {
    const auto game = std::make_unique<game::Game>(host);
    runningGame = game.get();
    host.hearAgainFrom(runningGame);
    recorder.emplace(keepGame);
    runningGame->recorder = &*recorder;
    adviseIfOn();
    game::runGame(*game);
}

// The coach on (1) or off (0) from the next wait on. On, the page has the
// coach's module attached to this game, its table taken, and answers
// coach_call; off, the coach is told it missed the game from here.
JATSI_EXPORT("jatsi_coach_switch") void jatsiCoachSwitch(int on) {
    if (coachOn && on == 0) {
        theCoach.switchedOff(runningGame != nullptr ? runningGame->state : game::GameState{});
        // What it told is no longer shown, nor heard again once it is back.
        if (runningGame != nullptr) {
            runningGame->lastAdvice.clear();
        }
    }
    // A coach just attached starts in Always, whatever the page chose.
    if (!coachOn && on != 0) {
        tellMode();
    }
    coachOn = on != 0;
    adviseIfOn();
}

// The coach's mode (a COACH_ constant) from the next wait on: 1 when it is
// one, else 0 and the mode stays.
JATSI_EXPORT("jatsi_coach_mode") int jatsiCoachMode(int mode) {
    switch (static_cast<coach::Mode>(mode)) {
    case coach::Mode::Always:
    case coach::Mode::Ask:
    case coach::Mode::Tutor:
        coachMode = static_cast<coach::Mode>(mode);
        break;
    default:
        return 0;
    }
    if (coachOn) {
        tellMode();
    }
    adviseIfOn();
    return 1;
}

// The player asks for this wait's advice, as H does at a hold choice or
// the menu: it comes through the page's import advise, then the wait's
// offer again with its keys marked. Nothing where the coach is off, not in
// the mode that waits to be asked, or at no choice.
JATSI_EXPORT("jatsi_coach_ask") void jatsiCoachAsk() {
    if (coachMode == coach::Mode::Ask) {
        showAsked();
    }
}

// The game in a few words, said as the page opens (speech::introduction).
JATSI_EXPORT("jatsi_introduction") const char* jatsiIntroduction() {
    introductionText = speech::introduction();
    return introductionText.c_str();
}

// "NAME=value" lines of Constants.
JATSI_EXPORT("jatsi_constants") const char* jatsiConstants() {
    return ConstantsText.data();
}

JATSI_EXPORT("jatsi_key_text") char* jatsiKeyText() {
    return keyText.data();
}

// A keydown whose key the page has written to jatsi_key_text (length
// bytes); the flags are 0 or 1.
JATSI_EXPORT("jatsi_key_down")
std::uint32_t jatsiKeyDown(std::uint32_t length, int control, int alt, int altGraph, int meta,
                           int repeat, int composing) {
    const hosts::web::KeyEvent event{keyTextOf(length), control != 0, alt != 0,      altGraph != 0,
                                     meta != 0,         repeat != 0,  composing != 0};
    return answerOf(host.keyDown(event));
}

// The input the game offers now, as PageInput::offerText gives it.
JATSI_EXPORT("jatsi_offer") const char* jatsiOffer() {
    offerText = host.pageInput().offerText();
    return offerText.c_str();
}

// A press (a tap, a click) at framebuffer pixel (x, y); answered as a key.
JATSI_EXPORT("jatsi_pointer_down") std::uint32_t jatsiPointerDown(int x, int y) {
    return answerOf(host.ringForDropped(host.pageInput().pointerDown(x, y)));
}

// A press of the key at index among those of jatsi_offer.
JATSI_EXPORT("jatsi_offered_key") std::uint32_t jatsiOfferedKey(std::uint32_t index) {
    return answerOf(host.ringForDropped(host.pageInput().offeredKey(index)));
}

// An input event of the name field (one of the TEXT_ constants), with its
// text written to jatsi_key_text (length bytes) where it has one.
JATSI_EXPORT("jatsi_text_input")
std::uint32_t jatsiTextInput(std::uint32_t kind, std::uint32_t length) {
    return answerOf(host.ringForDropped(textInput(host.pageInput(), kind, keyTextOf(length))));
}

// The indices of the offer's keys that the coach advises at this wait, as
// PageInput::advisedText gives them.
JATSI_EXPORT("jatsi_advised_keys") const char* jatsiAdvisedKeys() {
    advisedText = host.pageInput().advisedText();
    return advisedText.c_str();
}

JATSI_EXPORT("jatsi_asyncify_data") AsyncifyData* jatsiAsyncifyData() {
    asyncifyData.position =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(asyncifyData.stack.data()));
    asyncifyData.end =
        asyncifyData.position + static_cast<std::uint32_t>(asyncifyData.stack.size());
    return &asyncifyData;
}

} // extern "C"
