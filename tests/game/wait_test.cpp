// The one wait: whatever a phase hands over, the host hears it in one order
// (describe, mirror, the coach's advice, offerInput), the coach is asked
// only at a choice of the turn, and what is empty or absent is not told.
#include "hosts/headless/headless_host.h"
#include "state/wait.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using hosts::headless::HeadlessHost;
using platform::WaitKind;

const char* kindName(WaitKind kind) {
    static const char* const names[] = {"holds", "category", "line", "any key"};
    return names[static_cast<int>(kind)];
}

// Every player-facing call, in the order the host gets them.
class LoggingHost : public HeadlessHost {
public:
    std::vector<std::string> log;
    // The one line of each advice, as a voice gets it.
    std::vector<std::string> spoken;

    void describe(std::string_view utf8) override {
        log.push_back("describe " + std::string(utf8));
    }
    void mirror(const platform::ScreenMirror& screen) override {
        log.push_back(std::string("mirror ") + kindName(screen.kind));
    }
    void advise(const platform::Advice& told) override {
        log.push_back("advise " + std::string(told.text) + " keys " +
                      std::to_string(told.keys.size()));
        spoken.emplace_back(told.spoken);
    }
    void offerInput(const platform::InputOffer& offer) override {
        log.push_back(std::string("offer ") + kindName(offer.kind));
    }
};

// A coach that answers as it is told to and notes what it was asked.
class ScriptedAdviser : public game::Adviser {
public:
    std::optional<game::CoachAdvice> advice;
    std::optional<game::CoachAdvice> review;
    std::optional<game::CoachAdvice> update;
    std::vector<game::ChoiceAt> asked;
    std::vector<game::ChoiceAt> updated;
    std::vector<game::Choice> choices;
    int reviewsAsked = 0;

    std::optional<game::CoachAdvice> adviseWait(const game::GameState& /*state*/,
                                                game::ChoiceAt at) override {
        asked.push_back(at);
        return advice;
    }
    std::optional<game::CoachAdvice> adviseUpdate(const game::GameState& /*state*/,
                                                  game::ChoiceAt at) override {
        updated.push_back(at);
        return update;
    }
    void choiceMade(const game::GameState& /*state*/, const game::Choice& choice) override {
        choices.push_back(choice);
    }
    std::optional<game::CoachAdvice> reviewGame(const game::GameState& /*state*/) override {
        ++reviewsAsked;
        return review;
    }
};

struct Observed {
    LoggingHost host;
    game::Game game{host};
    ScriptedAdviser coach;
};

platform::ScreenMirror mirrorOf(WaitKind kind) {
    platform::ScreenMirror screen;
    screen.kind = kind;
    return screen;
}

