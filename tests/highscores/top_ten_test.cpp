#include "highscores/high_score_file.h"
#include "highscores/top_ten.h"
#include "screen/cp437.h"
#include "screen/failure.h"
#include "screen/number_text.h"
#include "screen/score_sheet.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::HighScoreTable;
using highscores::HighScoreFileName;
using testing_support::fieldText;
using testing_support::nameField;
using testing_support::readText;
using namespace screen::literals;

// Entries are named by their starting place, "old 1", "old 2" and so on, so a test can tell which
// of them moved. Positions count from 1, and the list may hold no more scores than the table has
// places.
HighScoreTable tableOf(std::initializer_list<double> scores) {
    HighScoreTable table;
    int position = 1;
    for (const double score : scores) {
        table[position] = {nameField("old " + std::to_string(position)), score};
        ++position;
    }
    return table;
}

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

// Scores as numbers to compare, NaN as a value of its own that equals itself.
std::vector<double> scoresOf(const HighScoreTable& table) {
    std::vector<double> scores;
    for (const game::HighScoreEntry& entry : table.items) {
        // NaN differs even from itself, so two equal lists holding one would compare as different.
        // No score used here is negative, which leaves -1 free to stand for it.
        scores.push_back(std::isnan(entry.score) ? -1.0 : entry.score);
    }
    return scores;
}

TEST(InsertHighScore, ClimbsPastLowerScoresAndStaysBelowEqualOnes) {
    struct Case {
        const char* what;
        HighScoreTable table;
        std::int16_t score;
        int expectedPosition;
        std::vector<double> expectedScores;
    };
    // The new entry takes the place of the tenth and climbs while the score above it is lower.
    // With 150, the 50 drops out, 60 to 100 each move down one place, and the climb ends below the
    // equal 150 at position 4, so the new entry stands at 5. In the NaN case a score of 0 climbs
    // from 10 to 3 and stops under 250.
    const Case cases[] = {
        {"to the top of the defaults",
         tableOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         33,
         1,
         {33, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"equal to entry 4, above entry 5",
         tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50}),
         150,
         5,
         {300, 250, 200, 150, 150, 100, 90, 80, 70, 60}},
        {"just above entry 10",
         tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50}),
         51,
         10,
         {300, 250, 200, 150, 100, 90, 80, 70, 60, 51}},
        {"above them all",
         tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50}),
         374,
         1,
         {374, 300, 250, 200, 150, 100, 90, 80, 70, 60}},
        // A damaged list's NaN ranks below every score, 0 included.
        {"above the NaNs of a damaged list",
         tableOf({300, 250, Nan, Nan, Nan, Nan, Nan, Nan, Nan, Nan}),
         0,
         3,
         {300, 250, 0, Nan, Nan, Nan, Nan, Nan, Nan, Nan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HighScoreTable table = c.table;
        highscores::insertHighScore(table, c.score, nameField("new"));
        std::vector<double> expected = c.expectedScores;
        std::replace_if(
            expected.begin(), expected.end(), [](double score) { return std::isnan(score); }, -1.0);
        EXPECT_EQ(scoresOf(table), expected);
        EXPECT_EQ(fieldText(table[c.expectedPosition].name), fieldText(nameField("new")));
    }
}

TEST(InsertHighScore, MakesOnePassThatRunsToTheTop) {
    // A damaged list: entry 9 outranks everything above it. The pass carries
    // it to the top, and the new entry, which met it first, stays at 10.
    HighScoreTable table = tableOf({50, 40, 30, 20, 10, 5, 5, 5, 60, 1});
    // The 7 replaces the 1 at position 10 and does not pass the 60 above it. The pass still goes
    // on: 60 beats 5, 5, 5, 10 and so on up to 50, and ends at the top. Stopping at the first pair
    // already in order would leave the 60 at 9.
    highscores::insertHighScore(table, 7, nameField("new"));
    EXPECT_EQ(scoresOf(table), (std::vector<double>{60, 50, 40, 30, 20, 10, 5, 5, 5, 7}));
    EXPECT_EQ(fieldText(table[1].name), fieldText(nameField("old 9")));
    EXPECT_EQ(fieldText(table[10].name), fieldText(nameField("new")));
}

// The last phase of a game on its own: the final sheet filled in with the
// given grand total, the name and the final key in the script.
struct TopTen : testing::Test {
    std::unique_ptr<testing_support::TestGame> test = testing_support::makeTestGame();
    game::Game& game = test->game;
    hosts::headless::HeadlessHost& host = test->host;

