/*
 * Runs short scripts of steps against a key queue: keys pushed as typed ahead or as composed text,
 * and keys taken, with each outcome written as one character. Typed keys are refused once fifteen
 * are waiting, composed text only at a much larger bound, and both come out of one queue in the
 * order they went in. The test makes a new queue for each case and hands it from step to step, so
 * what a step expects depends on the steps before it.
 */
#include "hosts/key_queue.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using hosts::KeyQueue;
using platform::Keystroke;

Keystroke key(char c) {
    return platform::characterKeystroke(static_cast<std::uint8_t>(c));
}

// One step on a queue: keys pushed (typed ahead or composed) with whether
// each was queued, or keys taken with what came out ('-' for nothing).
struct Step {
    enum class Kind { Push, PushText, Take } kind;
    std::string keys;
    std::string expected; // 'y'/'n' per key pushed; the keys taken
};

std::string queued(std::size_t count) {
    return std::string(count, 'y');
}
// Consecutive characters from the given one on: letters('a', 15) is a to o, and letters('b', 14)
// is b to o.
std::string letters(char from, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char>(from + static_cast<char>(i));
    }
    return text;
}

// Gathers one result character for each character of step.keys. For a take the characters
// themselves mean nothing and just set how many takes are made, so three dots take three times.
void run(KeyQueue& queue, const Step& step) {
    std::string got;
    for (const char c : step.keys) {
        switch (step.kind) {
        case Step::Kind::Push:
            got += queue.push(key(c)) ? 'y' : 'n';
            break;
        case Step::Kind::PushText:
            got += queue.pushText(key(c)) ? 'y' : 'n';
            break;
        case Step::Kind::Take: {
            const std::optional<Keystroke> taken = queue.take();
            if (taken) {
                EXPECT_EQ(taken->scanCode, 0);
            }
            got += taken ? static_cast<char>(taken->character) : '-';
            break;
        }
        }
    }
    EXPECT_EQ(got, step.expected);
}

TEST(KeyQueue, HoldsFifteenKeysInOrderAndComposedTextBeyond) {
    using Kind = Step::Kind;
    const std::size_t fifteen = platform::KeyQueueCapacity;
    // The cases below are written out for fifteen keys, so another capacity has to stop the test
    // here.
    ASSERT_EQ(fifteen, 15U);
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an empty queue gives nothing", {{Kind::Take, "..", "--"}}},
        {"fifteen are kept in order, the sixteenth and later refused",
         {{Kind::Push, letters('a', 15) + "pq", queued(15) + "nn"},
          {Kind::Take, std::string(16, '.'), letters('a', 15) + "-"}}},
        {"a key taken frees one place at the back",
         {{Kind::Push, letters('a', 15), queued(15)},
          {Kind::Take, ".", "a"},
          {Kind::Push, "xy", "yn"},
          {Kind::Take, std::string(15, '.'), letters('b', 14) + "x"}}},
        {"composed text goes beyond fifteen, keys typed ahead do not",
         {{Kind::Push, letters('a', 15), queued(15)},
          {Kind::PushText, "XYZ", "yyy"},
          {Kind::Push, "q", "n"},
          {Kind::Take, std::string(19, '.'), letters('a', 15) + "XYZ-"}}},
        {"composed text is kept up to the line's allowance, in order",
         {{Kind::PushText, std::string(hosts::TextQueueCapacity, 'c') + "d",
           queued(hosts::TextQueueCapacity) + "n"},
          {Kind::Push, "e", "n"}}},
        {"once below fifteen again, a key typed ahead is queued",
         {{Kind::PushText, std::string(17, 'c'), queued(17)},
          {Kind::Take, "...", "ccc"},
          {Kind::Push, "ef", "yn"}}},
    };
    // That makes 1035 places, of which typed keys can use the first fifteen.
    EXPECT_EQ(hosts::TextQueueCapacity, 15U + 4 * 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyQueue queue;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            run(queue, c.steps[i]);
        }
    }
}

} // namespace
