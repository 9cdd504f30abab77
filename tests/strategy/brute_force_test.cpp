// The table and the advice against a slow, direct expectation: the dice as
// the game holds them (five positions, any of the 32 holds, every ordered
// outcome of the dice thrown), scored by the game's own evaluation on a
// GameState, with only the values of the states after the turn taken from
// the table.
#include "rules/categories.h"
#include "state/state.h"
#include "strategy/advice.h"
#include "value_table.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using strategy::CategoryMask;
using strategy_test::builtTable;

// The score sheet rows of the categories in menu order.
constexpr std::array<int, 15> Rows{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// A multiset of dice as six counts packed in base 6.
int codeOf(const std::array<int, 6>& counts) {
    // Five dice give no count above 5, so each count fits one base-6 digit and different multisets
    // get different codes. The ones are the lowest digit: 3 3 5 5 5 gives 2 * 36 + 3 * 1296 =
    // 3960.
    int code = 0;
    for (int face = 5; face >= 0; --face) {
        code = code * 6 + counts[static_cast<std::size_t>(face)];
    }
    return code;
}

// The dice may come in any order but must be 1 to 6, since each face less one is used as an index.
std::array<int, 6> countsOf(const std::array<int, 5>& dice) {
    std::array<int, 6> counts{};
    for (const int die : dice) {
        ++counts[static_cast<std::size_t>(die - 1)];
    }
    return counts;
}

// Solves one turn backwards for a fixed set of open categories and upper total. The constructor
// values every throw after the third, second and first throw in that order, and the queries then
// read those tables.
class DirectTurn {
public:
    DirectTurn(CategoryMask open, int upper) : open_(open), upper_(upper) {
        // The sorted throws, and what each is worth after the third throw.
        std::array<int, 5> dice{};
        // Fills throws_, which the three loops below walk; it must run first or the tables would
        // stay zero.
        enumerateSorted(dice, 0, 1);
        for (const auto& sorted : throws_) {
            last_[static_cast<std::size_t>(codeOf(countsOf(sorted)))] = bestCategory(sorted).second;
        }
        // The best hold after the second throw is a mean over third throws, so last_ must be
        // complete before this loop, just as middle_ must be before the next.
        for (const auto& sorted : throws_) {
            middle_[static_cast<std::size_t>(codeOf(countsOf(sorted)))] = bestHold(sorted, last_);
        }
        for (const auto& sorted : throws_) {
            first_[static_cast<std::size_t>(codeOf(countsOf(sorted)))] = bestHold(sorted, middle_);
        }
        // With no die held the five ones are ignored, and the mean runs over all 7776 ordered
        // first throws.
        start_ = heldValue({1, 1, 1, 1, 1}, 0, first_);
    }

    double start() const { return start_; }

    // Holding these positions of the dice after throw 1 or 2.
    double holdValue(const std::array<int, 5>& dice, unsigned holds, int throwNumber) const {
        // The table is the one for the throw that follows: holding after throw 1 leads to dice
        // valued in middle_, holding after throw 2 to dice valued in last_.
        return heldValue(dice, holds, throwNumber == 1 ? middle_ : last_);
    }
    double bestHoldValue(const std::array<int, 5>& dice, int throwNumber) const {
        return bestHold(dice, throwNumber == 1 ? middle_ : last_);
    }
    // The best category after throw 3 and its value.
    std::pair<int, double> bestCategory(const std::array<int, 5>& dice) const {
        // The method is const but writes through the pointer, so the rows are cleared on each call
        // to keep scores of earlier dice out of this one.
        game::GameState& state = *scratch_;
        state.rowUsed = {};
        state.rowScore = {};
        for (int p = 1; p <= 5; ++p) {
            state.dice[p] = static_cast<std::int16_t>(dice[static_cast<std::size_t>(p - 1)]);
        }
        scoring::evaluateCategories(state);
        std::pair<int, double> best{-1, -1};
        for (int c = 0; c < 15; ++c) {
            if ((open_ & (1U << c)) == 0) {
                continue;
            }
            const int points = state.rowScore[Rows[static_cast<std::size_t>(c)]];
            int upper = upper_;
            int bonus = 0;
            if (c < 6) {
                // The total is capped at 63 and the bonus is paid only on the step that reaches
                // it. From 50, three fives make 65: upper becomes 63 and bonus 50. From 63 a
                // further upper score adds no bonus.
                upper = std::min(63, upper_ + points);
                bonus = upper_ < 63 && upper_ + points >= 63 ? 50 : 0;
            }
            const double value =
                points + bonus +
                builtTable().value(static_cast<CategoryMask>(open_ & ~(1U << c)), upper);
            // The strict comparison keeps the lowest-numbered category on a tie, so other code may
            // rightly name a different one of equal value.
            if (value > best.second) {
                best = {c, value};
            }
        }
        return best;
    }

private:
    using Values = std::vector<double>;

    // Each die starts at the face before it, so every multiset appears exactly once, in
    // non-decreasing order: 252 throws in all.
    void enumerateSorted(std::array<int, 5>& dice, std::size_t at, int from) {
        if (at == dice.size()) {
            throws_.push_back(dice);
            return;
        }
        for (int face = from; face <= 6; ++face) {
            dice[at] = face;
            enumerateSorted(dice, at + 1, face);
        }
    }

    // The mean, over every ordered outcome of the dice not held, of the
    // value of the dice that result.
    double heldValue(const std::array<int, 5>& dice, unsigned holds, const Values& next) const {
        std::array<int, 6> kept{};
        int thrown = 0;
        for (std::size_t p = 0; p < 5; ++p) {
            // Bit 0 stands for the first die, so holds 0b00111 keeps the first three positions.
            if ((holds >> p & 1U) != 0) {
                ++kept[static_cast<std::size_t>(dice[p] - 1)];
            } else {
                ++thrown;
            }
        }
        // One outcome for each ordered result, 6 to the power of the dice thrown. With all five
        // held it stays 1, and the result is the value of the dice themselves.
        int outcomes = 1;
        for (int i = 0; i < thrown; ++i) {
            outcomes *= 6;
        }
        double sum = 0;
        for (int outcome = 0; outcome < outcomes; ++outcome) {
            std::array<int, 6> counts = kept;
            // The outcome number is read as base-6 digits, one for each thrown die. With two dice
            // thrown, outcome 8 gives 8 % 6 = 2, a three, then 1, a two. Mixed pairs come up twice
            // and doubles once, which is their true weight.
            int rest = outcome;
            for (int i = 0; i < thrown; ++i) {
                ++counts[static_cast<std::size_t>(rest % 6)];
                rest /= 6;
            }
            sum += next[static_cast<std::size_t>(codeOf(counts))];
        }
        return sum / outcomes;
    }

    double bestHold(const std::array<int, 5>& dice, const Values& next) const {
        double best = -1;
        // Equal dice make some masks repeat the same keep; that costs time but cannot change the
        // maximum.
        for (unsigned holds = 0; holds < 32; ++holds) {
            best = std::max(best, heldValue(dice, holds, next));
        }
        return best;
    }

    CategoryMask open_;
    int upper_;
    std::unique_ptr<game::GameState> scratch_ = std::make_unique<game::GameState>();
    std::vector<std::array<int, 5>> throws_;
    // 46656 is 6 to the 6th, one slot for each possible code. Codes whose counts do not add up to
    // five stay zero and are never looked up.
    Values last_ = Values(46656);
    Values middle_ = Values(46656);
    Values first_ = Values(46656);
    double start_ = 0;
};

struct SampledState {
    CategoryMask open;
    int upper;
};

// States of every size, the upper total a sum the filled rows can make.
std::vector<SampledState> sampledStates() {
    std::vector<SampledState> states{{strategy::AllCategories, 0}};
    // The fixed seed repeats the same states on every run with one standard library; shuffle and
    // the distribution may draw differently in another.
    std::mt19937 random(20240617);
    for (int openCount : {1, 2, 3, 5, 8, 12, 14}) {
        std::array<int, 15> order{};
        for (int c = 0; c < 15; ++c) {
            order[static_cast<std::size_t>(c)] = c;
        }
        std::shuffle(order.begin(), order.end(), random);
        unsigned open = 0;
        for (int i = 0; i < openCount; ++i) {
            open |= 1U << order[static_cast<std::size_t>(i)];
        }
        int upper = 0;
        for (int face = 1; face <= 6; ++face) {
            if ((open & (1U << (face - 1))) == 0) {
                // A filled upper row adds one to five times its face, so sixes add 6 to 30. The
                // sum can pass 63, and is capped when the state is stored.
                upper += face * std::uniform_int_distribution<int>(1, 5)(random);
            }
        }
        states.push_back({static_cast<CategoryMask>(open), std::min(63, upper)});
    }
    return states;
}

TEST(ValueTable, AgreesWithDirectExpectationOverEveryThrow) {
    for (const SampledState& sampled : sampledStates()) {
        SCOPED_TRACE(testing::Message() << "open " << sampled.open << " upper " << sampled.upper);
        const DirectTurn direct(sampled.open, sampled.upper);
        EXPECT_NEAR(builtTable().value(sampled.open, sampled.upper), direct.start(), 1e-9);
    }
}

TEST(Advice, NeverBelowTheBestOfADirectRecomputation) {
    std::mt19937 random(77);
    int positions = 0;
    for (const SampledState& sampled : sampledStates()) {
        const DirectTurn direct(sampled.open, sampled.upper);
        const strategy::TurnAnalysis turn(builtTable(), sampled.open, sampled.upper);
        for (int sample = 0; sample < 6; ++sample) {
            std::array<int, 5> dice{};
            for (int& die : dice) {
                die = std::uniform_int_distribution<int>(1, 6)(random);
            }
            // A Position takes its dice sorted, and the hold masks on both sides refer to these
            // sorted positions.
            std::sort(dice.begin(), dice.end());
            const int throwNumber = sample % 3 + 1;
            // The 17 points already on the sheet are unknown to the direct turn, so the
            // expectations below add them to its values.
            const strategy::Position position{sampled.open, sampled.upper, dice, throwNumber, 17};
            SCOPED_TRACE(testing::Message() << "open " << sampled.open << " upper " << sampled.upper
                                            << " throw " << throwNumber);
            if (throwNumber < 3) {
                const strategy::HoldAdvice advice = strategy::adviseHolds(turn, position);
                const double best = direct.bestHoldValue(dice, throwNumber);
                // The advised hold is judged by its worth and not by its mask, because equal dice
                // or ties let different masks do equally well.
                EXPECT_GE(direct.holdValue(dice, advice.best.holds, throwNumber), best - 0.01);
                EXPECT_NEAR(advice.best.value, 17 + best, 1e-9);
                if (advice.nextBest) {
                    EXPECT_NEAR(advice.nextBest->value,
                                17 + direct.holdValue(dice, advice.nextBest->holds, throwNumber),
                                1e-9);
                }
            } else {
                const strategy::CategoryAdvice advice = strategy::adviseCategory(turn, position);
                const auto [category, best] = direct.bestCategory(dice);
                EXPECT_NEAR(advice.best.value, 17 + best, 1e-9);
                if (advice.best.category != category) {
                    // Only a tie may name another category.
                    EXPECT_NEAR(strategy::categoryValue(turn, position, category),
                                advice.best.value, 1e-9);
                }
            }
            ++positions;
        }
    }
    // Eight states, the new game and seven drawn ones, with six samples each; the count shows that
    // no state was skipped.
    EXPECT_EQ(positions, 48);
}

} // namespace