    void finishSheet(std::int16_t total) {
        for (int row = 1; row <= game::ScoreRow::Count; ++row) {
            game.state.rowUsed[row] = 1;
        }
        game.state.rowScore[game::ScoreRow::Chance] = total;
        game.state.rowScore[game::ScoreRow::GrandTotal] = total;
    }
    // Runs the phase; the status if it ended the program, nothing if it
    // returned, and a failed test if it ran out of keys.
    std::optional<int> run(std::string_view script) {
        host.addScript(script);
        try {
            highscores::runHighScores(game);
        } catch (const hosts::headless::HostExit& exit) {
            return exit.status;
        }
        return std::nullopt;
    }
    void putFile(const HighScoreTable& table) {
        const highscores::HighScoreImage image =
            highscores::imageOfTable(game.state.cipherAlphabet, table);
        host.fileSystem.files[std::string(HighScoreFileName)].bytes.assign(image.begin(),
                                                                           image.end());
    }
    const std::vector<std::uint8_t>& fileBytes() {
        return host.fileSystem.files.at(std::string(HighScoreFileName)).bytes;
    }
    HighScoreTable fileTable() {
        highscores::HighScoreImage image{};
        const auto& bytes = fileBytes();
        std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
        return highscores::tableOfImage(game.state.cipherAlphabet, image);
    }
    // The list as it reads on the screen: heading, then name, blanks, score.
    void expectListShown(const HighScoreTable& table) {
        const platform::Framebuffer& shown = host.lastPresented.value();
        EXPECT_EQ(readText(shown, 1, 1, 26), "Tämän hetkinen top-10 on: "_cp437);
        for (int position = 1; position <= game::HighScoreCount; ++position) {
            SCOPED_TRACE(position);
            const std::string score = screen::numberText(table[position].score);
            EXPECT_EQ(readText(shown, position + 1, 1, 14 + static_cast<int>(score.size()) + 1),
                      fieldText(table[position].name) + "  " + score + " ");
        }
        EXPECT_EQ(readText(shown, 12, 1, 20), std::string(20, ' '));
        // The final sheet stays on the right.
        EXPECT_EQ(readText(shown, 4, 51, 7, 0, 15), "Ykköset"_cp437);
    }
};

TEST_F(TopTen, NoFileAndNoPointsShowsAndSavesTheDefaults) {
    finishSheet(0);
    // A score of 0 does not beat the zeros of the default list, so no name is asked for and the
    // script needs just the final key.
    EXPECT_EQ(run("<Shift>"), std::nullopt);
    HighScoreTable expected;
    for (game::HighScoreEntry& entry : expected.items) {
        entry = {nameField("Ei tulosta"), 0};
    }
    expectListShown(expected);
    EXPECT_EQ(readText(host.lastPresented.value(), 2, 15, 3), " 0 ");
    ASSERT_EQ(fileBytes().size(), 200U);
    EXPECT_EQ(fileTable(), expected);
    EXPECT_TRUE(host.script.empty()) << "the final key was awaited";
}

TEST_F(TopTen, AQualifyingPlayerIsCongratulatedAndTypesAName) {
    finishSheet(215);
    // Stop at the name entry to see it.
    host.addScript("V<0x84>in<0x94>");
    EXPECT_THROW(highscores::runHighScores(game), hosts::headless::ScriptExhausted);
    const platform::Framebuffer& entry = host.lastPresented.value();
    EXPECT_EQ(readText(entry, 1, 1, 34), "Pääsit top10-listalle. Onnittelut "_cp437);
    EXPECT_EQ(readText(entry, 2, 1, 35), "Anna nimesi (max 12 merkkiä): Väinö"_cp437);
    EXPECT_EQ(readText(entry, 4, 51, 7, 0, 15), "Ykköset"_cp437) << "the sheet stays visible";
}

TEST_F(TopTen, TheNewEntryIsListedSavedAndKeptAboveTheDefaults) {
    finishSheet(215);
    EXPECT_EQ(run("V<0x84>in<0x94> <Enter> x"), std::nullopt);
    HighScoreTable expected;
    for (game::HighScoreEntry& entry : expected.items) {
        entry = {nameField("Ei tulosta"), 0};
    }
    // Written in by hand instead of with insertHighScore, so the expectation does not rest on the
    // function under test. The default entry pushed out looks like the nine that stay.
    expected[1] = {nameField("Väinö"_cp437), 215};
    expectListShown(expected);
    // Name in columns 1-12, blanks in 13 and 14, the sign place in 15.
    EXPECT_EQ(readText(host.lastPresented.value(), 2, 1, 19), "Väinö          215 "_cp437);
    EXPECT_EQ(fileTable(), expected);
    // The key that ended the wait is still there to be read.
    EXPECT_EQ(host.nextKeystroke(), (platform::Keystroke{'x', 0}));
}

