/*
 * Replays a recorded game against the value table and puts the result into words. reviewOf walks
 * the turns, carrying the open categories, the upper sum and the score from one to the next, and
 * prices each choice made. shownReview turns that into UTF-8 parts, which reviewText and
 * afterListText join into printed text. A Review must be shown with the game it was made from,
 * since its turn and throw numbers index that game's turns.
 */
#include "record/review.h"

#include "screen/cp437.h"
#include "strategy/advice.h"
#include "strategy/decimals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace record {

namespace {

// The inverse of strategy::categoryRow, found by trying each category; -1 for a row that belongs
// to none.
int categoryOfRow(int row) {
    for (int category = 0; category < strategy::CategoryCount; ++category) {
        if (strategy::categoryRow(category) == row) {
            return category;
        }
    }
    return -1;
}

// The coach's code page 437 lines as UTF-8, line by line: the code page
// draws a glyph for the line feed's code.
std::string utf8Lines(std::string_view cp437) {
    std::string text;
    // The bound is <= so that a closing line feed survives: "a\n" gives the piece "a", then an
    // empty piece at position 2 with the '\n' put before it.
    for (std::size_t at = 0; at <= cp437.size();) {
        const std::size_t end = std::min(cp437.find('\n', at), cp437.size());
        if (at > 0) {
            text += '\n';
        }
        text += screen::cp437ToUtf8(cp437.substr(at, end - at));
        at = end + 1;
    }
    return text;
}

std::string diceText(const strategy::Dice& dice) {
    std::string text;
    for (std::size_t i = 0; i < dice.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(dice[i]);
    }
    return text;
}

// A number with two decimals and a decimal comma.
std::string hundredthsText(double value) {
    std::string written = strategy::fixedDecimals(std::isfinite(value) ? value : 0.0, 2);
    std::replace(written.begin(), written.end(), '.', ',');
    // A small negative value such as -0.001 can round to a zero with a sign, which is dropped
    // here.
    return written == "-0,00" ? "0,00" : written;
}

std::string signedPoints(double points) {
    const std::string text = coach::pointsText(points);
    return text.starts_with('-') ? text : "+" + text;
}

std::string turnAndThrow(int turn, int throwNumber) {
    return "Vuoro " + std::to_string(turn) + ", heitto " + std::to_string(throwNumber);
}

} // namespace

Review reviewOf(const strategy::ValueTable& table, const GameRecord& game) {
    Review review;
    std::vector<strategy::TurnRecord> turns;
    strategy::CategoryMask open = strategy::AllCategories;
    int upperSum = 0;
    int score = 0;
    int turnNumber = 0;
    for (const RecordedTurn& recorded : game.turns) {
        ++turnNumber;
        // A turn Escape ended before its first throw has nothing to review.
        if (recorded.throwsSeen == 0) {
            break;
        }
        strategy::TurnRecord turn;
        for (std::size_t t = 0; t < 3; ++t) {
            turn.throws[t] = recorded.throws[t];
        }
        turn.holds = recorded.holds;
        const bool entered = recorded.row != 0;
        // Category 0 is only a filler for a turn without a row: choicesMade below leaves the row
        // out, and the category branch of the loop is meant for turns that have one.
        turn.category = entered ? categoryOfRow(recorded.row) : 0;
        turn.throwsSeen = recorded.throwsSeen;
        // Two holds and a row make 3 in a full turn. A turn ended after its first hold makes 1, so
        // only that hold is reviewed, however many throws were seen.
        turn.choicesMade = recorded.holdsChosen + (entered ? 1 : 0);
        // One analysis serves all the throws of the turn, because open, upperSum and score change
        // only after the row is entered further down.
        const strategy::TurnAnalysis analysis(table, open, upperSum);
        for (int throwNumber = 1; throwNumber <= turn.choicesMade; ++throwNumber) {
            const strategy::Position position{
                open, upperSum, turn.throws[static_cast<std::size_t>(throwNumber - 1)], throwNumber,
                score};
            coach::Decision decision{turnNumber, throwNumber, {}, {}, 0};
            // The first two throws are priced as holds, the third as the choice of a category. The
            // cost is that of the recorded choice, while best is worded from the advice for the
            // same position.
            if (throwNumber < 3) {
                const strategy::HoldMask holds =
                    turn.holds[static_cast<std::size_t>(throwNumber - 1)];
                const strategy::HoldAdvice advice = strategy::adviseHolds(analysis, position);
                decision.best =
                    coach::holdsText(position.dice, advice.best.holds, coach::Mood::Order);
                decision.done = coach::holdsText(position.dice, holds, coach::Mood::Done);
                decision.cost = strategy::holdCost(analysis, position, holds);
            } else {
                const strategy::CategoryAdvice advice =
                    strategy::adviseCategory(analysis, position);
                decision.best = coach::categoryText(advice.best.category, coach::Mood::Order);
                decision.done = coach::categoryText(turn.category, coach::Mood::Done);
                decision.cost = strategy::categoryCost(analysis, position, turn.category);
            }
            review.decisions.push_back(std::move(decision));
        }
        // An unfinished turn still goes to the account with the choices it has, but it adds no
        // points and ends the replay.
        if (!entered) {
            turns.push_back(turn);
            break;
        }
        // Points are worked out again from the dice and the category, not read from the recorded
        // points. The sum handed to enter is capped at BonusReached.
        const strategy::Entry entry =
            strategy::enter(turn.category, strategy::throwIndexOf(turn.throws[2]),
                            std::min(upperSum, strategy::BonusReached));
        score += entry.points + entry.bonus;
        // Only the upper categories feed the upper sum, and the bonus itself goes to the score
        // alone.
        if (turn.category < strategy::UpperCategoryCount) {
            upperSum += entry.points;
        }
        open = static_cast<strategy::CategoryMask>(open & ~strategy::categoryBit(turn.category));
        turns.push_back(turn);
    }
    review.account = strategy::accountGame(table, turns);
    if (!game.complete()) {
        // With the last turn's row entered, the game stopped in the turn after it: four turns with
        // the fourth entered give 5, with the fourth still open 4.
        const bool lastEntered = !game.turns.empty() && game.turns.back().row != 0;
        review.stoppedInTurn = static_cast<int>(game.turns.size()) + (lastEntered ? 1 : 0);
    }
    return review;
}

