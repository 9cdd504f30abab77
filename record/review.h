// The review of a recorded game, whether the coach was on or not: the
// account of its luck and loss, every decision with what was best and what
// it cost, the luckiest and unluckiest throws and a rating word. Texts are
// UTF-8 Finnish, their numbers as the coach writes them.
#pragma once

#include "coach/texts.h"
#include "record/game_record.h"
#include "strategy/account.h"
#include "strategy/values.h"

#include <string>
#include <string_view>
#include <vector>

namespace record {

struct Review {
    // Up to the last choice made: for a game Escape ended, the sheet's
    // points then and the expected rest from there.
    strategy::GameAccount account;
    // The decisions in play order, as the coach words them (code page
    // 437), each with its cost: 45 in a finished game.
    std::vector<coach::Decision> decisions;
    // The turn Escape ended the game in, 0 for a finished game.
    int stoppedInTurn = 0;
};

// The review of a recorded game, finished or ended by Escape: the decisions
// made before it ended.
Review reviewOf(const strategy::ValueTable& table, const GameRecord& game);

// Marks of a decision by what it cost: "??" above VeryBadLoss, "?" above
// BadLoss, nothing otherwise.
inline constexpr double BadLoss = 1.0;
inline constexpr double VeryBadLoss = 5.0;
std::string_view lossMark(double cost);

// The word for a game's whole loss, the coach's own (coach/texts.h).
using coach::Rating;
using coach::Ratings;
using coach::ratingWord;

// The review's parts as they are shown, UTF-8: what reviewText prints and
// what the web page lays out as headings, paragraphs and tables.
struct ShownThrow {
    int turn = 1;
    int throwNumber = 1;
    std::string dice;
    // How much it moved the expected final score, signed: "+4,2".
    std::string amount;
};
struct ShownDecision {
    int turn = 1;
    int throwNumber = 1;
    std::string dice;
    std::string done;
    // The best choice and the points lost, both empty when the choice made
    // was the best.
    std::string best;
    std::string lost;
    std::string_view mark;
    double cost = 0;
};
struct ShownReview {
    // "Arvio pelistä 14.6.2025 klo 18.03 (Matti), ilman opasta."
    std::string heading;
    // The coach's own review: the sum and the costliest decisions, a line each.
    std::vector<std::string> account;
    std::string adjusted;
    std::string perDecision;
    std::string_view rating;
    std::vector<ShownThrow> luckiest;
    std::vector<ShownThrow> unluckiest;
    std::vector<ShownDecision> decisions;
};
ShownReview shownReview(const GameRecord& game, const Review& review);
// The titles of the review's lists.
inline constexpr std::string_view LuckiestTitle = "Onnekkaimmat heitot";
inline constexpr std::string_view UnluckiestTitle = "Epäonnisimmat heitot";
inline constexpr std::string_view DecisionsTitle =
    "Päätökset (? menetys yli 1 pisteen, ?? yli 5 pisteen)";

// The whole review as printed, UTF-8, one line each '\n'.
std::string reviewText(const GameRecord& game, const Review& review);

// The review a window shows once the game's last list is up: for a game
// the coach was on in, which the list kept out, the coach's line saying so
// first; then the whole review as reviewText prints it.
std::string afterListText(const GameRecord& game, const Review& review);

// The record's time of day as the review shows it: "14.6.2025 klo 18.03",
// or the text as it is when it is no time the game writes.
std::string whenText(std::string_view ended);

} // namespace record
