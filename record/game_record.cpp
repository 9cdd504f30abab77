/*
 * Turns a game into one line of JSON and back, and splits a whole record file into such lines.
 * Writing goes from recordLine through turnText to the dice and the holds; reading mirrors it,
 * from readRecordFile through readLine to gameOf, turnOf and the small parsers they use. Those
 * parsers give an empty optional at the first rule broken, so a line yields a whole checked game
 * or none. Nothing is kept between calls, but the writer and the reader must change together, or
 * lines already written stop being read.
 */
#include "record/game_record.h"

#include "record/json.h"

#include <algorithm>

namespace record {

namespace {

constexpr int TurnCount = 15;

// Rows 7 and 8 lie within the 1 to 17 that turnOf asks of wholeNumber but are no category, so the
// range alone is not enough.
bool isCategoryRow(int row) {
    return (row >= 1 && row <= 6) || (row >= 9 && row <= 17);
}

std::string diceText(const std::array<int, 5>& dice) {
    std::string text = "[";
    for (std::size_t i = 0; i < dice.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(dice[i]);
    }
    return text + "]";
}

// Bit 0 stands for position 1: holds of 0b10010 give [2,5], and holds of 0 give [].
std::string holdsText(std::uint8_t holds) {
    std::string text = "[";
    for (int position = 1; position <= 5; ++position) {
        if ((holds >> (position - 1) & 1U) != 0) {
            // A length above 1 means a position is already written. The loop index cannot tell,
            // since positions not held write nothing.
            if (text.size() > 1) {
                text += ',';
            }
            text += std::to_string(position);
        }
    }
    return text + "]";
}

// Only the first throwsSeen throws and holdsChosen holds are written, so the counts must stay
// within the arrays, 3 and 2.
std::string turnText(const RecordedTurn& turn) {
    std::string text = R"({"throws":[)";
    for (int t = 0; t < turn.throwsSeen; ++t) {
        if (t > 0) {
            text += ',';
        }
        text += diceText(turn.throws[static_cast<std::size_t>(t)]);
    }
    text += R"(],"holds":[)";
    for (int h = 0; h < turn.holdsChosen; ++h) {
        if (h > 0) {
            text += ',';
        }
        text += holdsText(turn.holds[static_cast<std::size_t>(h)]);
    }
    text += "]";
    // An unfinished turn leaves out both row and points; turnOf reads a missing row back as 0.
    if (turn.row != 0) {
        text +=
            R"(,"row":)" + std::to_string(turn.row) + R"(,"points":)" + std::to_string(turn.points);
    }
    return text + "}";
}

std::optional<std::array<int, 5>> diceOf(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::Array || value.items.size() != 5) {
        return std::nullopt;
    }
    std::array<int, 5> dice{};
    for (std::size_t i = 0; i < 5; ++i) {
        const std::optional<int> face = value.items[i].wholeNumber(1, 6);
        // Equal neighbours pass, a falling face does not: 2,2,5,5,6 is read, 2,5,2,5,6 is refused.
        // Holds name positions in this sorted order, so it must be kept.
        if (!face || (i > 0 && *face < dice[i - 1])) {
            return std::nullopt;
        }
        dice[i] = *face;
    }
    return dice;
}

std::optional<std::uint8_t> holdsOf(const JsonValue& value) {
    if (value.kind != JsonValue::Kind::Array) {
        return std::nullopt;
    }
    unsigned holds = 0;
    for (const JsonValue& item : value.items) {
        const std::optional<int> position = item.wholeNumber(1, 5);
        // A position named twice is refused, not merged. The order is free: [5,2] gives the same
        // bits as [2,5].
        if (!position || (holds >> (*position - 1) & 1U) != 0) {
            return std::nullopt;
        }
        holds |= 1U << (*position - 1);
    }
    return static_cast<std::uint8_t>(holds);
}

// Whether the next throw shows every die held from the one before it.
bool keepsHeld(const std::array<int, 5>& before, std::uint8_t holds,
               const std::array<int, 5>& after) {
    // Faces are counted, not compared place by place, since a held die may stand at another
    // position once the next throw is sorted. Entry 0 stays unused.
    std::array<int, 7> counts{};
    for (const int face : after) {
        ++counts[static_cast<std::size_t>(face)];
    }
    for (std::size_t p = 0; p < 5; ++p) {
        // Each held die uses up one die of its face. With both threes held from 1,3,3,4,6 and
        // 2,3,4,5,6 thrown next, the second three takes the count from 0 to -1 and the throw is
        // refused.
        if ((holds >> p & 1U) != 0 && --counts[static_cast<std::size_t>(before[p])] < 0) {
            return false;
        }
    }
    return true;
}

std::optional<RecordedTurn> turnOf(const JsonValue& value) {
    const JsonValue* throws = value.find("throws");
    const JsonValue* holds = value.find("holds");
    // The sizes are limited before anything is stored: the loops below index arrays of 3 throws
    // and 2 holds with no check of their own.
    if (throws == nullptr || holds == nullptr || throws->kind != JsonValue::Kind::Array ||
        holds->kind != JsonValue::Kind::Array || throws->items.size() > 3 ||
        holds->items.size() > 2) {
        return std::nullopt;
    }
    RecordedTurn turn;
    turn.throwsSeen = static_cast<int>(throws->items.size());
    turn.holdsChosen = static_cast<int>(holds->items.size());
    // A choice of holds follows each throw but the third, before the next.
    if (turn.holdsChosen > turn.throwsSeen || turn.holdsChosen < std::min(turn.throwsSeen - 1, 2)) {
        // Three throws with one choice end here, for example. One throw passes with 0 or 1
        // choices, two with 1 or 2, three only with 2.
        return std::nullopt;
    }
    for (std::size_t t = 0; t < throws->items.size(); ++t) {
        const std::optional<std::array<int, 5>> dice = diceOf(throws->items[t]);
        if (!dice) {
            return std::nullopt;
        }
        turn.throws[t] = *dice;
    }
    for (std::size_t h = 0; h < holds->items.size(); ++h) {
        const std::optional<std::uint8_t> held = holdsOf(holds->items[h]);
        if (!held) {
            return std::nullopt;
        }
        turn.holds[h] = *held;
        // After two throws and two choices the second choice has no throw to be compared with, so
        // only its positions are checked.
        if (h + 1 < throws->items.size() && !keepsHeld(turn.throws[h], *held, turn.throws[h + 1])) {
            return std::nullopt;
        }
    }
    const JsonValue* row = value.find("row");
    if (row != nullptr) {
        const std::optional<int> entered = row->wholeNumber(1, 17);
        const JsonValue* points = value.find("points");
        const std::optional<int> scored =
            points != nullptr ? points->wholeNumber(0, 50) : std::nullopt;
        // A row counts only with its points and after a full turn of three throws and two choices.
        // Without a row any points in the text are not looked at, and turn.points stays 0.
        if (!entered || !isCategoryRow(*entered) || !scored || turn.throwsSeen != 3 ||
            turn.holdsChosen != 2) {
            return std::nullopt;
        }
        turn.row = *entered;
        turn.points = *scored;
    }
    return turn;
}

// A missing member and one that is no boolean both give an empty optional, so the caller must test
// the optional before the flag inside it.
std::optional<bool> flagOf(const JsonValue& object, std::string_view name) {
    const JsonValue* value = object.find(name);
    if (value == nullptr || value->kind != JsonValue::Kind::Boolean) {
        return std::nullopt;
    }
    return value->boolean;
}

std::optional<GameRecord> gameOf(const JsonValue& object) {
    GameRecord game;
    const JsonValue* version = object.find("game");
    const JsonValue* ended = object.find("ended");
    const JsonValue* name = object.find("name");
    const JsonValue* score = object.find("score");
    const JsonValue* bonus = object.find("bonus");
    const JsonValue* turns = object.find("turns");
    const std::optional<bool> coached = flagOf(object, "coached");
    const std::optional<bool> escaped = flagOf(object, "escaped");
    // The name must be present even when it is null. The dereferences further down rely on all of
    // these checks having passed.
    if (version == nullptr || version->kind != JsonValue::Kind::String || ended == nullptr ||
        ended->kind != JsonValue::Kind::String || name == nullptr ||
        (name->kind != JsonValue::Kind::String && name->kind != JsonValue::Kind::Null) ||
        score == nullptr || !score->wholeNumber(0, 400) || bonus == nullptr ||
        !bonus->wholeNumber(0, 50) || turns == nullptr || turns->kind != JsonValue::Kind::Array ||
        turns->items.size() > TurnCount || !coached || !escaped) {
        return std::nullopt;
    }
    game.gameVersion = version->text;
    game.ended = ended->text;
    if (name->kind == JsonValue::Kind::String) {
        game.name = name->text;
    }
    game.score = *score->wholeNumber(0, 400);
    game.bonus = *bonus->wholeNumber(0, 50);
    game.coached = *coached;
    game.escaped = *escaped;
    // Indexed by the row itself, so 18 entries reach row 17.
    std::array<bool, 18> used{};
    for (std::size_t t = 0; t < turns->items.size(); ++t) {
        const std::optional<RecordedTurn> turn = turnOf(turns->items[t]);
        if (!turn) {
            return std::nullopt;
        }
        // For an entered row the test below asks whether an earlier turn took it; turnOf has
        // limited the row to 17 at most, so the index is in range.
        const bool last = t + 1 == turns->items.size();
        // Only the turn Escape ended may be unfinished.
        if (turn->row == 0 ? !(last && game.escaped) : used[static_cast<std::size_t>(turn->row)]) {
            return std::nullopt;
        }
        if (turn->row != 0) {
            used[static_cast<std::size_t>(turn->row)] = true;
        }
        game.turns.push_back(*turn);
    }
    // An escaped game may hold any number of turns up to 15, even none. In any other game the loop
    // has already refused a turn without a row.
    if (!game.escaped && game.turns.size() != TurnCount) {
        return std::nullopt;
    }
    return game;
}

} // namespace

