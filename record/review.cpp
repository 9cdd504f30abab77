#include "record/review.h"

#include "screen/cp437.h"
#include "strategy/advice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace record {

namespace {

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
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f", std::isfinite(value) ? value : 0.0);
    std::string written(text.data());
    std::replace(written.begin(), written.end(), '.', ',');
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
        turn.category = entered ? categoryOfRow(recorded.row) : 0;
        turn.throwsSeen = recorded.throwsSeen;
        turn.choicesMade = recorded.holdsChosen + (entered ? 1 : 0);
        const strategy::TurnAnalysis analysis(table, open, upperSum);
        for (int throwNumber = 1; throwNumber <= turn.choicesMade; ++throwNumber) {
            const strategy::Position position{
                open, upperSum, turn.throws[static_cast<std::size_t>(throwNumber - 1)], throwNumber,
                score};
            coach::Decision decision{turnNumber, throwNumber, {}, {}, 0};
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
        if (!entered) {
            turns.push_back(turn);
            break;
        }
        const strategy::Entry entry =
            strategy::enter(turn.category, strategy::throwIndexOf(turn.throws[2]),
                            std::min(upperSum, strategy::BonusReached));
        score += entry.points + entry.bonus;
        if (turn.category < strategy::UpperCategoryCount) {
            upperSum += entry.points;
        }
        open = static_cast<strategy::CategoryMask>(open & ~strategy::categoryBit(turn.category));
        turns.push_back(turn);
    }
    review.account = strategy::accountGame(table, turns);
    if (!game.complete()) {
        const bool lastEntered = !game.turns.empty() && game.turns.back().row != 0;
        review.stoppedInTurn = static_cast<int>(game.turns.size()) + (lastEntered ? 1 : 0);
    }
    return review;
}

std::string_view lossMark(double cost) {
    if (cost > VeryBadLoss) {
        return "??";
    }
    return cost > BadLoss ? "?" : "";
}

std::string_view ratingWord(double loss) {
    for (const Rating& rating : Ratings) {
        if (loss < rating.below) {
            return rating.word;
        }
    }
    return Ratings[std::size(Ratings) - 1].word;
}

std::string whenText(std::string_view ended) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    const std::string text(ended);
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d", &year, &month, &day, &hour, &minute) !=
        5) {
        return text;
    }
    std::array<char, 64> shown{};
    std::snprintf(shown.data(), shown.size(), "%d.%d.%d klo %d.%02d", day, month, year, hour,
                  minute);
    return shown.data();
}

std::string reviewText(const GameRecord& game, const Review& review) {
    const strategy::GameAccount& account = review.account;
    std::string text = "Arvio pelistä " + whenText(game.ended);
    if (game.name) {
        text += " (" + *game.name + ")";
    }
    text += game.coached ? ", opas päällä.\n" : ", ilman opasta.\n";

    // The coach's own review: the sum and the costliest decisions.
    std::vector<coach::Decision> costliest;
    for (const coach::Decision& decision : review.decisions) {
        if (decision.cost >= coach::NoCost) {
            costliest.push_back(decision);
        }
    }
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
    const bool unfinished = review.stoppedInTurn > 0;
    if (unfinished) {
        // No final score: the sum is of the points on the sheet and the
        // expected rest from the last choice made.
        const double expected = std::round((account.score + account.restValue) * 10) / 10;
        const double luck = expected - start + loss;
        text += "Peli keskeytettiin vuorossa ";
        text += std::to_string(review.stoppedInTurn);
        text += ": arvio kattaa ";
        text += std::to_string(count);
        text += " päätöstä.\nPisteitä ";
        text += std::to_string(account.score);
        text += ", odotettu loppusumma ";
        text += coach::pointsText(expected);
        text += " = alku ";
        text += coach::pointsText(start);
        text += luck < 0 ? " - tuuri " : " + tuuri ";
        text += coach::pointsText(std::abs(luck));
        text += " - menetys ";
        text += coach::pointsText(loss);
        text += ".\n";
        // The coach's costliest decisions, as it words them after its sum.
        const std::string told = coach::reviewText(game.score, account, costliest);
        const std::size_t sumEnd = told.find('\n', told.find('\n') + 1);
        if (sumEnd != std::string::npos) {
            text += utf8Lines(told.substr(sumEnd + 1)) + '\n';
        }
        text += "Tuurilla korjattu odotettu tulos (odotettu loppusumma - tuuri): ";
        text += coach::pointsText(start - loss);
        text += ".\n";
    } else {
        text += utf8Lines(coach::reviewText(game.score, account, costliest)) + '\n';
        text += "Tuurilla korjattu tulos (loppusumma - tuuri): " + coach::pointsText(start - loss) +
                ".\n";
    }
    text += "Menetys päätöstä kohden: " +
            hundredthsText(count > 0 ? account.loss / static_cast<double>(count) : 0.0) + " (" +
            std::to_string(count) + " päätöstä).\n";
    if (unfinished) {
        text += "Arvosana: ei arvosanaa, peli jäi kesken.\n";
    } else {
        text += "Arvosana: " + std::string(ratingWord(account.loss)) + ".\n";
    }

    std::vector<strategy::AccountEntry> throws;
    for (const strategy::AccountEntry& entry : account.entries) {
        if (entry.kind == strategy::AccountEntry::Kind::Throw) {
            throws.push_back(entry);
        }
    }
    std::stable_sort(throws.begin(), throws.end(),
                     [](const auto& a, const auto& b) { return a.amount > b.amount; });
    const auto throwLine = [&](const strategy::AccountEntry& entry) {
        const RecordedTurn& turn = game.turns[static_cast<std::size_t>(entry.turn - 1)];
        return "  " + turnAndThrow(entry.turn, entry.throwNumber) + ": " +
               diceText(turn.throws[static_cast<std::size_t>(entry.throwNumber - 1)]) + " (" +
               signedPoints(entry.amount) + ")\n";
    };
    const std::size_t shown = std::min<std::size_t>(3, throws.size());
    text += "Onnekkaimmat heitot:\n";
    for (std::size_t i = 0; i < shown; ++i) {
        text += throwLine(throws[i]);
    }
    text += "Epäonnisimmat heitot:\n";
    for (std::size_t i = 0; i < shown; ++i) {
        text += throwLine(throws[throws.size() - 1 - i]);
    }

    text += "Päätökset (? menetys yli 1 pisteen, ?? yli 5 pisteen):\n";
    for (const coach::Decision& decision : review.decisions) {
        const RecordedTurn& turn = game.turns[static_cast<std::size_t>(decision.turn - 1)];
        const bool best = !(decision.cost >= coach::NoCost);
        std::string line =
            "  " + turnAndThrow(decision.turn, decision.throwNumber) + ": " +
            diceText(turn.throws[static_cast<std::size_t>(decision.throwNumber - 1)]) + ": " +
            utf8Lines(decision.done);
        if (best) {
            line += " (paras)";
        } else {
            line += "; paras: " + utf8Lines(decision.best) + " (" +
                    coach::pointsText(-decision.cost) + ")";
        }
        const std::string_view mark = lossMark(decision.cost);
        if (!mark.empty()) {
            line += ' ';
            line += mark;
        }
        text += line + '\n';
    }
    return text;
}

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
