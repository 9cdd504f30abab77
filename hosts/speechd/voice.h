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
//   - the coach's advice follows the description of the wait it comes with,
//     once that wait begins; the review, told when the last choice is made,
//     so follows the next wait's description, which tells that choice;
//   - a change is said after them, never cutting them off, and so is each
//     further change: every hold toggled is heard, in the order of the keys,
//     each followed by the advice told with it;
//   - what a key to hear again asks for is said at once, in place of what
//     is being said: the player asked for it.
class Narration {
public:
    explicit Narration(Voice& to) : voice(to) {}

    // Outputs::describe.
    void described(std::string_view utf8);
    // Outputs::advise, with the advice's text as one line.
    void advised(std::string_view utf8);
    // Advice for the wait under way, told after the wait began (the coach
    // was not yet ready when it did), or the host's own words for it: said
    // now, after what is being said.
    void advisedLate(std::string_view utf8);
    // A key to hear again, with its text; empty says nothing.
    void heardAgain(std::string_view utf8);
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
    // The advice told since the last wait began, said when the next begins.
    std::optional<std::string> advice;
    // Advice told after a description still held, said right after it,
    // whether that begins a wait or tells a change within one.
    std::optional<std::string> heldAdvice;
};

} // namespace hosts::speechd