// The rows are checked as well as the size because a GameRecord need not come from gameOf, which
// refuses such gaps itself.
bool GameRecord::complete() const {
    return !escaped && turns.size() == TurnCount &&
           std::all_of(turns.begin(), turns.end(),
                       [](const RecordedTurn& turn) { return turn.row != 0; });
}

// Marker already opens the object with its first member, so each piece added starts with a comma.
// Keep the order and the spelling: two games count as the same when these lines are equal.
std::string recordLine(const GameRecord& game) {
    std::string line(Marker);
    line += R"(,"version":)" + std::to_string(FormatVersion);
    line += R"(,"game":)" + jsonString(game.gameVersion);
    line += R"(,"ended":)" + jsonString(game.ended);
    line += R"(,"name":)" + (game.name ? jsonString(*game.name) : std::string("null"));
    line += R"(,"score":)" + std::to_string(game.score);
    line += R"(,"bonus":)" + std::to_string(game.bonus);
    line += R"(,"coached":)" + std::string(game.coached ? "true" : "false");
    line += R"(,"escaped":)" + std::string(game.escaped ? "true" : "false");
    line += R"(,"turns":[)";
    for (std::size_t t = 0; t < game.turns.size(); ++t) {
        if (t > 0) {
            line += ',';
        }
        line += turnText(game.turns[t]);
    }
    return line += "]}";
}

