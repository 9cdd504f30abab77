// What the coach says, in Finnish, in code page 437 like the game's own
// texts: the advice at a wait, what the last choice cost, and the review of
// a whole game. Numbers of points have one decimal and a decimal comma
// ("251,3"); the category names are the menu's own.
#pragma once

#include "strategy/account.h"
#include "strategy/advice.h"

#include <span>
#include <string>
#include <string_view>

namespace coach {

// One decimal with a decimal comma: "251,3", "-12,0", never "-0,0". Any
// double is shown: beyond a billion points as a billion, NaN as 0.
std::string pointsText(double points);

// A choice of holds or a category, as an order ("pidä 3, 3, 5", "heitä
// kaikki uudelleen", "kirjaa Pari") or as what the player did ("pidit 3, 3",
// "heitit kaikki uudelleen", "kirjasit Pari").
enum class Mood { Order, Done };
std::string holdsText(const strategy::Dice& dice, strategy::HoldMask holds, Mood mood);
std::string categoryText(int category, Mood mood);

// The advice lines of a wait: the best choice with its expected final
// score, and the next best with how much less it is worth, in hundredths
// ("0,02 huonompi"). Dice to hold are named by their places and values
// ("pidä noppa 3 ja 4: 5, 5"), the places being the keys that hold them.
std::string holdAdviceText(const strategy::Position& position, const strategy::HoldAdvice& advice);
std::string categoryAdviceText(const strategy::CategoryAdvice& advice);

// What the holds chosen so far are worth, told after each toggle: their
// expected final score and how much less it is than the best, both in
// hundredths as the next best's difference is ("Valitsemasi pito: 243,10
// (0,45 huonompi kuin paras)."), or that they are the best ("Valitsemasi
// pito on paras.").
std::string chosenHoldsText(double value, double best);

// Below this a choice loses nothing: equal values summed in another order
// differ in their last bits, and a NaN is no cost either.
constexpr double NoCost = 1e-9;

// What the choice just made cost, told at the wait after it; best is the
// best choice as an order. A choice that gave up the bonus says so on a
// line of its own ("Menetät bonuksen mahdollisuuden."): see givesUpBonus.
std::string costText(double cost, std::string_view best, bool bonusGivenUp = false);

// One decision of a game as the review lists it.
struct Decision {
    int turn = 1;
    int throwNumber = 1;
    // What the player did, and what was best, as costText and the review
    // word them.
    std::string done;
    std::string best;
    double cost = 0;
};

// The review once the game is over: the final score as the value of a new
// game plus the luck minus the loss, then the costliest decisions (at most
// three, costliest first) or that every choice was the best. The three
// numbers of the sum are shown in tenths that add up exactly to the score:
// the start and the loss rounded, the luck the rest, its sign once, as the
// sum's own ("- tuuri 7,1").
// Why a game the coach was on in does not enter the top ten, one line.
std::string notInTopTenText();

std::string reviewText(int finalScore, const strategy::GameAccount& account,
                       std::span<const Decision> costliest);

// The word for a game's whole loss, UTF-8: the first whose bound the loss
// stays below, the last for any loss beyond.
struct Rating {
    double below;
    std::string_view word;
};
inline constexpr Rating Ratings[] = {
    {1.0, "Mestari"},      {5.0, "Erinomainen"},  {10.0, "Hyvä"},
    {20.0, "Kohtalainen"}, {40.0, "Aloittelija"}, {1e300, "Harjoittelija"},
};
std::string_view ratingWord(double loss);

// What a voice says of the review first, UTF-8 lines: the final score, the
// start, luck and loss of the sum as reviewText shows them (the luck with
// its own sign), the rating word, and the key that says the whole review
// again ("Peli päättyi: 243 pistettä.", "Alku 254,6, tuuri -4,1, menetys
// 7,5.", "Arvosana: Hyvä.", "F9 toistaa koko arvion.").
std::string spokenReviewText(int finalScore, const strategy::GameAccount& account);

// Why a game has no review: the coach came in after its first throw, was
// switched off for a while, or missed a choice some other way.
enum class NoReview { JoinedLate, SwitchedOff, MissedAChoice };

// What the coach says at the end of a game it cannot review: the final
// score, and why there is no review.
std::string noReviewText(int finalScore, NoReview why);

} // namespace coach
