/*
 * Runs the loading and saving of the top-ten list against an in-memory file system and checks the
 * bytes left behind, the outcome returned and the line reported when a save goes wrong. One
 * fixture serves both suites: it fills the table, a test then arranges files, limits and faults,
 * makes the call, and looks at the table, the file and the host afterwards. Faults are aimed at an
 * operation by its call number, so where cases share a test the file system is reset before each
 * one's faults are set. Tests that load after building a file image clear the table in between, so
 * that what they compare can only have come from the file.
 */
#include "highscores/high_score_file.h"
#include "highscores/scrambling.h"
#include "tests/support/test_game.h"

#include <bit>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using highscores::HighScoreFileName;
using highscores::LoadOutcome;
using hosts::headless::FileOperation;
using Bytes = std::vector<std::uint8_t>;
using testing_support::nameField;

// A game whose file system the test arranges, and the checks that a file
// operation went wrong without a word and without a handle left open.
struct FileFixture : testing::Test {
    // Declared first because the references below are bound through it, and members are
    // initialised in the order of declaration.
    std::unique_ptr<testing_support::TestGame> test = testing_support::makeTestGame();
    game::Game& game = test->game;
    hosts::headless::HeadlessHost& host = test->host;
    // A reference into the host, so assigning files = {} in a test resets the very file system the
    // game uses, with its call counts and faults.
    hosts::headless::MemoryFileSystem& files = host.fileSystem;

    // The table is indexed from 1. Scores fall by ten from 290 at position 1 to 200 at position
    // 10, so no two entries are alike and one that lands in the wrong place shows up in a
    // comparison.
    void SetUp() override {
        for (int position = 1; position <= game::HighScoreCount; ++position) {
            game.state.highScoreTable[position] = {nameField("Pelaaja " + std::to_string(position)),
                                                   static_cast<double>(300 - 10 * position)};
        }
    }
    // Gives null where no file exists, so tests assert on that before they look at the bytes. The
    // pointer leads into the stored file itself: it shows later writes, and it dangles once the
    // file system is reset.
    const Bytes* file() const {
        const auto found = files.files.find(HighScoreFileName);
        return found == files.files.end() ? nullptr : &found->second.bytes;
    }
    // Creates the file or replaces only its bytes. Other properties of an entry that already
    // exists, such as whether it is writable, stay as they were.
    void putFile(Bytes bytes) {
        files.files[std::string(HighScoreFileName)].bytes = std::move(bytes);
    }
    // Built from the table as it stands at the call, so it must be taken before a test clears or
    // replaces the table.
    Bytes imageBytes() const {
        const highscores::HighScoreImage image =
            highscores::imageOfTable(game.state.cipherAlphabet, game.state.highScoreTable);
        return {image.begin(), image.end()};
    }
    void expectQuietAndClosed() const {
        EXPECT_EQ(game.display.generation, generationBefore) << "something was drawn";
        EXPECT_EQ(host.openFileCount(), 0);
        EXPECT_FALSE(host.exitStatus.has_value());
    }
    // Taken when the fixture is built, before any call under test, so a check late in a test also
    // covers everything drawn earlier in it.
    std::uint64_t generationBefore = game.display.generation;
};

using LoadHighScores = FileFixture;
using SaveHighScores = FileFixture;

// The fixture's own entries are in the table beforehand, so finding the defaults proves that the
// load wrote over all ten. The default name is ten characters padded with two blanks to the
// field's twelve.
TEST_F(LoadHighScores, NoFileGivesTheDefaultsAndCreatesNothing) {
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::Defaults);
    for (const game::HighScoreEntry& entry : game.state.highScoreTable.items) {
        EXPECT_EQ(std::string(entry.name.begin(), entry.name.end()), "Ei tulosta  ");
        EXPECT_EQ(entry.score, 0);
    }
    EXPECT_EQ(file(), nullptr);
    // Indexing the map gives 0 for an operation that was never called, so no separate lookup is
    // needed.
    EXPECT_EQ(files.calls[FileOperation::Open], 0);
    expectQuietAndClosed();
}

TEST_F(LoadHighScores, ADirectoryOfThatNameCountsAsMissing) {
    files.directories.insert(std::string(HighScoreFileName));
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::Defaults);
    EXPECT_EQ(game.state.highScoreTable[1].name, nameField("Ei tulosta"));
    EXPECT_EQ(files.calls[FileOperation::Open], 0);
}