// Both limits are strict: a cost of exactly 5.0 gets "?" and one of exactly 1.0 gets no mark.
std::string_view lossMark(double cost) {
    if (cost > VeryBadLoss) {
        return "??";
    }
    return cost > BadLoss ? "?" : "";
}

namespace {

// A whole number read as the C library's scanf reads "%<width>d": blanks
// skipped, then a sign and digits, width characters at most of them; none
// where no digit comes. Read here, not by sscanf, so that the browser's
// module carries none of the C library's reading.
std::optional<int> scannedNumber(std::string_view text, std::size_t& at, std::size_t width) {
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    // The width is counted from after the blanks and includes the sign, so a width of 2 reads
    // "-12" as -1 and leaves the "2" for what follows.
    const std::size_t end = std::min(text.size(), at + width);
    bool negative = false;
    if (at < end && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == end || text[at] < '0' || text[at] > '9') {
        return std::nullopt;
    }
    // The widest field whenText asks for is four characters, so the number is at most 9999 and
    // cannot overflow.
    int number = 0;
    for (; at < end && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + (text[at] - '0');
    }
    return negative ? -number : number;
}

} // namespace

std::string whenText(std::string_view ended) {
    const std::string text(ended);
    // What sscanf would see: the text up to its first NUL.
    const std::string_view scanned(text.c_str());
    // Year, month, day, hour and minute, with what follows each; like
    // "%4d-%2d-%2dT%2d:%2d", a literal is matched as it stands, and what
    // follows the minute is left.
    constexpr std::array<std::pair<std::size_t, char>, 5> Fields{
        {{4, '-'}, {2, '-'}, {2, 'T'}, {2, ':'}, {2, '\0'}}};
    std::array<int, 5> read{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const std::optional<int> number = scannedNumber(scanned, at, Fields[i].first);
        if (!number) {
            // A field that fails gives back the whole text unchanged, never a partly rewritten
            // one.
            return text;
        }
        read[i] = *number;
        // The '\0' of the last field stands for no literal to match, so seconds or anything else
        // after the minute is ignored.
        if (Fields[i].second != '\0') {
            if (at == scanned.size() || scanned[at] != Fields[i].second) {
                return text;
            }
            ++at;
        }
    }
    // "2025-06-14T18:03" is read as 2025, 6, 14, 18 and 3, and shown as "14.6.2025 klo 18.03".
    const auto [year, month, day, hour, minute] = read;
    std::string shown = std::to_string(day);
    shown.append(".").append(std::to_string(month)).append(".").append(std::to_string(year));
    shown.append(" klo ").append(std::to_string(hour)).append(".");
    // Reading the minute as a number lost its leading zero, which is put back here; day, month and
    // hour are shown without one.
    if (minute >= 0 && minute < 10) {
        shown.append("0");
    }
    return shown.append(std::to_string(minute));
}

