/*
 * Builds the Finnish sentences the coach shows: advice on holds and categories, the cost of a
 * choice, the review of a game and the reason for having none. The functions keep no state and
 * return a new string built from constant phrases and numbers with a decimal comma. Text for the
 * screen is in code page 437, one byte a letter, while the spoken review is UTF-8, so phrases
 * shared between them are converted there. Numbers are rounded to whole tenths or hundredths first
 * and then formatted as integers, which lets the code test for a rounded zero and make the shown
 * sums add up.
 */
#include "coach/texts.h"

#include "scoring/choice.h"
#include "screen/cp437.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace coach {

using namespace screen::literals;

namespace {

// The spaces at the ends belong to the phrases, which are joined without separators. This one is
// also measured: holdOrderText cuts its length, five bytes in code page 437, off the front of
// another text.
constexpr std::string_view Hold = "pidä "_cp437;
constexpr std::string_view Held = "pidit "_cp437;
constexpr std::string_view HoldAll = "pidä kaikki"_cp437;
constexpr std::string_view HeldAll = "pidit kaikki"_cp437;
constexpr std::string_view ThrowAll = "heitä kaikki uudelleen"_cp437;
constexpr std::string_view ThrewAll = "heitit kaikki uudelleen"_cp437;
constexpr std::string_view Enter = "kirjaa "_cp437;
constexpr std::string_view Entered = "kirjasit "_cp437;
// Opens a bracket that the caller closes with ")." after the number, as BestWas does too.
constexpr std::string_view Expected = " (odotettu loppusumma "_cp437;
constexpr std::string_view NextBest = "Toiseksi paras: "_cp437;
constexpr std::string_view Die = "noppa "_cp437;
constexpr std::string_view AndWord = " ja "_cp437;
constexpr std::string_view Worse = " huonompi"_cp437;
constexpr std::string_view AsGood = "yhtä hyvä"_cp437;
constexpr std::string_view PointsWord = " pistettä"_cp437;
constexpr std::string_view OnePoint = " piste"_cp437;
constexpr std::string_view AndBonus = " + bonus "_cp437;
constexpr std::string_view Chosen = "Valitsemasi pito: "_cp437;
constexpr std::string_view ChosenIsBest = "Valitsemasi pito on paras."_cp437;
constexpr std::string_view ThanBest = " kuin paras)."_cp437;
constexpr std::string_view LessThanHundredth = "alle 0,01"_cp437;
constexpr std::string_view WasBest = "Edellinen valintasi oli paras."_cp437;
constexpr std::string_view Cost = "Edellinen valintasi maksoi "_cp437;
constexpr std::string_view LessThanTenth = "alle 0,1"_cp437;
constexpr std::string_view BestWas = " (paras: "_cp437;
constexpr std::string_view BonusGivenUp = "Menetät bonuksen mahdollisuuden."_cp437;
constexpr std::string_view GameOver = "Peli päättyi: "_cp437;
constexpr std::string_view FinalScore = "Loppusumma "_cp437;
constexpr std::string_view Start = " = alku "_cp437;
constexpr std::string_view Luck = " + tuuri "_cp437;
constexpr std::string_view BadLuck = " - tuuri "_cp437;
constexpr std::string_view Loss = " - menetys "_cp437;
constexpr std::string_view Costliest = "Kalleimmat päätökset:"_cp437;
constexpr std::string_view AllBest = "Jokainen valintasi oli paras: ei menetystä."_cp437;
constexpr std::string_view Turn = "Vuoro "_cp437;
constexpr std::string_view ThrowWord = ", heitto "_cp437;
constexpr std::string_view Better = "; paras: "_cp437;
constexpr std::string_view LostLittle = " (menetys alle 0,1)."_cp437;
constexpr std::string_view NoReviewOf = "Koko pelin arviota ei voi antaa: "_cp437;
constexpr std::string_view CameLate = "opas tuli mukaan kesken pelin."_cp437;
constexpr std::string_view WasOff = "opas oli välillä pois päältä."_cp437;
constexpr std::string_view MissedOne = "opas ei nähnyt jokaista valintaa."_cp437;
// The review's short form for a voice, UTF-8.
constexpr std::string_view SpokenStart = "Alku ";
// The spoken phrases are plain ASCII, so they can be appended to UTF-8 text without conversion.
constexpr std::string_view SpokenLuck = ", tuuri ";
constexpr std::string_view SpokenLoss = ", menetys ";
constexpr std::string_view SpokenRating = "Arvosana: ";
constexpr std::string_view HearWholeReview = "F9 toistaa koko arvion.";
// Unlike the spoken phrases above, this one is in code page 437.
constexpr std::string_view NotInTopTen =
    "Opastettu peli ei pääse top10-listalle: se on kirjattu pelien arkistoon."_cp437;

// Changes only ASCII a to z, which is enough for the orders passed here: they begin with p, h or
// k. Empty text and any other first byte pass through unchanged.
std::string capitalised(std::string text) {
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    }
    return text;
}