TEST_F(SaveHighScores, WritesTheExactLayoutAndLoadsItBack) {
    const game::HighScoreTable saved = game.state.highScoreTable;
    highscores::saveHighScores(game);
    ASSERT_NE(file(), nullptr);
    ASSERT_EQ(file()->size(), 200U);
    // A reference to the stored bytes, not a copy: it follows whatever the second save writes.
    const Bytes& bytes = *file();
    const game::CipherAlphabet& alphabet = game.state.cipherAlphabet;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        SCOPED_TRACE(position);
        // A record is 20 bytes, 12 of name and then 8 of score, so position 3 starts at byte 40
        // and its score at byte 52.
        const auto record = bytes.begin() + 20 * (position - 1);
        // The length is given because the name is a fixed field of 12 characters, and its padding
        // is encrypted along with the rest.
        const std::string name = highscores::encryptName(
            alphabet, std::string_view(saved[position].name.data(), 12), highscores::nameKey);
        EXPECT_EQ(std::string(record, record + 12), name);
        // The score: binary64, least significant byte first.
        std::uint64_t bits = 0;
        // Goes from the last byte down: the most significant byte enters first and is shifted up
        // by the seven that follow.
        for (int byte = 7; byte >= 0; --byte) {
            bits = bits << 8U | record[12 + byte];
        }
        // Scrambling takes the position as well as the score, so a record is only right in its own
        // place.
        EXPECT_EQ(
            std::bit_cast<double>(bits),
            highscores::scrambleScore(saved[position].score, static_cast<std::int16_t>(position)));
    }
    expectQuietAndClosed();

    game.state.highScoreTable = {};
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
    EXPECT_EQ(game.state.highScoreTable, saved);
    // Copied before the second save; compared through the reference, the file would only be
    // checked against itself.
    const Bytes first = bytes;
    highscores::saveHighScores(game);
    EXPECT_EQ(*file(), first) << "a load and a save reproduce the file byte for byte";
    // The new file was made whole; the old one was written over and flushed.
    EXPECT_EQ(files.calls[FileOperation::Create], 1);
    EXPECT_EQ(files.calls[FileOperation::Flush], 1);
    EXPECT_EQ(files.calls[FileOperation::Lock], 1);
    EXPECT_TRUE(host.problems.empty());
}

TEST_F(LoadHighScores, ShortFilesReadAsZeroFilled) {
    // The order matters: 15 comes last because the checks after the loop look at the file and
    // table that the final round leaves.
    for (const std::size_t size : {std::size_t{0}, std::size_t{199}, std::size_t{15}}) {
        SCOPED_TRACE(size);
        game.state.highScoreTable = {};
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Runs from 0x41 to 0x72 and repeats. The first twelve bytes are therefore the letters
            // A to L, and the next three are 0x4D, 0x4E and 0x4F.
            bytes[i] = static_cast<std::uint8_t>(0x41 + i % 50);
        }
        putFile(bytes);
        EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
        // Starts as all zeros, so copying the short file over its front gives the image that the
        // load is expected to work from.
        highscores::HighScoreImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        EXPECT_EQ(game.state.highScoreTable,
                  highscores::tableOfImage(game.state.cipherAlphabet, image));
        // An entry made of zero bytes: every name character is 255 minus its key
        // character, and the score unscrambles from +0.0.
        if (size > 180) {
            continue;
        }
        const game::HighScoreEntry& last = game.state.highScoreTable[10];
        for (std::size_t k = 0; k < 12; ++k) {
            EXPECT_EQ(static_cast<unsigned char>(last.name[k]),
                      255 - static_cast<unsigned char>(highscores::nameKey[k]));
        }
        EXPECT_EQ(last.score, highscores::unscrambleScore(0.0, 10));
        EXPECT_EQ(file()->size(), size) << "loading never writes";
    }
    // The 15-byte file: entry 1 has its 12 name bytes, and its score three.
    ASSERT_EQ(file()->size(), 15U);
    const game::HighScoreEntry& first = game.state.highScoreTable[1];
    EXPECT_EQ(
        std::string(first.name.begin(), first.name.end()),
        highscores::decryptName(game.state.cipherAlphabet, "ABCDEFGHIJKL", highscores::nameKey));
    // Bytes 12 to 14 are the three lowest of the score. With the least significant first they read
    // 0x4F4E4D, and the five missing bytes count as zero.
    EXPECT_EQ(first.score, highscores::unscrambleScore(std::bit_cast<double>(0x4F4E4DULL), 1));
    expectQuietAndClosed();
}

