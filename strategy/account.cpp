/*
 * Replays a recorded game from an empty sheet and books each throw's gain as luck and each
 * choice's shortfall as loss. The open categories, the upper sum and the score carry over from
 * turn to turn, and each turn gets its own analysis from them. Within a turn, expected passes from
 * one event to the next, so each entry starts where the last one ended and the amounts add up
 * without gaps.
 */
#include "strategy/account.h"

#include "strategy/failure.h"

namespace strategy {

namespace {

// Whether the dice show every die the keep holds.
bool shows(const Dice& dice, int keep) {
    // Compares face by face, because a repeated die must be there as often as it was held: a keep
    // of 4 4 is shown by 2 4 4 4 6 but not by 2 3 4 5 6.
    const FaceCounts& kept = diceSets().counts[static_cast<std::size_t>(keep)];
    const FaceCounts& thrown = diceSets().counts[static_cast<std::size_t>(throwIndexOf(dice))];
    for (std::size_t face = 0; face < FaceCount; ++face) {
        if (kept[face] > thrown[face]) {
            return false;
        }
    }
    return true;
}

} // namespace

GameAccount accountGame(const ValueTable& table, std::span<const TurnRecord> turns) {
    JATSI_EXPECTS(turns.size() <= static_cast<std::size_t>(CategoryCount),
                  "a game has fifteen turns");
    GameAccount account;
    CategoryMask open = AllCategories;
    int upper = 0;
    int score = 0;
    account.startValue = table.value(open, upper);
    int turnNumber = 0;
    for (const TurnRecord& record : turns) {
        ++turnNumber;
        const bool cutShort = record.choicesMade < 3;
        JATSI_EXPECTS(!cutShort || turnNumber == static_cast<int>(turns.size()),
                      "only the last turn is cut short");
        // With two throws seen, one choice made means the game stopped at the second throw, and
        // two means it stopped after the second holds.
        JATSI_EXPECTS(record.throwsSeen >= 1 && record.throwsSeen <= 3 &&
                          record.choicesMade <= record.throwsSeen &&
                          record.choicesMade >= record.throwsSeen - 1,
                      "a choice follows each throw but the last seen");
        const TurnAnalysis turn(table, open, upper);
        const TurnValues& values = turn.values();
        double expected = score + table.value(open, upper);
        for (int throwNumber = 1; throwNumber <= record.throwsSeen; ++throwNumber) {
            const Dice& dice = record.throws[static_cast<std::size_t>(throwNumber - 1)];
            const auto t = static_cast<std::size_t>(throwIndexOf(dice));
            if (throwNumber > 1) {
                const HoldMask before = record.holds[static_cast<std::size_t>(throwNumber - 2)];
                const Dice& previous = record.throws[static_cast<std::size_t>(throwNumber - 2)];
                JATSI_EXPECTS(shows(dice, keepIndexOf(previous, before)),
                              "a throw lost a held die");
            }
            // afterThrow holds only what is still to come, so the points already on the sheet are
            // added to make it an expected final score.
            const double thrown =
                score + values.afterThrow[static_cast<std::size_t>(throwNumber - 1)][t];
            account.entries.push_back({turnNumber, AccountEntry::Kind::Throw, throwNumber, expected,
                                       thrown, thrown, thrown - expected});
            account.luck += thrown - expected;
            expected = thrown;
            // The last throw of a cut-short turn has no choice after it: its luck is booked and
            // expected stays at the throw's value.
            if (throwNumber > record.choicesMade) {
                break;
            }
            const Position position{open, upper, dice, throwNumber, score};
            double chosen = 0;
            AccountEntry::Kind kind = AccountEntry::Kind::Holds;
            if (throwNumber < 3) {
                chosen = holdValue(turn, position,
                                   record.holds[static_cast<std::size_t>(throwNumber - 1)]);
            } else {
                kind = AccountEntry::Kind::Category;
                chosen = categoryValue(turn, position, record.category);
            }
            // The best choice is what the throw was worth.
            account.entries.push_back(
                {turnNumber, kind, throwNumber, thrown, chosen, thrown, thrown - chosen});
            // If 200 was expected, a throw worth 206 adds 6 to luck, and a choice worth 203 adds 3
            // to loss. The next throw is then measured from 203, which is 200 + 6 - 3.
            account.loss += thrown - chosen;
            expected = chosen;
        }
        if (cutShort) {
            account.score = score;
            // No row was filled in this turn, so score is still that of the turns before. With 203
            // expected and 120 on the sheet, the rest is 83.
            account.restValue = expected - score;
            return account;
        }
        // Reached only after three choices, so the third throw is present. The entry is worked out
        // from the upper sum before this turn, then that sum is replaced. Closing the category
        // here is what makes categoryValue abort if a later turn fills it again.
        const Entry entry = enter(record.category, throwIndexOf(record.throws[2]), upper);
        score += entry.points + entry.bonus;
        upper = entry.upperAfter;
        open = static_cast<CategoryMask>(open & ~categoryBit(record.category));
    }
    account.score = score;
    // With no turns recorded this equals startValue, and luck, loss and score are 0.
    account.restValue = table.value(open, upper);
    return account;
}

} // namespace strategy