ShownReview shownReview(const GameRecord& game, const Review& review) {
    const strategy::GameAccount& account = review.account;
    ShownReview shown;
    shown.heading = "Arvio pelistä " + whenText(game.ended);
    if (game.name) {
        shown.heading += " (" + *game.name + ")";
    }
    shown.heading += game.coached ? ", opas päällä." : ", ilman opasta.";

    // The coach's own review: the sum and the costliest decisions.
    std::vector<coach::Decision> costliest;
    for (const coach::Decision& decision : review.decisions) {
        // A decision that costs less than NoCost counts as the best choice and is not listed; the
        // table of decisions below uses the same limit.
        if (decision.cost >= coach::NoCost) {
            costliest.push_back(decision);
        }
    }
    // The sort is stable, so decisions of equal cost stay in play order and the earlier ones are
    // kept when the list is cut to three.
    std::stable_sort(
        costliest.begin(), costliest.end(),
        [](const coach::Decision& a, const coach::Decision& b) { return a.cost > b.cost; });
    if (costliest.size() > 3) {
        costliest.resize(3);
    }
    // As the sum shows them: the start and the loss in tenths, the luck the rest.
    const double start = std::round(account.startValue * 10) / 10;
    const double loss = std::round(account.loss * 10) / 10;
    const std::size_t count = review.decisions.size();
    std::string sum;
    if (review.stoppedInTurn > 0) {
        // No final score: the sum is of the points on the sheet and the
        // expected rest from the last choice made.
        const double expected = std::round((account.score + account.restValue) * 10) / 10;
        // Luck is derived from the rounded figures so that the printed sum adds up. With start
        // 240.0, loss 12.3 and expected 231.5 it is 3.8, and 240.0 + 3.8 - 12.3 gives 231.5 again.
        const double luck = expected - start + loss;
        sum = "Peli keskeytettiin vuorossa ";
        sum += std::to_string(review.stoppedInTurn);
        sum += ": arvio kattaa ";
        sum += std::to_string(count);
        sum += " päätöstä.\nPisteitä ";
        sum += std::to_string(account.score);
        sum += ", odotettu loppusumma ";
        sum += coach::pointsText(expected);
        sum += " = alku ";
        sum += coach::pointsText(start);
        sum += luck < 0 ? " - tuuri " : " + tuuri ";
        // The sign is already in the words before it, so the amount is written without one.
        sum += coach::pointsText(std::abs(luck));
        sum += " - menetys ";
        sum += coach::pointsText(loss);
        sum += ".";
        // The coach's costliest decisions, as it words them after its sum.
        const std::string told = coach::reviewText(game.score, account, costliest);
        // The coach's first two lines give way to the two built above; what follows the second
        // line feed is kept. If there is no line feed, npos + 1 starts the outer search from 0,
        // which finds none either, and nothing is added.
        const std::size_t sumEnd = told.find('\n', told.find('\n') + 1);
        if (sumEnd != std::string::npos) {
            sum += '\n';
            sum += utf8Lines(told.substr(sumEnd + 1));
        }
        shown.adjusted = "Tuurilla korjattu odotettu tulos (odotettu loppusumma - tuuri): ";
        shown.rating = "ei arvosanaa, peli jäi kesken";
    } else {
        sum = utf8Lines(coach::reviewText(game.score, account, costliest));
        shown.adjusted = "Tuurilla korjattu tulos (loppusumma - tuuri): ";
        shown.rating = ratingWord(account.loss);
    }
    // Start less loss is the same as the total less luck: 240.0 - 12.3 is 227.7, and so is 231.5 -
    // 3.8. One formula therefore serves both the finished and the stopped game.
    shown.adjusted += coach::pointsText(start - loss);
    shown.adjusted += ".";
    // Splits the sum into a line per entry, without the line feeds; an empty line stays as an
    // empty entry.
    for (std::size_t at = 0; at <= sum.size();) {
        const std::size_t end = std::min(sum.find('\n', at), sum.size());
        shown.account.push_back(sum.substr(at, end - at));
        at = end + 1;
    }
    shown.perDecision = "Menetys päätöstä kohden: ";
    shown.perDecision +=
        hundredthsText(count > 0 ? account.loss / static_cast<double>(count) : 0.0);
    shown.perDecision += " (" + std::to_string(count) + " päätöstä).";

    std::vector<strategy::AccountEntry> throws;
    for (const strategy::AccountEntry& entry : account.entries) {
        // The account holds entries of other kinds too; only those of throws are ranked as luck.
        if (entry.kind == strategy::AccountEntry::Kind::Throw) {
            throws.push_back(entry);
        }
    }
    std::stable_sort(throws.begin(), throws.end(),
                     [](const auto& a, const auto& b) { return a.amount > b.amount; });
    // Turns and throws are numbered from 1 in the account and from 0 in the record, hence the two
    // subtractions.
    const auto shownThrow = [&](const strategy::AccountEntry& entry) {
        const RecordedTurn& turn = game.turns[static_cast<std::size_t>(entry.turn - 1)];
        return ShownThrow{entry.turn, entry.throwNumber,
                          diceText(turn.throws[static_cast<std::size_t>(entry.throwNumber - 1)]),
                          signedPoints(entry.amount)};
    };
    const std::size_t most = std::min<std::size_t>(3, throws.size());
    for (std::size_t i = 0; i < most; ++i) {
        shown.luckiest.push_back(shownThrow(throws[i]));
    }
    // Read from the end of the same sorted list, the worst throw first. With fewer than six throws
    // the lists overlap: of four, the second and third best appear in both.
    for (std::size_t i = 0; i < most; ++i) {
        shown.unluckiest.push_back(shownThrow(throws[throws.size() - 1 - i]));
    }

    for (const coach::Decision& decision : review.decisions) {
        const RecordedTurn& turn = game.turns[static_cast<std::size_t>(decision.turn - 1)];
        ShownDecision row{decision.turn,
                          decision.throwNumber,
                          diceText(turn.throws[static_cast<std::size_t>(decision.throwNumber - 1)]),
                          utf8Lines(decision.done),
                          {},
                          {},
                          lossMark(decision.cost),
                          decision.cost};
        // Otherwise best and lost stay empty, and reviewText takes the empty best as its sign to
        // print "(paras)". The cost is negated so that the loss is written with a minus.
        if (decision.cost >= coach::NoCost) {
            row.best = utf8Lines(decision.best);
            row.lost = coach::pointsText(-decision.cost);
        }
        shown.decisions.push_back(std::move(row));
    }
    return shown;
}