// Only the first 200 bytes belong to the list. The 100 after them are a known pattern, so a save
// that cut, moved or overwrote them would be noticed.
TEST_F(SaveHighScores, ALongerFileKeepsItsTailAndItsLength) {
    Bytes bytes = imageBytes();
    for (std::size_t i = 200; i < 300; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 7));
    }
    putFile(bytes);
    game.state.highScoreTable = {};
    ASSERT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
    highscores::saveHighScores(game);
    ASSERT_EQ(file()->size(), 300U);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 200, file()->begin()))
        << "the first 200 bytes read and written back unchanged";
    EXPECT_TRUE(std::equal(bytes.begin() + 200, bytes.end(), file()->begin() + 200));
    expectQuietAndClosed();
}

TEST_F(SaveHighScores, ShortWritesAreContinued) {
    files.writeLimit = 7;
    highscores::saveHighScores(game);
    ASSERT_NE(file(), nullptr);
    EXPECT_EQ(*file(), imageBytes());
    expectQuietAndClosed();
}

// Each failure leaves the file as it was (not written, or written back after
// part of the new image went in), or no file at all where there was none, and
// says why in one line.
struct SaveFailure {
    const char* what;
    std::optional<Bytes> before;
    std::vector<hosts::headless::MemoryFileSystem::Fault> faults;
    std::optional<std::size_t> writeLimit;
    bool readOnly = false;
    bool directoryWritable = true;
    // A piece of text looked for within the reported line, not the whole line.
    const char* reason = "";
};

// Two cases need the undo in different ways. With 50-byte writes and the second failing, the first
// 50 bytes must be put back. With 60-byte writes and the third failing, a 15-byte file has grown
// to 120 bytes and must also be cut back to 15.
TEST_F(SaveHighScores, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    const Bytes old300 = [] {
        Bytes bytes(300);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i + 3);
        }
        return bytes;
    }();
    const Bytes old15(15, 0x5A);
    const SaveFailure cases[] = {
        {"the open is refused",
         old300,
         {{FileOperation::Open, EACCES, 1}},
         {},
         false,
         true,
         "could not be read (Permission denied)"},
        {"a read-only file", old300, {}, {}, true, true, "read-only"},
        {"a directory where no file may be created",
         std::nullopt,
         {},
         {},
         false,
         false,
         "Permission denied"},
        {"the disk is full at once",
         old300,
         {{FileOperation::Write, ENOSPC, 1}},
         {},
         false,
         true,
         "No space left on device"},
        {"the disk fills after part of the image",
         old300,
         {{FileOperation::Write, ENOSPC, 2}},
         50,
         false,
         true,
         "No space left on device"},
        {"part of the image past a short file's end",
         old15,
         {{FileOperation::Write, EIO, 3}},
         60,
         false,
         true,
         "Input/output error"},
        // Without its old bytes a half-written file could not be put back.
        {"the old bytes cannot be read, then the disk fills",
         old300,
         {{FileOperation::Read, EIO, 1}, {FileOperation::Write, ENOSPC, 2}},
         50,
         false,
         true,
         "could not be read (Input/output error)"},
        {"a new file the disk cannot hold",
         std::nullopt,
         {{FileOperation::Create, ENOSPC, 1}},
         {},
         false,
         true,
         "No space left on device"},
    };
    for (const SaveFailure& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the file and faults are set, since it wipes both, and it starts the call
        // counts again so that call 1 means the first call of this case.
        files = {};
        if (c.before) {
            putFile(*c.before);
            // After the reset the file just put there is the only one, so the first entry is the
            // right one.
            files.files.begin()->second.writable = !c.readOnly;
        }
        files.faults = c.faults;
        files.writeLimit = c.writeLimit;
        files.directoryWritable = c.directoryWritable;
        // The reported lines belong to the host and not to the file system, so the reset above
        // does not clear them.
        host.problems.clear();
        EXPECT_EQ(highscores::saveHighScores(game), highscores::SaveOutcome::NotSaved);
        if (c.before) {
            ASSERT_NE(file(), nullptr);
            EXPECT_EQ(*file(), *c.before);
        } else {
            EXPECT_EQ(file(), nullptr);
        }
        ASSERT_EQ(host.problems.size(), 1U);
        EXPECT_NE(host.problems[0].find("vornakip.dat"), std::string::npos) << host.problems[0];
        EXPECT_NE(host.problems[0].find(c.reason), std::string::npos) << host.problems[0];
        expectQuietAndClosed();
    }
}

