// The order in which the window host says the game's words: what begins a
// wait cuts off what was still being said, a change within a wait and the
// coach's advice follow it.
#include "hosts/speechd/voice.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using hosts::speechd::Narration;

// What a voice was asked to say: the text, and "!" before it when it cut
// off what went before.
class RecordingVoice : public hosts::speechd::Voice {
public:
    void say(std::string_view utf8, bool interrupt) override {
        said.push_back((interrupt ? "!" : "") + std::string(utf8));
    }
    std::vector<std::string> said;
};

// The host's calls, in order: "d:text" describe, "a:text" advise, "l:text"
// advice that comes once its wait began, "h:text"
// a key to hear again, "o" the wait's offer, "p" a poll for input, "e" the
// end of the program.
std::vector<std::string> narrate(const std::vector<std::string>& calls) {
    RecordingVoice voice;
    Narration narration(voice);
    for (const std::string& call : calls) {
        if (call.starts_with("d:")) {
            narration.described(call.substr(2));
        } else if (call.starts_with("a:")) {
            narration.advised(call.substr(2));
        } else if (call.starts_with("l:")) {
            narration.advisedLate(call.substr(2));
        } else if (call.starts_with("h:")) {
            narration.heardAgain(call.substr(2));
        } else if (call == "o") {
            narration.waitBegins();
        } else if (call == "p") {
            narration.inputPolled();
        } else if (call == "e") {
            narration.ending();
        } else {
            ADD_FAILURE() << "no such call: " << call;
        }
    }
    return voice.said;
}

struct Case {
    const char* name;
    std::vector<std::string> calls;
    std::vector<std::string> said;
};

class NarrationOrder : public testing::TestWithParam<Case> {};

TEST_P(NarrationOrder, SaysEachTextInItsManner) {
    EXPECT_EQ(narrate(GetParam().calls), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, NarrationOrder,
    testing::Values(
        // Nothing is said before the call that shows what the text is.
        Case{"DescriptionAloneWaits", {"d:Heitto1: 1, 2, 3, 4, 5."}, {}},
        Case{"WaitCutsOffWhatWentBefore",
             {"d:Heitto1: 1, 2, 3, 4, 5.", "o", "p", "p"},
             {"!Heitto1: 1, 2, 3, 4, 5."}},
        Case{"ChangesFollowTheWaitInTheirOrder",
             {"d:Heitto1: 1, 2, 2, 6, 6.", "o", "p", "d:Noppa 1 pidetty: 1.", "p",
              "d:Noppa 3 pidetty: 2.", "p", "d:Heitto2: 1, 2, 3, 5, 6.", "o"},
             {"!Heitto1: 1, 2, 2, 6, 6.", "Noppa 1 pidetty: 1.", "Noppa 3 pidetty: 2.",
              "!Heitto2: 1, 2, 3, 5, 6."}},
        Case{"AdviceFollowsItsWait",
             {"d:Valitse rivi.", "a:Kirjaa Sattuma.", "o", "p"},
             {"!Valitse rivi.", "Kirjaa Sattuma."}},
        // The review comes once the last row is entered, before the next
        // wait tells that row: it follows that wait's description, and no
        // description cuts it off.
        Case{"ReviewFollowsTheNextWaitsDescription",
             {"d:Valitse rivi.", "o", "p", "a:Peli päättyi: 200 pistettä.", "p",
              "d:Kirjattu: Sattuma 20. Anna nimesi:", "o", "p"},
             {"!Valitse rivi.",
              "!Kirjattu: Sattuma 20. Anna nimesi:", "Peli päättyi: 200 pistettä."}},
        // Asked for, so said at once in place of what is being said.
        Case{"HeardAgainCutsIn",
             {"d:Heitto1: 1, 2, 2, 6, 6.", "o", "p", "h:Nopat: 1, 2 pidetty.", "p",
              "d:Noppa 1 pidetty: 1.", "p"},
             {"!Heitto1: 1, 2, 2, 6, 6.", "!Nopat: 1, 2 pidetty.", "Noppa 1 pidetty: 1."}},
        // Advice that comes after its wait began follows what is being
        // said, and waits for no next wait.
        Case{"LateAdviceFollowsTheWaitAtOnce",
             {"d:Heitto1: 1, 2, 2, 5, 6.", "o", "p", "l:Pidä noppa 4 ja 5.", "p",
              "d:Noppa 1 pidetty: 1.", "p"},
             {"!Heitto1: 1, 2, 2, 5, 6.", "Pidä noppa 4 ja 5.", "Noppa 1 pidetty: 1."}},
        // Advice told with a change follows that change at once, and the
        // next change follows it: none waits for the next wait.
        Case{"AdviceFollowsItsChange",
             {"d:Heitto1: 1, 2, 2, 5, 6.", "o", "p", "d:Noppa 4 pidetty: 5.",
              "a:Valitsemasi pito: 200,10 (0,45 huonompi kuin paras).", "p",
              "d:Noppa 5 pidetty: 6.", "a:Valitsemasi pito on paras.", "p",
              "d:Heitto2: 1, 1, 3, 5, 6.", "o"},
             {"!Heitto1: 1, 2, 2, 5, 6.", "Noppa 4 pidetty: 5.",
              "Valitsemasi pito: 200,10 (0,45 huonompi kuin paras).", "Noppa 5 pidetty: 6.",
              "Valitsemasi pito on paras.", "!Heitto2: 1, 1, 3, 5, 6."}},
        Case{"EmptyHeardAgainSaysNothing", {"d:Kirjattu.", "o", "h:", "p"}, {"!Kirjattu."}},
        Case{"EmptyAdviceSaysNothing", {"d:Valitse rivi.", "a:", "o"}, {"!Valitse rivi."}},
        Case{"AdviceWithoutDescription", {"a:Heitä kaikki.", "o"}, {"Heitä kaikki."}},
        // A wait with nothing to say still silences the last one.
        Case{"EmptyWaitSilences", {"d:Kirjattu.", "o", "d:", "o"}, {"!Kirjattu.", "!"}},
        Case{"EmptyChangeSaysNothing", {"d:Anna nimesi.", "o", "d:", "p"}, {"!Anna nimesi."}},
        // Two descriptions without a poll: the first began no wait.
        Case{"DescriptionBeforeDescription",
             {"d:Noppa 2 vapautettu: 4.", "d:Heitto3: 4, 4, 4, 5, 6.", "o"},
             {"Noppa 2 vapautettu: 4.", "!Heitto3: 4, 4, 4, 5, 6."}},
        Case{"ChangeSaidOnce", {"d:Pö", "p", "p", "o"}, {"Pö"}},
        // Why the game ended is said last, in place of the wait it ended.
        Case{"EndSaysWhyInPlaceOfTheWait",
             {"d:Valitse rivi.", "o", "p", "d:Esc: peli lopetettu kesken.", "e"},
             {"!Valitse rivi.", "!Esc: peli lopetettu kesken."}},
        Case{"EndWithNothingHeldSaysNothing",
             {"d:Valitse rivi.", "o", "p", "e"},
             {"!Valitse rivi."}}),
    [](const testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

} // namespace
