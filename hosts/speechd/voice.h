// Where the game's words go to be said aloud, and the order they are said in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hosts::speechd {

// Something that says text aloud, in the order given.
class Voice {
public:
    virtual ~Voice() = default;
    // Says utf8 after whatever is still being said; with interrupt, in
    // place of it: what is being said stops and what waits is dropped.
    virtual void say(std::string_view utf8, bool interrupt) = 0;
};

// The host's calls turned into speech. The game describes each wait just
// before it offers the wait's input, and describes a change within a wait
// between its polls; a description is held back until one or the other
// shows which it is:
//   - a wait's description cuts off everything still being said, which
//     belongs to a wait that is over;
//   - the coach's advice follows the wait's description;
//   - a change is said after them, never cutting them off, and so is each
//     further change: every hold toggled is heard, in the order of the keys.
// The text with each minus sign written as the word: a Finnish voice drops
// the sign of "-8,9" and "(-8,9)".
std::string spokenSigns(std::string_view utf8);

class Narration {
public:
    explicit Narration(Voice& to) : voice(to) {}

    // Outputs::describe.
    void described(std::string_view utf8);
    // Outputs::advise, with the advice's text.
    void advised(std::string_view utf8);
    // Console::offerInput: the wait begins.
    void waitBegins();
    // Any poll or wait for input.
    void inputPolled();
    // The game ends: what it said last (why it ended) is said, in place of
    // what is still being said of the wait that is over.
    void ending();

private:
    void sayHeld(bool waitBegins);

    Voice& voice;
    std::optional<std::string> held;
};

} // namespace hosts::speechd