ReadLine readLine(std::string_view line) {
    // The kind starts as Damaged, so each early return that sets no kind reports a damaged line.
    ReadLine read;
    const std::optional<JsonValue> value = parseJson(line);
    const JsonValue* format = value ? value->find("format") : nullptr;
    const JsonValue* version = value ? value->find("version") : nullptr;
    if (format == nullptr || format->kind != JsonValue::Kind::String ||
        format->text != "jatsi-game" || version == nullptr ||
        version->kind != JsonValue::Kind::Number) {
        return read;
    }
    // Tested before gameOf, since a newer version may shape its members in ways that would be
    // taken for damage here. A version of 2 is Newer, a version of 0 falls through to Damaged.
    if (version->number > FormatVersion) {
        read.kind = LineKind::Newer;
        return read;
    }
    if (version->number != FormatVersion) {
        return read;
    }
    if (std::optional<GameRecord> game = gameOf(*value)) {
        read.kind = LineKind::Game;
        read.game = std::move(*game);
    }
    return read;
}

bool isRecordFile(std::string_view start) {
    if (start.empty()) {
        return true;
    }
    const std::size_t end = start.find('\n');
    // With no line feed end is npos, and substr then takes the whole text.
    const std::string_view first = start.substr(0, end);
    if (first.empty()) {
        return false;
    }
    // Only the shorter of the two lengths is compared: a first line of {"for passes,
    // {"format":"other" does not.
    const std::size_t compared = std::min(first.size(), Marker.size());
    // A first line shorter than the marker was cut short as it was written.
    return first.substr(0, compared) == Marker.substr(0, compared);
}

RecordFile readRecordFile(std::string_view bytes) {
    RecordFile file;
    if (!isRecordFile(bytes)) {
        file.foreign = true;
        return file;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) {
            // What follows the last line feed is dropped even if it would parse as a game, and it
            // is counted neither as newer nor as damaged.
            file.cutShort = true;
            break;
        }
        const std::string_view line = bytes.substr(at, end - at);
        // Moved on before the blank line is skipped; otherwise continue would find the same line
        // feed again without end.
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        ReadLine read = readLine(line);
        switch (read.kind) {
        case LineKind::Game:
            file.games.push_back(std::move(read.game));
            break;
        case LineKind::Newer:
            ++file.newer;
            break;
        case LineKind::Damaged:
            ++file.damaged;
            break;
        }
    }
    return file;
}

} // namespace record
