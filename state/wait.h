// A wait for the player's input, told once to everyone who follows the game.
// A phase describes its wait as a value (what it offers, what it says, what
// the screen holds, and for a choice of the turn where the choice stands)
// and hands it to beginWait; a choice made, a change within the wait and the
// end of the game go the same way. Only the functions here reach the host's
// player-facing outputs and the coach.
//
// The order in which beginWait tells a wait:
//   1. the host's describe: what happened since the last wait and what this
//      one shows (nothing when there is nothing to say);
//   2. the host's mirror: the screen as data (not for a wait without one);
//   3. the coach, at a choice of the turn, when the player turned it on: it
//      reads the state and returns its advice, which goes to the host's
//      advise; at the first wait after the game is over, its review goes
//      there instead, so that it follows the last row entered;
//   4. the host's offerInput: what input does something, after which the
//      wait polls;
//   5. the game's record, at a choice of the turn: the dice thrown.
// A change within the wait (updateWait) goes to the host's describe, then
// its mirror, then, at a hold choice, to the coach, whose answer goes to
// the host's advise. A choice made goes to the coach, then to the record;
// the end of the game (gameEnded) to the record alone.
// A new observer of the game is told in wait.cpp, in its place in that
// order; no phase changes for it.
#pragma once

#include "platform/input_offer.h"
#include "platform/keystroke.h"
#include "platform/screen_mirror.h"
#include "state/game.h"
#include "state/state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct Wait {
    // What input does something here; its kind is the wait's kind.
    platform::InputOffer offer;
    // What the game says of itself at this wait, UTF-8; empty says nothing.
    std::string description;
    // The screen as data, kept in the game; none where the screen is not
    // mirrored (the fatal report).
    const platform::ScreenMirror* screen = nullptr;
    // Set at the waits for a choice of the turn (holds or category), and
    // only there.
    std::optional<ChoiceAt> choice;
};

// Something told within a wait: a hold toggled, the typed line edited, a
// line refused and asked for again. The offer stays as the wait began.
struct WaitUpdate {
    // UTF-8; empty says nothing.
    std::string description;
    // The screen as it stands now; none when the mirror did not change.
    const platform::ScreenMirror* screen = nullptr;
};

// A choice the player made at a wait that beginWait began.
struct Choice {
    ChoiceAt at;
    // After throw 1 or 2: the positions held, bit p - 1 for position p.
    std::uint8_t holds = 0;
    // After throw 3: the score row entered.
    int row = 0;
};

// What the coach tells: short Finnish lines in UTF-8, one per '\n', and the
// keys of the wait that carry out the best choice, in the order they would
// be pressed (none for the review); and, where a voice says less than the
// whole text (the review: its sum and rating, and the key that says the
// rest), what it says, UTF-8 lines as the text is. Empty says the text.
struct CoachAdvice {
    std::string text;
    std::vector<platform::Keystroke> keys;
    std::string spoken{};
};

// The coach, when the player turned it on (Game::adviser). It sees the
// game's state read-only and each choice as it is made, and answers with
// values; with no coach the game runs exactly as it does with one.
class Adviser {
public:
    virtual ~Adviser() = default;
    // A wait for a choice of the turn begins: the advice for it, or nothing
    // to tell.
    virtual std::optional<CoachAdvice> adviseWait(const GameState& state, ChoiceAt at) = 0;
    // A hold was toggled at the hold choice at, the wait last begun: the
    // advice as it stands now, whose last line tells of the holds now
    // chosen (a voice hears that line alone), or nothing to tell. A toggle
    // is no choice. A coach with nothing to say of a toggle keeps this.
    virtual std::optional<CoachAdvice> adviseUpdate(const GameState& /*state*/, ChoiceAt /*at*/) {
        return std::nullopt;
    }
    // The choice of the wait last begun is made; the state is as the
    // choice left it.
    virtual void choiceMade(const GameState& state, const Choice& choice) = 0;
    // The fifteenth turn is over: the review of the whole game, or nothing.
    virtual std::optional<CoachAdvice> reviewGame(const GameState& state) = 0;
};

// How a game ended, for the record: the name typed for the top ten (none
// when no name was asked), or the player's Escape before the fifteenth turn
// was entered.
struct GameEnd {
    std::optional<NameField> name;
    bool escaped = false;
};

// The game's record (Game::recorder): it sees each throw at the wait after
// it, each choice, and the end, and keeps the game somewhere of its own.
class Recorder {
public:
    virtual ~Recorder() = default;
    // A wait for a choice of the turn begins; coached says whether the coach
    // is on at it.
    virtual void waitBegun(const GameState& state, ChoiceAt at, bool coached) = 0;
    virtual void choiceMade(const GameState& state, const Choice& choice) = 0;
    // The game is over: the name is typed or not asked, or Escape ended it.
    virtual void gameEnded(const GameState& state, const GameEnd& end) = 0;
};

// Lines of text as one line for a voice or a live region: every line
// without its blanks at either end, joined by one blank, each ending in a
// full stop unless it ends in punctuation already; empty lines dropped and
// other control characters made blanks. A synthesiser reads a line break as
// the end of its text, and a live region says it as nothing.
std::string spokenLine(std::string_view lines);
// The text with each minus sign in front of a number written as the word
// "miinus": a Finnish voice drops the sign of "-8,9" and "(-8,9)". A hyphen
// between words or numbers ("2-5", "top-10") stays. Every text the game
// gives to be said goes through it: the descriptions and the advice as the
// wait tells them, and what a key to hear again asks for.
std::string spokenSigns(std::string_view utf8);

// Advice the player asked for at the wait under way (the coach's Ask mode),
// which the host shows and says: kept as the advice told last. What a voice
// says of it, one line.
std::string adviceAsked(Game& game, const CoachAdvice& advice);

// Tells the wait to every observer, in the order above.
void beginWait(Game& game, const Wait& wait);
// Tells a change within the wait: its description, then its mirror, then
// at a hold choice what the coach says of it.
void updateWait(Game& game, const WaitUpdate& update);
// Tells the choice made at the wait that began for it.
void choiceMade(Game& game, const Choice& choice);
// Tells that the fifteenth turn is over, before the top-ten phase: the
// coach reviews the game, and the next wait tells the review to the host's
// advise after that wait's description (the news of the last row entered).
void gameOver(Game& game);
// Tells that the game has ended, once the top ten no longer waits for a
// name or when Escape ends it: the record keeps it.
void gameEnded(Game& game, const GameEnd& end);

} // namespace game
