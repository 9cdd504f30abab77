/*
 * Packs the coach's calls and answers into bytes and unpacks them with checks. On the game's side
 * AdviserOverBytes::call runs writeAdviserRequest, the channel and readAdviserAnswer in turn;
 * readAdviserRequest and writeAdviserAnswer are their counterparts at the coach's end. The bytes
 * carry no field names, so a writer and its reader must go through the fields in the same order.
 * State and advice are read into local values and handed over after the checks, while Reader
 * remembers a failed read in ok so that one test can cover many reads.
 */
#include "state/adviser_bytes.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace game {

namespace {

// The choice's four bytes and the setting.
constexpr std::size_t ChoiceBytes = 5;
constexpr std::size_t StateWords = 2 * DiceCount + 2 * ScoreRow::Count;
// Version and kind, the choice with the setting, then two bytes for each word. A field added to
// the layout must be counted here as well, since readAdviserRequest refuses a call of another
// length.
constexpr std::size_t RequestSize = 2 + ChoiceBytes + 2 * StateWords;

void putWord(std::vector<std::uint8_t>& bytes, std::int16_t value) {
    // Made unsigned first, so that the shift brings in zeros. 300 is 0x012C and goes out as 0x2C,
    // 0x01.
    const auto word = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFFU));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8U));
}

// Reads the bytes in order; a read past their end leaves ok false.
class Reader {
public:
    // Keeps a view, not a copy: the bytes must outlive the reader and the spans that take returns.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t byte() {
        // Past the end the result is 0 and the position stays. Nothing sets ok back to true, so a
        // caller may read on and test it later.
        if (at_ >= bytes_.size()) {
            ok = false;
            return 0;
        }
        return bytes_[at_++];
    }
    std::int16_t word() {
        // Two statements, because the order of two calls inside one | expression is not fixed.
        // 0x2C then 0x01 give 44 + 256 = 300; 0xFF twice gives -1.
        const std::uint8_t low = byte();
        const std::uint8_t high = byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8U));
    }
    std::uint32_t word32() {
        std::uint32_t value = 0;
        for (unsigned shift = 0; shift < 32; shift += 8) {
            // Widened before the shift, as the fourth byte moves up 24 bits and could reach the
            // sign bit of an int.
            value |= static_cast<std::uint32_t>(byte()) << shift;
        }
        return value;
    }
    // at_ never passes the size, so this subtraction cannot wrap.
    std::size_t left() const { return bytes_.size() - at_; }
    std::span<const std::uint8_t> take(std::size_t count) {
        // Compared with what is left instead of adding count to at_, so a huge count cannot
        // overflow the test.
        if (count > left()) {
            ok = false;
            return {};
        }
        const std::span<const std::uint8_t> taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }

    bool ok = true;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool within(int value, int least, int most) {
    return value >= least && value <= most;
}

template <std::size_t N>
bool allWithin(const OneBased<std::int16_t, N>& values, int least, int most) {
    for (const std::int16_t value : values.items) {
        if (!within(value, least, most)) {
            return false;
        }
    }
    return true;
}

// Whether the call stands at a choice of the turn.
bool atAChoice(AdviserCall call) {
    // For these kinds readAdviserRequest demands a turn, a throw and thrown dice; the other kinds
    // may come without them.
    return call == AdviserCall::AdviseWait || call == AdviserCall::ChoiceMade ||
           call == AdviserCall::AdviseUpdate;
}

} // namespace

std::vector<std::uint8_t> writeAdviserRequest(AdviserCall call, const GameState& state,
                                              const Choice& choice, std::uint8_t setting) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(RequestSize);
    bytes.push_back(AdviserBytesVersion);
    bytes.push_back(static_cast<std::uint8_t>(call));
    bytes.push_back(static_cast<std::uint8_t>(choice.at.turn));
    bytes.push_back(static_cast<std::uint8_t>(choice.at.throwNumber));
    bytes.push_back(choice.holds);
    bytes.push_back(static_cast<std::uint8_t>(choice.row));
    bytes.push_back(setting);
    for (const std::int16_t die : state.dice.items) {
        putWord(bytes, die);
    }
    for (const std::int16_t held : state.held.items) {
        putWord(bytes, held);
    }
    for (const std::int16_t used : state.rowUsed.items) {
        putWord(bytes, used);
    }
    for (const std::int16_t score : state.rowScore.items) {
        putWord(bytes, score);
    }
    return bytes;
}