TEST_F(TopTen, AScoreEqualToTheTenthDoesNotEnter) {
    const HighScoreTable old = tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50});
    putFile(old);
    const std::vector<std::uint8_t> before = fileBytes();
    finishSheet(50);
    // Entering takes a higher score than the tenth, and 50 against 50 is not enough. The script
    // therefore holds no name, and asking for one would leave the phase without keys.
    EXPECT_EQ(run("<Shift>"), std::nullopt);
    expectListShown(old);
    EXPECT_EQ(fileBytes(), before) << "the same list is written back";
    EXPECT_EQ(host.bellCount, 0);
}

TEST_F(TopTen, TheListIsSavedBeforeTheFinalWait) {
    finishSheet(100);
    host.addScript("Ann<0x84> <Enter>");
    EXPECT_THROW(highscores::runHighScores(game), hosts::headless::ScriptExhausted);
    EXPECT_EQ(fieldText(fileTable()[1].name), fieldText(nameField("Ann\x84")));
}

TEST_F(TopTen, ControlCInTheNameEndsAtOnceWithoutSaving) {
    const HighScoreTable old = tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50});
    putFile(old);
    const std::vector<std::uint8_t> before = fileBytes();
    finishSheet(120);
    // The Enter and the x are there to expose a break that is ignored: the name would then be
    // accepted and the list saved with 120 in it, which changes the file.
    EXPECT_EQ(run("Nimi <Ctrl+C> <Enter> x"), screen::BreakExitStatus);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_FALSE(host.displayOpen);
    EXPECT_NE(readText(host.lastPresented.value(), 3, 1, 7).find("*Break*"), std::string::npos);
}

TEST_F(TopTen, AListThatCannotBeReadIsShownButNotWrittenOver) {
    const HighScoreTable old = tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50});
    putFile(old);
    const std::vector<std::uint8_t> before = fileBytes();
    // Read neither when the phase begins nor once the name is typed.
    host.fileSystem.faults = {{hosts::headless::FileOperation::Read, EIO, 1},
                              {hosts::headless::FileOperation::Read, EIO, 2}};
    finishSheet(120);
    // The entries keep what they held, zero bytes, so 120 beats entry 10.
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    EXPECT_EQ(readText(host.lastPresented.value(), 2, 1, 19), "Nimi           120 ");
    EXPECT_EQ(fileBytes(), before);
    ASSERT_EQ(host.problems.size(), 1U);
    EXPECT_EQ(host.problems[0], "the top-ten list in vornakip.dat could not be read "
                                "(Input/output error), so it was not saved");
}

TEST_F(TopTen, AListReadOnlyTheSecondTimeIsTheOneShownAndSaved) {
    putFile(tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50}));
    host.fileSystem.faults = {{hosts::headless::FileOperation::Read, EIO, 1}};
    finishSheet(120);
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    const HighScoreTable expected = [] {
        HighScoreTable table = tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50});
        highscores::insertHighScore(table, 120, nameField("Nimi"));
        return table;
    }();
    expectListShown(expected);
    EXPECT_EQ(fileTable(), expected);
    EXPECT_TRUE(host.problems.empty());
}