// A number of tenths as "-12,3".
std::string tenthsText(long long tenths) {
    // The sign is written separately because integer division would lose it: -5 / 10 is 0, yet -5
    // tenths must read "-0,5".
    const long long magnitude = std::llabs(tenths);
    std::string text(tenths < 0 ? "-" : "");
    text += std::to_string(magnitude / 10);
    text += ',';
    return text += std::to_string(magnitude % 10);
}

// No game comes near a billion points; anything beyond stands at it, so
// that every sum of a few such numbers of tenths stays far within range.
constexpr double MostPoints = 1e9;

// The points in tenths, rounded; NaN counts as nothing.
long long tenthsOf(double points) {
    if (std::isnan(points)) {
        return 0;
    }
    // The clamp comes before the rounding, as llround has no defined result for a value beyond
    // long long; infinities end at the limit too. Halves round away from zero, so 0.25 points
    // become 3 tenths.
    return std::llround(std::clamp(points, -MostPoints, MostPoints) * 10);
}

// Places 1 to 5 as "3", "3 ja 4", "1, 2 ja 4".
std::string placesText(strategy::HoldMask holds) {
    std::vector<int> places;
    for (int p = 0; p < static_cast<int>(std::tuple_size_v<strategy::Dice>); ++p) {
        // Bit p stands for the die at place p + 1: mask 12 has bits 2 and 3 set and gives "3 ja
        // 4".
        if ((holds >> p & 1U) != 0) {
            places.push_back(p + 1);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0) {
            text += i + 1 == places.size() ? std::string(AndWord) : std::string(", ");
        }
        text += std::to_string(places[i]);
    }
    return text;
}

// An order to hold these dice by their places and values ("pidä noppa 3
// ja 4: 5, 5"); all or none as holdsText words them.
std::string holdOrderText(const strategy::Dice& dice, strategy::HoldMask holds) {
    // These two wordings don't begin with Hold, so the cut below would take letters from them, and
    // the list of places would be empty or needless.
    if (holds == 0 || holds == strategy::HoldPatterns - 1) {
        return holdsText(dice, holds, Mood::Order);
    }
    // holdsText gives "pidä 5, 5" here; without its first word the values follow the places, as in
    // "pidä noppa 3 ja 4: 5, 5".
    return std::string(Hold) + std::string(Die) + placesText(holds) + ": " +
           holdsText(dice, holds, Mood::Order).substr(Hold.size());
}

// The points in hundredths, rounded, within a billion; NaN counts as nothing.
long long hundredthsOf(double points) {
    if (std::isnan(points)) {
        return 0;
    }
    return std::llround(std::clamp(points, -MostPoints, MostPoints) * 100);
}

// A number of hundredths as "-12,34".
std::string hundredthsText(long long hundredths) {
    const long long magnitude = std::llabs(hundredths);
    std::string text(hundredths < 0 ? "-" : "");
    text += std::to_string(magnitude / 100);
    text += ',';
    // Both decimals are written digit by digit to keep a leading zero: 1205 gives "12,05", where
    // printing the remainder 5 as a number would give "12,5".
    text += static_cast<char>('0' + magnitude / 10 % 10);
    return text += static_cast<char>('0' + magnitude % 10);
}

// How much less the next best choice is worth than the best, in hundredths
// ("0,02 huonompi"): a difference the points' one decimal would hide.
std::string worseText(double best, double next) {
    const double difference = best - next;
    // A next best that comes out ahead counts as equal instead of showing a negative gap. A gap of
    // 0.004 rounds to 0 and also reads "yhtä hyvä", and so does NaN, which passes through max and
    // becomes 0 in hundredthsOf.
    const long long hundredths = hundredthsOf(std::max(difference, 0.0));
    if (hundredths == 0) {
        return std::string(AsGood);
    }
    return hundredthsText(hundredths) + std::string(Worse);
}

} // namespace

