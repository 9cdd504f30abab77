// The coach's calls and its answers as bytes, for a coach that runs apart
// from the game (the page's coach has a module of its own): what the coach
// reads of the game's state at each call, and what it tells back. The
// layout is written and read here only, by both sides.
//
// A call: the layout's version, the call's kind, then the choice (turn,
// throw, holds, row, a byte each), a setting (a byte), then the dice, the
// holds, the rows used and the rows' scores, each a 16-bit little-endian
// word.
// An answer: the version, whether the coach tells anything (0 or 1), then,
// where it does, the text's length in bytes (32 bits, little-endian), the
// text, the count of keys (a byte), each key as its character and its scan
// code, and what a voice says of it, its length and bytes as the text's.
#pragma once

#include "state/state.h"
#include "state/wait.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace game {

constexpr std::uint8_t AdviserBytesVersion = 2;

enum class AdviserCall : std::uint8_t {
    AdviseWait = 1,
    ChoiceMade = 2,
    ReviewGame = 3,
    // The host turned the coach off (coach::Coach::switchedOff).
    SwitchedOff = 4,
    // The player asked for the advice of the wait (coach::Coach::asked).
    Asked = 5,
    // How the coach speaks up from the next wait on (coach::Coach::setMode):
    // the setting is the mode's value.
    SetMode = 6,
    // A hold toggled at the wait (game::Adviser::adviseUpdate).
    AdviseUpdate = 7,
};

// A call as it was read: its kind and, for a wait or a choice, where it
// stands (at a wait only choice.at counts).
struct AdviserRequest {
    AdviserCall call = AdviserCall::AdviseWait;
    Choice choice;
    // What a call that sets something sets; 0 for the others.
    std::uint8_t setting = 0;
};

// The bytes of a call, with what the coach reads of state.
std::vector<std::uint8_t> writeAdviserRequest(AdviserCall call, const GameState& state,
                                              const Choice& choice = {}, std::uint8_t setting = 0);
// The call of bytes, its part of the state written into state; none where
// the bytes are not a call of this layout, or the state they carry is none
// a game has (a die or a place out of its range, a negative score): then
// state is left as it was.
std::optional<AdviserRequest> readAdviserRequest(std::span<const std::uint8_t> bytes,
                                                 GameState& state);

std::vector<std::uint8_t> writeAdviserAnswer(const std::optional<CoachAdvice>& advice);
// Whether bytes are an answer of this layout; if so, what it tells goes to
// advice.
bool readAdviserAnswer(std::span<const std::uint8_t> bytes, std::optional<CoachAdvice>& advice);

// The game's side of a coach that runs elsewhere: each call goes as bytes
// through the channel, which returns the answer's bytes (none where the
// coach could not be reached); an answer that cannot be read tells nothing.
class AdviserOverBytes : public Adviser {
public:
    using Channel = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t>)>;
    explicit AdviserOverBytes(Channel channel) : channel_(std::move(channel)) {}

    std::optional<CoachAdvice> adviseWait(const GameState& state, ChoiceAt at) override;
    std::optional<CoachAdvice> adviseUpdate(const GameState& state, ChoiceAt at) override;
    void choiceMade(const GameState& state, const Choice& choice) override;
    std::optional<CoachAdvice> reviewGame(const GameState& state) override;
    void switchedOff(const GameState& state);
    std::optional<CoachAdvice> asked(const GameState& state);
    // The coach's mode (coach::Mode's value) from the next wait on.
    void setMode(const GameState& state, std::uint8_t mode);

    // How many answers could not be read, for the host to tell.
    int unreadAnswers() const { return unread_; }

private:
    std::optional<CoachAdvice> call(AdviserCall call, const GameState& state, const Choice& choice,
                                    std::uint8_t setting = 0);

    Channel channel_;
    int unread_ = 0;
};

} // namespace game