// Another game in the same directory saves its list while this one's player
// types a name (or looks at the sheet): this game's entry goes into the list
// as it stands when the lock is taken, never into its own stale copy.
TEST_F(TopTen, TheEntryGoesIntoTheListAsItStandsOnceTheNameIsTyped) {
    struct Case {
        const char* what;
        std::optional<HighScoreTable> first; // nothing: no file at first
        HighScoreTable meanwhile;
        std::int16_t total;
        const char* script;
        HighScoreTable expected;
    };
    HighScoreTable defaults;
    for (game::HighScoreEntry& entry : defaults.items) {
        entry = {nameField("Ei tulosta"), 0};
    }
    const auto with = [](HighScoreTable table, std::int16_t score, const char* name) {
        highscores::insertHighScore(table, score, nameField(name));
        return table;
    };
    const HighScoreTable other = with(defaults, 200, "Toinen");
    const HighScoreTable full = tableOf({300, 300, 300, 300, 300, 300, 300, 300, 300, 300});
    const Case cases[] = {
        {"both enter", defaults, other, 120, "Nimi <Enter> <Shift>", with(other, 120, "Nimi")},
        {"the other game made the first file", std::nullopt, other, 120, "Nimi <Enter> <Shift>",
         with(other, 120, "Nimi")},
        {"no longer good enough", defaults, full, 120, "Nimi <Enter> <Shift>", full},
        {"this one never entered", tableOf({9, 9, 9, 9, 9, 9, 9, 9, 9, 9}), other, 5, "<Shift>",
         other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.fileSystem = {};
        host.problems.clear();
        if (c.first) {
            putFile(*c.first);
        }
        const highscores::HighScoreImage meanwhile =
            highscores::imageOfTable(game.state.cipherAlphabet, c.meanwhile);
        // The other game saves its list at the last moment it can: just
        // before this one takes the lock, or, where there was no file, just
        // before this one makes it.
        bool typedBefore = false;
        host.fileSystem.onCall = [&](hosts::headless::FileOperation operation, int call) {
            const bool last = c.first ? operation == hosts::headless::FileOperation::Lock
                                      : operation == hosts::headless::FileOperation::Create;
            if (last && call == 1) {
                typedBefore = host.script.size() == 1;
                host.fileSystem.files[std::string(HighScoreFileName)].bytes.assign(
                    meanwhile.begin(), meanwhile.end());
            }
        };
        finishSheet(c.total);
        EXPECT_EQ(run(c.script), std::nullopt);
        EXPECT_TRUE(typedBefore) << "the lock was taken before the name was typed";
        expectListShown(c.expected);
        EXPECT_EQ(fileTable(), c.expected);
        EXPECT_EQ(host.fileSystem.calls[hosts::headless::FileOperation::Lock], 1);
        EXPECT_EQ(host.fileSystem.calls[hosts::headless::FileOperation::Write], 1);
        EXPECT_TRUE(host.problems.empty());
        EXPECT_EQ(host.openFileCount(), 0);
    }
}

TEST_F(TopTen, ADamagedListOfNaNsStillTakesAnEntry) {
    putFile(tableOf({Nan, Nan, Nan, Nan, Nan, Nan, Nan, Nan, Nan, Nan}));
    finishSheet(0);
    // A grand total of 0 is asked for a name here, unlike with the default list, because 0 ranks
    // above the NaN in tenth place. It climbs past all of them to the top, and the NaNs below it
    // come back from the file as NaN.
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    EXPECT_EQ(fieldText(fileTable()[1].name), fieldText(nameField("Nimi")));
    EXPECT_EQ(fileTable()[1].score, 0);
    EXPECT_TRUE(std::isnan(fileTable()[2].score));
}

TEST_F(TopTen, AFailingSaveStillShowsTheListAndWaits) {
    // No file can be made, so the save fails. The player must still get the list and the wait for
    // the final key, which the empty script at the end confirms.
    host.fileSystem.directoryWritable = false;
    finishSheet(0);
    EXPECT_EQ(run("<Shift>"), std::nullopt);
    EXPECT_TRUE(host.fileSystem.files.empty());
    EXPECT_EQ(readText(host.lastPresented.value(), 1, 1, 25), "Tämän hetkinen top-10 on:"_cp437);
    EXPECT_TRUE(host.script.empty());
}

// The list with a new entry "Nimi" of 120, as a game that qualifies shows it.
HighScoreTable withNimi(HighScoreTable table) {
    highscores::insertHighScore(table, 120, nameField("Nimi"));
    return table;
}

HighScoreTable defaultList() {
    HighScoreTable table;
    for (game::HighScoreEntry& entry : table.items) {
        entry = {nameField("Ei tulosta"), 0};
    }
    return table;
}

// Another game keeps the lock past the wait: nothing is written without
// it, the list is shown all the same, and one line says why. Where there
// are no locks to be had, the save goes ahead without, and says so.
struct LockCase {
    int error;
    bool saved;
    const char* line;
};
struct TopTenLock : TopTen, testing::WithParamInterface<LockCase> {};

TEST_P(TopTenLock, IsWaitedForButNeverSavedWithoutWhileAnotherGameHoldsIt) {
    const LockCase& c = GetParam();
    const HighScoreTable old = tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50});
    putFile(old);
    host.fileSystem.faults = {{hosts::headless::FileOperation::Lock, c.error, 1}};
    finishSheet(120);
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    expectListShown(withNimi(old));
    EXPECT_EQ(fileTable(), c.saved ? withNimi(old) : old);
    EXPECT_EQ(host.fileSystem.unlockedWrites, c.saved ? 1 : 0);
    EXPECT_EQ(host.problems, std::vector<std::string>{c.line});
    EXPECT_EQ(host.openFileCount(), 0);
    EXPECT_TRUE(host.script.empty()) << "the final key was awaited";
}