std::optional<AdviserRequest> readAdviserRequest(std::span<const std::uint8_t> bytes,
                                                 GameState& state) {
    // With the exact length settled first, the reads below cannot run past the end.
    if (bytes.size() != RequestSize) {
        return std::nullopt;
    }
    Reader reader(bytes);
    if (reader.byte() != AdviserBytesVersion) {
        return std::nullopt;
    }
    const std::uint8_t call = reader.byte();
    // Checked before the cast, with the lowest and the highest kind as bounds, so 1 to 7 pass. A
    // kind added after AdviseUpdate has to move the upper bound.
    if (!within(call, static_cast<int>(AdviserCall::AdviseWait),
                static_cast<int>(AdviserCall::AdviseUpdate))) {
        return std::nullopt;
    }
    AdviserRequest request{static_cast<AdviserCall>(call), {}};
    request.choice.at.turn = reader.byte();
    request.choice.at.throwNumber = reader.byte();
    request.choice.holds = reader.byte();
    request.choice.row = reader.byte();
    request.setting = reader.byte();
    GameState read;
    for (std::int16_t& die : read.dice.items) {
        die = reader.word();
    }
    for (std::int16_t& held : read.held.items) {
        held = reader.word();
    }
    for (std::int16_t& used : read.rowUsed.items) {
        used = reader.word();
    }
    for (std::int16_t& score : read.rowScore.items) {
        score = reader.word();
    }
    // A choice stands at a turn and a throw of the game, with dice thrown;
    // holds name five places and a row one of the sheet's.
    const bool choiceSound =
        !atAChoice(request.call) ||
        (within(request.choice.at.turn, 1, TurnCount) &&
         within(request.choice.at.throwNumber, 1, 3) && allWithin(read.dice, 1, DieFaces));
    // With five dice 1U << DiceCount is 32: holds of 5, two places, pass and 32 is refused. Row 0
    // passes, as a wait sends it when no row is chosen. A die of 0 passes this line's range too,
    // but at a choice choiceSound has already asked for 1 or more.
    if (!reader.ok || !choiceSound || request.choice.holds >= 1U << DiceCount ||
        request.choice.row > ScoreRow::Count || !allWithin(read.dice, 0, DieFaces) ||
        !allWithin(read.held, 0, 1) || !allWithin(read.rowUsed, 0, 1) ||
        !allWithin(read.rowScore, 0, INT16_MAX)) {
        return std::nullopt;
    }
    // Just these four parts are replaced; whatever else state holds keeps its value.
    state.dice = read.dice;
    state.held = read.held;
    state.rowUsed = read.rowUsed;
    state.rowScore = read.rowScore;
    return request;
}

std::vector<std::uint8_t> writeAdviserAnswer(const std::optional<CoachAdvice>& advice) {
    std::vector<std::uint8_t> bytes{AdviserBytesVersion,
                                    advice ? std::uint8_t{1} : std::uint8_t{0}};
    // Without advice the version and the 0 are the whole answer.
    if (!advice) {
        return bytes;
    }
    // The length counts bytes, not characters, and goes lowest byte first: "abc" becomes 3, 0, 0,
    // 0 and the three letters.
    const auto addText = [&bytes](const std::string& text) {
        const auto length = static_cast<std::uint32_t>(text.size());
        for (unsigned shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(length >> shift & 0xFFU));
        }
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    addText(advice->text);
    // No wait has more keys than a byte counts: five dice and Enter at most.
    const std::size_t keys = std::min<std::size_t>(advice->keys.size(), 0xFF);
    bytes.push_back(static_cast<std::uint8_t>(keys));
    for (std::size_t k = 0; k < keys; ++k) {
        bytes.push_back(advice->keys[k].character);
        bytes.push_back(advice->keys[k].scanCode);
    }
    addText(advice->spoken);
    return bytes;
}