TEST_F(SaveHighScores, AFailedFlushOrCloseStillLeavesTheWholeImageAndSaysSo) {
    for (const FileOperation operation : {FileOperation::Flush, FileOperation::Close}) {
        files = {};
        // An existing file is needed here, because a new one is created whole and never reaches a
        // separate flush.
        putFile(Bytes(200, 0x33));
        files.faults = {{operation, EIO, 1}};
        host.problems.clear();
        highscores::saveHighScores(game);
        ASSERT_NE(file(), nullptr);
        // By this point all the bytes have been written, so the new image stays and nothing is
        // undone; only the warning tells of the failure.
        EXPECT_EQ(*file(), imageBytes());
        ASSERT_EQ(host.problems.size(), 1U);
        EXPECT_NE(host.problems[0].find("may not have reached the disk"), std::string::npos);
        expectQuietAndClosed();
    }
}

TEST_F(SaveHighScores, ANewFileThatAppearedMeanwhileIsLeftToTheCaller) {
    // No file when the save looked, one when it came to make it: another
    // game's, which must not be written over blindly.
    files.faults = {};
    // The save is taken in two steps, looking first and writing later, which leaves a gap where
    // the other file can appear.
    highscores::HeldList held = highscores::holdHighScores(game);
    ASSERT_EQ(held.found, LoadOutcome::Defaults);
    putFile(Bytes(200, 0x44));
    EXPECT_EQ(highscores::saveHighScores(game, held), highscores::SaveOutcome::FileAppeared);
    EXPECT_EQ(*file(), Bytes(200, 0x44));
    // Nothing is reported yet: the outcome hands the decision to the caller, who can still act on
    // it.
    EXPECT_TRUE(host.problems.empty());
}

TEST_F(LoadHighScores, ALinkAnotherUserOwnsIsNeitherReadNorWritten) {
    files.foreignLinks.insert(std::string(HighScoreFileName));
    const game::HighScoreTable before = game.state.highScoreTable;
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::Unreadable);
    EXPECT_EQ(game.state.highScoreTable, before);
    EXPECT_EQ(highscores::saveHighScores(game), highscores::SaveOutcome::NotSaved);
    EXPECT_EQ(file(), nullptr);
    EXPECT_EQ(files.calls[FileOperation::Create], 0);
    // One line for both calls together: the load gives its failure only as an outcome, and the
    // save is the one that speaks.
    ASSERT_EQ(host.problems.size(), 1U);
    EXPECT_NE(host.problems[0].find("could not be read"), std::string::npos);
}

TEST_F(LoadHighScores, AFailedLoadLeavesTheTableAsItWas) {
    const Bytes stored = imageBytes();
    // An empty table, unlike both the stored list and the defaults, so either of them creeping in
    // after a failed load would be seen.
    const game::HighScoreTable before{};
    for (const auto& fault :
         {hosts::headless::MemoryFileSystem::Fault{FileOperation::Test, EIO, 1},
          hosts::headless::MemoryFileSystem::Fault{FileOperation::Open, EACCES, 1},
          hosts::headless::MemoryFileSystem::Fault{FileOperation::Read, EIO, 1}}) {
        SCOPED_TRACE(static_cast<int>(fault.operation));
        files = {};
        putFile(stored);
        files.faults = {fault};
        game.state.highScoreTable = before;
        EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::Unreadable);
        EXPECT_EQ(game.state.highScoreTable, before);
        EXPECT_EQ(*file(), stored);
        // Matters most for the read fault, where the file has already been opened and the failing
        // load must still close it.
        expectQuietAndClosed();
    }
}

TEST_F(LoadHighScores, AReadOnlyFileLoadsAndAFailedCloseKeepsWhatWasRead) {
    const game::HighScoreTable saved = game.state.highScoreTable;
    putFile(imageBytes());
    // Loading must not depend on being allowed to write, so the file is made read-only before the
    // load.
    files.files.begin()->second.writable = false;
    // The close comes after the bytes are in hand, so its failure must neither discard them nor
    // leave the file counted as open.
    files.faults = {{FileOperation::Close, EIO, 1}};
    game.state.highScoreTable = {};
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
    EXPECT_EQ(game.state.highScoreTable, saved);
    expectQuietAndClosed();
}

} // namespace