// Takes its texts from shownReview and adds only titles, indents and line feeds, so the figures
// are not worked out a second time here.
std::string reviewText(const GameRecord& game, const Review& review) {
    const ShownReview shown = shownReview(game, review);
    std::string text = shown.heading + '\n';
    for (std::size_t i = 0; i < shown.account.size(); ++i) {
        // Line feeds go only between the account's lines; the one after the loop ends the last of
        // them.
        text += (i > 0 ? "\n" : "") + shown.account[i];
    }
    text += '\n';
    text += shown.adjusted + '\n';
    text += shown.perDecision + '\n';
    text += "Arvosana: ";
    text += shown.rating;
    text += ".\n";

    const auto throwLine = [](const ShownThrow& shownThrow) {
        return "  " + turnAndThrow(shownThrow.turn, shownThrow.throwNumber) + ": " +
               shownThrow.dice + " (" + shownThrow.amount + ")\n";
    };
    text += std::string(LuckiestTitle) + ":\n";
    for (const ShownThrow& shownThrow : shown.luckiest) {
        text += throwLine(shownThrow);
    }
    text += std::string(UnluckiestTitle) + ":\n";
    for (const ShownThrow& shownThrow : shown.unluckiest) {
        text += throwLine(shownThrow);
    }

    text += std::string(DecisionsTitle) + ":\n";
    for (const ShownDecision& decision : shown.decisions) {
        std::string line = "  " + turnAndThrow(decision.turn, decision.throwNumber) + ": " +
                           decision.dice + ": " + decision.done;
        if (decision.best.empty()) {
            line += " (paras)";
        } else {
            line += "; paras: " + decision.best + " (" + decision.lost + ")";
        }
        if (!decision.mark.empty()) {
            line += ' ';
            line += decision.mark;
        }
        text += line + '\n';
    }
    return text;
}

// Tests only whether the coach was on; that the list kept the game out is for the caller to know.
// The coach's line is in code page 437 and needs converting, while reviewText already gives UTF-8.
std::string afterListText(const GameRecord& game, const Review& review) {
    std::string text;
    if (game.coached) {
        text += utf8Lines(coach::notInTopTenText());
        text += '\n';
    }
    text += reviewText(game, review);
    return text;
}

} // namespace record