std::string pointsText(double points) {
    return tenthsText(tenthsOf(points));
}

// Lists the values of the held dice in the order of their places, repeats included: dice 1, 3, 5,
// 5, 6 with mask 12 give "pidä 5, 5". The empty and the full mask have wordings of their own
// without values.
std::string holdsText(const strategy::Dice& dice, strategy::HoldMask holds, Mood mood) {
    const bool order = mood == Mood::Order;
    if (holds == 0) {
        return std::string(order ? ThrowAll : ThrewAll);
    }
    if (holds == strategy::HoldPatterns - 1) {
        return std::string(order ? HoldAll : HeldAll);
    }
    std::string text(order ? Hold : Held);
    bool first = true;
    for (std::size_t p = 0; p < dice.size(); ++p) {
        if ((holds >> p & 1U) == 0) {
            continue;
        }
        if (!first) {
            text += ", ";
        }
        first = false;
        text += std::to_string(dice[p]);
    }
    return text;
}

// The strategy's category number is not the scoring menu's, so it goes through categoryRow before
// the name is looked up.
std::string categoryText(int category, Mood mood) {
    return std::string(mood == Mood::Order ? Enter : Entered) +
           std::string(scoring::menuName(strategy::categoryRow(category)));
}

// The best hold's value is shown to one decimal but the runner-up's gap to two, since both values
// may look the same in tenths. Without a next best the text is a single line.
std::string holdAdviceText(const strategy::Position& position, const strategy::HoldAdvice& advice) {
    std::string text = capitalised(holdOrderText(position.dice, advice.best.holds)) +
                       std::string(Expected) + pointsText(advice.best.value) + ").";
    if (advice.nextBest) {
        text += '\n';
        text += std::string(NextBest) + holdOrderText(position.dice, advice.nextBest->holds) +
                " (" + worseText(advice.best.value, advice.nextBest->value) + ").";
    }
    return text;
}

std::string categoryAdviceText(const strategy::CategoryAdvice& advice) {
    // Only exactly 1 takes the singular "piste"; 0 takes the plural form like the rest. The bonus
    // is shown apart from the category's points, and only when there is one.
    std::string text = capitalised(categoryText(advice.best.category, Mood::Order)) + ": " +
                       std::to_string(advice.best.points) +
                       std::string(advice.best.points == 1 ? OnePoint : PointsWord);
    if (advice.best.bonus > 0) {
        text += std::string(AndBonus) + std::to_string(advice.best.bonus);
    }
    text += std::string(Expected) + pointsText(advice.best.value) + ").";
    if (advice.nextBest) {
        text += '\n';
        text += std::string(NextBest) + categoryText(advice.nextBest->category, Mood::Order) +
                " (" + worseText(advice.best.value, advice.nextBest->value) + ").";
    }
    return text;
}

std::string chosenHoldsText(double value, double best) {
    // The test below is negated on purpose: comparisons with NaN are false, so `cost < NoCost`
    // would let NaN through to the number text. A negative cost also ends as "paras".
    const double cost = best - value;
    // What is no number is no cost either.
    if (!(cost >= NoCost)) {
        return std::string(ChosenIsBest);
    }
    const long long hundredths = hundredthsOf(cost);
    // With value 240.5 and best 240.75, a cost that reaches NoCost reads "240,50 (0,25 huonompi
    // kuin paras)."; one that counts but rounds to zero hundredths says "alle 0,01" instead of
    // "0,00".
    return std::string(Chosen) + hundredthsText(hundredthsOf(value)) + " (" +
           (hundredths == 0 ? std::string(LessThanHundredth) : hundredthsText(hundredths)) +
           std::string(Worse) + std::string(ThanBest);
}

std::string costText(double cost, std::string_view best, bool bonusGivenUp) {
    // What is no number is no cost either.
    if (!(cost >= NoCost)) {
        // Returns before the bonus line, so a lost bonus is mentioned only along with a cost that
        // counts.
        return std::string(WasBest);
    }
    // A cost can reach NoCost and still round to 0 tenths, as anything under 0.05 does; "0,0"
    // would then contradict the claim that the choice cost something.
    const std::string amount = tenthsOf(cost) == 0 ? std::string(LessThanTenth) : pointsText(cost);
    std::string text = std::string(Cost) + amount + std::string(PointsWord) + std::string(BestWas) +
                       std::string(best) + ").";
    if (bonusGivenUp) {
        text += '\n';
        text += BonusGivenUp;
    }
    return text;
}