bool readAdviserAnswer(std::span<const std::uint8_t> bytes, std::optional<CoachAdvice>& advice) {
    Reader reader(bytes);
    // An empty answer, which the channel gives when it reached no coach, ends here: byte returns
    // 0, and that is not the version.
    if (reader.byte() != AdviserBytesVersion) {
        return false;
    }
    const std::uint8_t tells = reader.byte();
    if (!reader.ok || tells > 1) {
        return false;
    }
    if (tells == 0) {
        advice.reset();
        return reader.left() == 0;
    }
    CoachAdvice read;
    const std::uint32_t length = reader.word32();
    // take holds the length against the bytes that really came, so one far too large clears ok and
    // allocates nothing for the text.
    const std::span<const std::uint8_t> text = reader.take(length);
    read.text.assign(text.begin(), text.end());
    const std::uint8_t keys = reader.byte();
    // Testing ok ends the loop once the bytes run out, so a count of 200 in a short answer does
    // not add 200 keys of zeros.
    for (std::uint8_t k = 0; k < keys && reader.ok; ++k) {
        const std::uint8_t character = reader.byte();
        read.keys.push_back({character, reader.byte()});
    }
    const std::uint32_t spokenLength = reader.word32();
    const std::span<const std::uint8_t> spoken = reader.take(spokenLength);
    // One test covers all the reads since the flag, and bytes left over refuse the answer as well.
    if (!reader.ok || reader.left() != 0) {
        return false;
    }
    read.spoken.assign(spoken.begin(), spoken.end());
    // The caller's advice is first touched here on this path, so an answer refused above leaves it
    // as it was.
    advice = std::move(read);
    return true;
}

std::optional<CoachAdvice> AdviserOverBytes::call(AdviserCall call, const GameState& state,
                                                  const Choice& choice, std::uint8_t setting) {
    const std::vector<std::uint8_t> answer =
        channel_(writeAdviserRequest(call, state, choice, setting));
    std::optional<CoachAdvice> advice;
    if (!readAdviserAnswer(answer, advice)) {
        // The count sets an unreadable answer apart from one that tells nothing, since the caller
        // gets nullopt for both.
        ++unread_;
        return std::nullopt;
    }
    return advice;
}

std::optional<CoachAdvice> AdviserOverBytes::adviseWait(const GameState& state, ChoiceAt at) {
    // Nothing is chosen yet, so holds and row go as 0. The place must be a real turn and throw,
    // with dice thrown, or readAdviserRequest refuses the call.
    return call(AdviserCall::AdviseWait, state, {at, 0, 0});
}

std::optional<CoachAdvice> AdviserOverBytes::adviseUpdate(const GameState& state, ChoiceAt at) {
    return call(AdviserCall::AdviseUpdate, state, {at, 0, 0});
}

void AdviserOverBytes::choiceMade(const GameState& state, const Choice& choice) {
    // The advice is dropped, but the answer is still read, so an unreadable one is counted here
    // too.
    call(AdviserCall::ChoiceMade, state, choice);
}

std::optional<CoachAdvice> AdviserOverBytes::reviewGame(const GameState& state) {
    // No choice goes along: a review does not stand at one, so its turn and throw are not checked
    // by the reader.
    return call(AdviserCall::ReviewGame, state, {});
}

void AdviserOverBytes::switchedOff(const GameState& state) {
    call(AdviserCall::SwitchedOff, state, {});
}

std::optional<CoachAdvice> AdviserOverBytes::asked(const GameState& state) {
    return call(AdviserCall::Asked, state, {});
}

void AdviserOverBytes::setMode(const GameState& state, std::uint8_t mode) {
    // The mode travels in the setting byte, which the other calls leave at its default of 0.
    call(AdviserCall::SetMode, state, {}, mode);
}

} // namespace game