constexpr const char* KeptLocked =
    "the top-ten list could not be saved in vornakip.dat: another game kept it locked for 10 "
    "seconds";

INSTANTIATE_TEST_SUITE_P(
    LockErrors, TopTenLock,
    testing::Values(
        LockCase{EWOULDBLOCK, false, KeptLocked}, LockCase{EAGAIN, false, KeptLocked},
        LockCase{ENOLCK, true,
                 "vornakip.dat could not be locked (No locks available); a game ending at the "
                 "same time may lose its entry"},
        LockCase{EOPNOTSUPP, true,
                 "vornakip.dat could not be locked (Operation not supported); a game ending at "
                 "the same time may lose its entry"},
        LockCase{EINVAL, true,
                 "vornakip.dat could not be locked (Invalid argument); a game ending at the same "
                 "time may lose its entry"}),
    [](const testing::TestParamInfo<LockCase>& c) {
        return std::to_string(c.index) + (c.param.saved ? "_SavedWithout" : "_NotSaved");
    });

// The browser's creation of a first list takes the lock too, and gives up
// with EAGAIN as its lockFile does.
TEST_F(TopTen, AFirstListAnotherGameKeepsLockedIsNotMade) {
    host.fileSystem.faults = {{hosts::headless::FileOperation::Create, EAGAIN, 1}};
    finishSheet(120);
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    expectListShown(withNimi(defaultList()));
    EXPECT_TRUE(host.fileSystem.files.empty());
    EXPECT_EQ(host.problems, std::vector<std::string>{KeptLocked});
}

// A directory of the list's name counts as missing: the defaults are shown,
// nothing is made, and the line says what is there instead.
TEST_F(TopTen, ADirectoryOfTheNameIsShownAsTheDefaultsAndNamed) {
    host.fileSystem.directories.insert(std::string(HighScoreFileName));
    finishSheet(120);
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    expectListShown(withNimi(defaultList()));
    EXPECT_TRUE(host.fileSystem.files.empty());
    EXPECT_EQ(host.fileSystem.calls[hosts::headless::FileOperation::Create], 0);
    EXPECT_EQ(host.problems, std::vector<std::string>{"the top-ten list could not be saved in "
                                                      "vornakip.dat: it is a directory"});
}

// A list that can only be written cannot be read: it is not written over,
// and the reason is the true one.
TEST_F(TopTen, AWriteOnlyListIsNotWrittenOver) {
    const HighScoreTable old = tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50});
    putFile(old);
    host.fileSystem.files.at(std::string(HighScoreFileName)).readable = false;
    finishSheet(120);
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    EXPECT_EQ(fileTable(), old);
    EXPECT_EQ(host.fileSystem.calls[hosts::headless::FileOperation::Read], 0);
    EXPECT_EQ(host.fileSystem.calls[hosts::headless::FileOperation::Write], 0);
    EXPECT_EQ(host.problems, std::vector<std::string>{"the top-ten list in vornakip.dat could not "
                                                      "be read (Permission denied), so it was "
                                                      "not saved"});
    EXPECT_EQ(host.openFileCount(), 0);
}

// A list that appears as the first one is made, and then cannot be read:
// the second round starts again from the list first loaded, so the entry
// is listed once.
TEST_F(TopTen, TheSecondRoundStartsAgainFromTheListFirstLoaded) {
    host.fileSystem.onCall = [&](hosts::headless::FileOperation operation, int call) {
        if (operation == hosts::headless::FileOperation::Create && call == 1) {
            putFile(tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50}));
        }
    };
    host.fileSystem.faults = {{hosts::headless::FileOperation::Read, EIO, 1}};
    finishSheet(120);
    EXPECT_EQ(run("Nimi <Enter> <Shift>"), std::nullopt);
    expectListShown(withNimi(defaultList()));
    EXPECT_EQ(host.fileSystem.calls[hosts::headless::FileOperation::Create], 1);
    EXPECT_EQ(fileTable(), tableOf({300, 250, 200, 150, 100, 90, 80, 70, 60, 50}));
    ASSERT_EQ(host.problems.size(), 1U);
}

} // namespace