std::string notInTopTenText() {
    return std::string(NotInTopTen);
}

// The caller picks and orders the decisions, which are printed as given. An empty list makes the
// text say that every choice was the best, so pass one only when that holds; account.loss is not
// consulted for it.
std::string reviewText(int finalScore, const strategy::GameAccount& account,
                       std::span<const Decision> costliest) {
    const long long start = tenthsOf(account.startValue);
    const long long loss = tenthsOf(account.loss);
    // The luck takes what rounding left, so the shown sum is exact.
    const long long luck = 10LL * finalScore - start + loss;
    // For a final score of 250, a start of 245.3 and a loss of 12.1, luck is 2500 - 2453 + 121 =
    // 168 tenths, shown as "250 = alku 245,3 + tuuri 16,8 - menetys 12,1." Negative luck switches
    // the phrase to " - tuuri " and prints its magnitude, so that two signs never meet.
    std::string text = std::string(GameOver) + std::to_string(finalScore) +
                       std::string(PointsWord) + ".\n" + std::string(FinalScore) +
                       std::to_string(finalScore) + std::string(Start) + tenthsText(start) +
                       std::string(luck < 0 ? BadLuck : Luck) + tenthsText(std::llabs(luck)) +
                       std::string(Loss) + tenthsText(loss) + '.';
    if (costliest.empty()) {
        return text + '\n' + std::string(AllBest);
    }
    text += '\n';
    text += Costliest;
    // Each line within the 80 columns of the game's screen: the loss as a
    // negative number of points.
    for (const Decision& decision : costliest) {
        const std::string lost = tenthsOf(decision.cost) == 0
                                     ? std::string(LostLittle)
                                     : " (" + pointsText(-decision.cost) + ").";
        // The break goes before each line, so the review ends without a trailing one.
        text += '\n';
        text += std::string(Turn) + std::to_string(decision.turn) + std::string(ThrowWord) +
                std::to_string(decision.throwNumber) + ": " + decision.done + std::string(Better) +
                decision.best + lost;
    }
    return text;
}

// Takes the first rating whose limit lies above the loss, so Ratings must run from the lowest
// limit to the highest. A loss equal to a limit falls to the next word; one that no limit exceeds,
// or NaN, gets the last.
std::string_view ratingWord(double loss) {
    for (const Rating& rating : Ratings) {
        if (loss < rating.below) {
            return rating.word;
        }
    }
    return Ratings[std::size(Ratings) - 1].word;
}

std::string spokenReviewText(int finalScore, const strategy::GameAccount& account) {
    // The sum's numbers as reviewText rounds them.
    const long long start = tenthsOf(account.startValue);
    const long long loss = tenthsOf(account.loss);
    const long long luck = 10LL * finalScore - start + loss;
    // These two phrases are stored for the screen; appended unconverted, their code page 437
    // letters would be invalid UTF-8.
    std::string text = screen::cp437ToUtf8(GameOver) + std::to_string(finalScore) +
                       screen::cp437ToUtf8(PointsWord) + ".\n";
    text += SpokenStart;
    text += tenthsText(start);
    text += SpokenLuck;
    // Luck keeps its own minus sign here, as in "tuuri -3,2", because the commas leave no operator
    // to carry it.
    text += tenthsText(luck);
    text += SpokenLoss;
    text += tenthsText(loss);
    text += ".\n";
    text += SpokenRating;
    // The rating uses the unrounded loss: 4.96 is told as "5,0" but compared as 4.96.
    text += ratingWord(account.loss);
    text += ".\n";
    text += HearWholeReview;
    return text;
}

std::string noReviewText(int finalScore, NoReview why) {
    std::string text = std::string(GameOver) + std::to_string(finalScore) +
                       std::string(PointsWord) + ".\n" + std::string(NoReviewOf);
    switch (why) {
    case NoReview::JoinedLate:
        return text + std::string(CameLate);
    case NoReview::SwitchedOff:
        return text + std::string(WasOff);
    case NoReview::MissedAChoice:
        // Leaves the switch for the shared return below, which also gives any value outside the
        // enumeration a complete sentence.
        break;
    }
    return text + std::string(MissedOne);
}

} // namespace coach