TEST(BeginWait, TellsTheHostInOneOrderAndAsksTheCoachOnlyAtAChoice) {
    const platform::ScreenMirror holds = mirrorOf(WaitKind::Holds);
    const platform::ScreenMirror line = mirrorOf(WaitKind::Line);
    const game::CoachAdvice advice{"Pidä 6, 6.", {platform::characterKeystroke('1')}};
    struct Case {
        const char* name;
        game::Wait wait;
        bool coachOn;
        std::optional<game::CoachAdvice> advice;
        std::vector<std::string> told;
        bool coachAsked;
    };
    const Case cases[] = {
        {"a choice, advised",
         {{WaitKind::Holds, {}, {}}, "Heitto1: 6, 6.", &holds, game::ChoiceAt{2, 1}},
         true,
         advice,
         {"describe Heitto1: 6, 6.", "mirror holds", "advise Pidä 6, 6. keys 1", "offer holds"},
         true},
        {"a choice the coach has nothing for",
         {{WaitKind::Category, {}, {}}, "Valitse rivi.", nullptr, game::ChoiceAt{2, 3}},
         true,
         std::nullopt,
         {"describe Valitse rivi.", "offer category"},
         true},
        {"a choice with the coach off",
         {{WaitKind::Holds, {}, {}}, "Heitto2.", &holds, game::ChoiceAt{2, 2}},
         false,
         advice,
         {"describe Heitto2.", "mirror holds", "offer holds"},
         false},
        {"no choice of the turn",
         {{WaitKind::Line, {}, {}}, "Anna nimesi.", &line, std::nullopt},
         true,
         advice,
         {"describe Anna nimesi.", "mirror line", "offer line"},
         false},
        {"nothing to say and no mirror",
         {{WaitKind::AnyKey, {}, {}}, "", nullptr, std::nullopt},
         true,
         advice,
         {"offer any key"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Observed observed;
        observed.coach.advice = c.advice;
        if (c.coachOn) {
            observed.game.adviser = &observed.coach;
        }
        game::beginWait(observed.game, c.wait);
        EXPECT_EQ(observed.host.log, c.told);
        if (c.coachAsked) {
            ASSERT_EQ(observed.coach.asked.size(), 1U);
            EXPECT_EQ(observed.coach.asked[0], *c.wait.choice);
        } else {
            EXPECT_TRUE(observed.coach.asked.empty());
        }
    }
}

TEST(UpdateWait, TellsTheChangeAndLeavesTheOfferStanding) {
    Observed observed;
    observed.game.adviser = &observed.coach;
    const platform::ScreenMirror holds = mirrorOf(WaitKind::Holds);
    game::updateWait(observed.game, {"Noppa 2 pidetty: 6.", &holds});
    game::updateWait(observed.game, {"Rivin loppu.", nullptr});
    game::updateWait(observed.game, {"", &holds});
    EXPECT_EQ(observed.host.log,
              (std::vector<std::string>{"describe Noppa 2 pidetty: 6.", "mirror holds",
                                        "describe Rivin loppu.", "mirror holds"}));
    EXPECT_TRUE(observed.coach.asked.empty());
}

// A toggle at a hold choice: the coach is asked after the change's words
// and mirror, of the wait under way; the voice hears only the advice's last
// line. Nothing is asked at a menu, at a line, or once the choice is made.
TEST(UpdateWait, AsksTheCoachOnlyWhileAHoldChoiceIsAwaited) {
    const platform::ScreenMirror holds = mirrorOf(WaitKind::Holds);
    const platform::ScreenMirror category = mirrorOf(WaitKind::Category);
    Observed observed;
    observed.game.adviser = &observed.coach;
    observed.coach.update =
        game::CoachAdvice{"Pidä 6, 6.\nValitsemasi pito: 200,10 (-0,45 huonompi kuin paras).",
                          {platform::characterKeystroke('2'), platform::characterKeystroke(13)}};
    game::beginWait(observed.game,
                    {{WaitKind::Holds, {}, {}}, "Heitto1: 6, 6.", &holds, game::ChoiceAt{3, 2}});
    observed.host.log.clear();
    game::updateWait(observed.game, {"Noppa 2 pidetty: 6.", &holds});
    EXPECT_EQ(
        observed.host.log,
        (std::vector<std::string>{
            "describe Noppa 2 pidetty: 6.", "mirror holds",
            "advise Pidä 6, 6.\nValitsemasi pito: 200,10 (-0,45 huonompi kuin paras). keys 2"}));
    EXPECT_EQ(
        observed.host.spoken,
        (std::vector<std::string>{"Valitsemasi pito: 200,10 (miinus 0,45 huonompi kuin paras)."}));
    EXPECT_EQ(observed.coach.updated, (std::vector<game::ChoiceAt>{{3, 2}}));

    // Nothing to tell: nothing told.
    observed.coach.update.reset();
    observed.host.log.clear();
    game::updateWait(observed.game, {"Noppa 2 vapautettu: 6.", &holds});
    EXPECT_EQ(observed.host.log,
              (std::vector<std::string>{"describe Noppa 2 vapautettu: 6.", "mirror holds"}));
    EXPECT_EQ(observed.coach.updated.size(), 2U);

    observed.coach.update = game::CoachAdvice{"Pidä 6, 6.", {}};
    game::choiceMade(observed.game, {{3, 2}, 0b00010, 0});
    game::updateWait(observed.game, {"Noppa 2 pidetty: 6.", &holds});
    game::beginWait(observed.game,
                    {{WaitKind::Category, {}, {}}, "Valitse.", &category, game::ChoiceAt{3, 3}});
    game::updateWait(observed.game, {"Valitse.", &category});
    game::beginWait(observed.game, {{WaitKind::Line, {}, {}}, "Anna nimesi.", nullptr, {}});
    game::updateWait(observed.game, {"A", nullptr});
    EXPECT_EQ(observed.coach.updated.size(), 2U);
}

TEST(ChoiceMade, HandsTheChoiceItselfToTheCoach) {
    Observed observed;
    game::choiceMade(observed.game, {{1, 1}, 0b00101, 0});
    observed.game.adviser = &observed.coach;
    game::choiceMade(observed.game, {{4, 3}, 0, game::ScoreRow::FullHouse});
    ASSERT_EQ(observed.coach.choices.size(), 1U);
    EXPECT_EQ(observed.coach.choices[0].at, (game::ChoiceAt{4, 3}));
    EXPECT_EQ(observed.coach.choices[0].row, game::ScoreRow::FullHouse);
    EXPECT_TRUE(observed.host.log.empty());
}

// The review follows the last row entered: the next wait tells it after
// its own description, and only that wait.
TEST(GameOver, KeepsTheReviewForTheNextWaitAfterItsDescription) {
    const platform::ScreenMirror line = mirrorOf(WaitKind::Line);
    const game::Wait prompt{{WaitKind::Line, {}, {}}, "Kirjattu: Jatsi 50.", &line, std::nullopt};
    Observed observed;
    game::gameOver(observed.game);
    observed.game.adviser = &observed.coach;
    game::gameOver(observed.game);
    EXPECT_TRUE(observed.host.log.empty());
    observed.coach.review = game::CoachAdvice{"Peli päättyi: 200 pistettä.", {}};
    game::gameOver(observed.game);
    EXPECT_TRUE(observed.host.log.empty());
    game::beginWait(observed.game, prompt);
    game::beginWait(observed.game, prompt);
    EXPECT_EQ(observed.coach.reviewsAsked, 2);
    EXPECT_EQ(observed.host.log, (std::vector<std::string>{
                                     "describe Kirjattu: Jatsi 50.", "mirror line",
                                     "advise Peli päättyi: 200 pistettä. keys 0", "offer line",
                                     "describe Kirjattu: Jatsi 50.", "mirror line", "offer line"}));
}

TEST(BeginWait, KeepsTheLastDescriptionThatSaidSomething) {
    Observed observed;
    game::beginWait(observed.game, {{WaitKind::Line, {}, {}}, "Anna nimesi.", nullptr, {}});
    game::updateWait(observed.game, {"Pö", nullptr});
    EXPECT_EQ(observed.game.lastDescription, "Anna nimesi.");
    // A wait with nothing to say leaves the last one to hear again.
    game::beginWait(observed.game, {{WaitKind::AnyKey, {}, {}}, "", nullptr, {}});
    EXPECT_EQ(observed.game.lastDescription, "Anna nimesi.");
}

TEST(Advice, ReachesTheHostAsLinesAndAsOneLine) {
    Observed observed;
    observed.game.adviser = &observed.coach;
    observed.coach.advice =
        game::CoachAdvice{"Edellinen valintasi oli paras.\nPidä 6, 6 (odotettu 200,1).", {}};
    observed.coach.review =
        game::CoachAdvice{"Peli päättyi: 200 pistettä.\nKalleimmat päätökset:\nVuoro 3", {}};
    const platform::ScreenMirror holds = mirrorOf(WaitKind::Holds);
    game::beginWait(observed.game,
                    {{WaitKind::Holds, {}, {}}, "Heitto1: 6, 6.", &holds, game::ChoiceAt{1, 1}});
    game::gameOver(observed.game);
    // The review comes at the next wait, after its description.
    game::beginWait(observed.game, {{WaitKind::Line, {}, {}}, "Anna nimesi.", nullptr, {}});
    EXPECT_EQ(
        observed.host.spoken,
        (std::vector<std::string>{"Edellinen valintasi oli paras. Pidä 6, 6 (odotettu 200,1).",
                                  "Peli päättyi: 200 pistettä. Kalleimmat päätökset: Vuoro 3."}));
}

// A review with a short form of its own: the host shows the whole text,
// a voice hears the short form; the whole stays as the advice told last,
// which a toggle's advice, advice asked for and a clearing each replace.
TEST(Advice, TheReviewIsSaidInItsShortFormAndKeptWhole) {
    Observed observed;
    observed.game.adviser = &observed.coach;
    observed.coach.advice = game::CoachAdvice{"Pidä noppa 1 ja 2: 6, 6.", {}};
    observed.coach.update =
        game::CoachAdvice{"Pidä noppa 1 ja 2: 6, 6.\nValitsemasi pito on paras.", {}};
    const platform::ScreenMirror holds = mirrorOf(WaitKind::Holds);
    game::beginWait(observed.game,
                    {{WaitKind::Holds, {}, {}}, "Heitto1: 6, 6.", &holds, game::ChoiceAt{1, 1}});
    EXPECT_EQ(observed.game.lastAdvice, "Pidä noppa 1 ja 2: 6, 6.");
    game::updateWait(observed.game, {"Noppa 1 pidetty: 6.", &holds});
    EXPECT_EQ(observed.game.lastAdvice, "Pidä noppa 1 ja 2: 6, 6.\nValitsemasi pito on paras.");
    EXPECT_EQ(game::adviceAsked(observed.game, {"Kirjaa Jatsi.\nToiseksi paras: -2,0", {}}),
              "Kirjaa Jatsi. Toiseksi paras: miinus 2,0.");
    EXPECT_EQ(observed.game.lastAdvice, "Kirjaa Jatsi.\nToiseksi paras: -2,0");
    observed.coach.advice = game::CoachAdvice{};
    game::beginWait(observed.game,
                    {{WaitKind::Holds, {}, {}}, "Heitto2: 6, 6.", &holds, game::ChoiceAt{1, 2}});
    EXPECT_EQ(observed.game.lastAdvice, "");

    const std::string whole = "Peli päättyi: 200 pistettä.\nKalleimmat päätökset:\nVuoro 3";
    observed.coach.review = game::CoachAdvice{
        whole, {}, "Peli päättyi: 200 pistettä.\nAlku 210,0, tuuri -4,1, menetys 5,9."};
    game::gameOver(observed.game);
    observed.host.log.clear();
    observed.host.spoken.clear();
    game::beginWait(observed.game, {{WaitKind::AnyKey, {}, {}}, "Paina.", nullptr, {}});
    EXPECT_EQ(observed.host.log,
              (std::vector<std::string>{"describe Paina.", "advise " + whole + " keys 0",
                                        "offer any key"}));
    EXPECT_EQ(observed.host.spoken,
              (std::vector<std::string>{
                  "Peli päättyi: 200 pistettä. Alku 210,0, tuuri miinus 4,1, menetys 5,9."}));
    EXPECT_EQ(observed.game.lastAdvice, whole);
    EXPECT_TRUE(observed.game.reviewSpoken.empty());
}

TEST(SpokenLine, JoinsTheLinesAsSentencesOfOneLine) {
    struct Case {
        const char* lines;
        const char* line;
    };
    const Case cases[] = {
        {"", ""},
        {"Pidä kaikki.", "Pidä kaikki."},
        // A line without an end gets a full stop, so that a voice pauses.
        {"Toiseksi paras: pidä 5, 6", "Toiseksi paras: pidä 5, 6."},
        {"Kalleimmat päätökset:\nVuoro 3, heitto 1: kirjasit Pari (-8,9).",
         "Kalleimmat päätökset: Vuoro 3, heitto 1: kirjasit Pari (miinus 8,9)."},
        {"Onko?\nOn!", "Onko? On!"},
        // Line ends of any kind, blank and empty lines, and other control
        // characters leave neither a break nor a double blank.
        {"Yksi.\r\n\n  \nKaksi.\n", "Yksi. Kaksi."},
        {"  Sisennetty.  \n\tSarkain\x01.", "Sisennetty. Sarkain ."},
        {"\n\n", ""},
        // Letters beyond ASCII are kept byte for byte.
        {"Täyskäsi\nÄä", "Täyskäsi. Ää."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::spokenLine(c.lines), c.line) << c.lines;
    }
}

// A minus sign in front of a number is said as the word; a hyphen between
// words or numbers, and one before anything else, stays.
TEST(SpokenSigns, SaysAMinusSignAsTheWord) {
    struct Case {
        const char* text;
        const char* spoken;
    };
    const Case cases[] = {
        {"-3", "miinus 3"},
        {"Ero -3.", "Ero miinus 3."},
        {"Kirjaa Jatsi (-8,9). Heitto2 - menetys 1,5.",
         "Kirjaa Jatsi (miinus 8,9). Heitto2 - menetys 1,5."},
        {"top-10 2-5 -x", "top-10 2-5 -x"},
        {"--5", "--5"},
        {"-", "-"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::spokenSigns(c.text), c.spoken) << c.text;
    }
}

// The descriptions reach the host, and wait to be heard again, written to
// be said, as the advice's one line does.
TEST(SpokenSigns, DescriptionsAndAdviceAreToldWithTheWord) {
    Observed observed;
    observed.game.adviser = &observed.coach;
    observed.coach.advice = game::CoachAdvice{"Kirjaa Pari\n(-8,9)", {}};
    const platform::ScreenMirror category = mirrorOf(WaitKind::Category);
    game::beginWait(observed.game,
                    {{WaitKind::Category, {}, {}}, "Ero -3.", &category, game::ChoiceAt{1, 3}});
    game::updateWait(observed.game, {"Ero -4.", nullptr});
    EXPECT_EQ(observed.host.log.front(), "describe Ero miinus 3.");
    EXPECT_EQ(observed.host.log.back(), "describe Ero miinus 4.");
    EXPECT_EQ(observed.game.lastDescription, "Ero miinus 3.");
    EXPECT_EQ(observed.host.spoken, (std::vector<std::string>{"Kirjaa Pari. (miinus 8,9)."}));
}

} // namespace
