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
using platform::FileOperation;
using Bytes = std::vector<std::uint8_t>;
using testing_support::nameField;

// A game whose file system the test arranges, and the checks that a file
// operation went wrong without a word and without a handle left open.
struct FileFixture : testing::Test {
    std::unique_ptr<testing_support::TestGame> test = testing_support::makeTestGame();
    game::Game& game = test->game;
    platform::HeadlessHost& host = test->host;
    platform::MemoryFileSystem& files = host.fileSystem;

    void SetUp() override {
        for (int position = 1; position <= game::HighScoreCount; ++position) {
            game.state.highScoreTable[position] = {nameField("Pelaaja " + std::to_string(position)),
                                                   static_cast<double>(300 - 10 * position)};
        }
    }
    const Bytes* file() const {
        const auto found = files.files.find(HighScoreFileName);
        return found == files.files.end() ? nullptr : &found->second.bytes;
    }
    void putFile(Bytes bytes) {
        files.files[std::string(HighScoreFileName)].bytes = std::move(bytes);
    }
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
    std::uint64_t generationBefore = game.display.generation;
};

using LoadHighScores = FileFixture;
using SaveHighScores = FileFixture;

TEST_F(LoadHighScores, NoFileGivesTheDefaultsAndCreatesNothing) {
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::Defaults);
    for (const game::HighScoreEntry& entry : game.state.highScoreTable.items) {
        EXPECT_EQ(std::string(entry.name.begin(), entry.name.end()), "Ei tulosta  ");
        EXPECT_EQ(entry.score, 0);
    }
    EXPECT_EQ(file(), nullptr);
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
    const Bytes& bytes = *file();
    const game::CipherAlphabet& alphabet = game.state.cipherAlphabet;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        SCOPED_TRACE(position);
        const auto record = bytes.begin() + 20 * (position - 1);
        const std::string name = highscores::encryptName(
            alphabet, std::string_view(saved[position].name.data(), 12), highscores::nameKey);
        EXPECT_EQ(std::string(record, record + 12), name);
        // The score: binary64, least significant byte first.
        std::uint64_t bits = 0;
        for (int byte = 7; byte >= 0; --byte) {
            bits = bits << 8U | record[12 + byte];
        }
        EXPECT_EQ(
            std::bit_cast<double>(bits),
            highscores::scrambleScore(saved[position].score, static_cast<std::int16_t>(position)));
    }
    expectQuietAndClosed();

    game.state.highScoreTable = {};
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
    EXPECT_EQ(game.state.highScoreTable, saved);
    const Bytes first = bytes;
    highscores::saveHighScores(game);
    EXPECT_EQ(*file(), first) << "a load and a save reproduce the file byte for byte";
    EXPECT_EQ(files.calls[FileOperation::Flush], 2);
}

TEST_F(LoadHighScores, ShortFilesReadAsZeroFilled) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{199}, std::size_t{15}}) {
        SCOPED_TRACE(size);
        game.state.highScoreTable = {};
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(0x41 + i % 50);
        }
        putFile(bytes);
        EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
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
    EXPECT_EQ(first.score, highscores::unscrambleScore(std::bit_cast<double>(0x4F4E4DULL), 1));
    expectQuietAndClosed();
}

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

// Each failure leaves the file as it was: not written, written back after
// part of the new image went in, or removed when the save had created it.
struct SaveFailure {
    const char* what;
    std::optional<Bytes> before;
    std::vector<platform::MemoryFileSystem::Fault> faults;
    std::optional<std::size_t> writeLimit;
    bool readOnly = false;
    bool directoryWritable = true;
};

TEST_F(SaveHighScores, AFailedSaveLeavesTheOldFileAndSaysNothing) {
    const Bytes old300 = [] {
        Bytes bytes(300);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i + 3);
        }
        return bytes;
    }();
    const Bytes old15(15, 0x5A);
    const SaveFailure cases[] = {
        {"the open is refused", old300, {{FileOperation::Open, EACCES, 1}}, {}},
        {"a read-only file", old300, {}, {}, true},
        {"a directory where no file may be created", std::nullopt, {}, {}, false, false},
        {"the disk is full at once", old300, {{FileOperation::Write, ENOSPC, 1}}, {}},
        {"the disk fills after part of the image", old300, {{FileOperation::Write, ENOSPC, 2}}, 50},
        {"part of the image past a short file's end", old15, {{FileOperation::Write, EIO, 3}}, 60},
        // Without its old bytes a half-written file could not be put back.
        {"the old bytes cannot be read, then the disk fills",
         old300,
         {{FileOperation::Read, EIO, 1}, {FileOperation::Write, ENOSPC, 2}},
         50},
        {"a new file the disk cannot hold", std::nullopt, {{FileOperation::Write, ENOSPC, 1}}, {}},
        {"a new file that fills the disk half-way",
         std::nullopt,
         {{FileOperation::Write, ENOSPC, 2}},
         100},
    };
    for (const SaveFailure& c : cases) {
        SCOPED_TRACE(c.what);
        files = {};
        if (c.before) {
            putFile(*c.before);
            files.files.begin()->second.writable = !c.readOnly;
        }
        files.faults = c.faults;
        files.writeLimit = c.writeLimit;
        files.directoryWritable = c.directoryWritable;
        highscores::saveHighScores(game);
        if (c.before) {
            ASSERT_NE(file(), nullptr);
            EXPECT_EQ(*file(), *c.before);
        } else {
            EXPECT_EQ(file(), nullptr);
        }
        expectQuietAndClosed();
    }
}

TEST_F(SaveHighScores, AFailedFlushOrCloseStillLeavesTheWholeImage) {
    for (const FileOperation operation : {FileOperation::Flush, FileOperation::Close}) {
        files = {};
        files.faults = {{operation, EIO, 1}};
        highscores::saveHighScores(game);
        ASSERT_NE(file(), nullptr);
        EXPECT_EQ(*file(), imageBytes());
        expectQuietAndClosed();
    }
}

TEST_F(LoadHighScores, AFailedLoadLeavesTheTableAsItWas) {
    const Bytes stored = imageBytes();
    const game::HighScoreTable before{};
    for (const auto& fault : {platform::MemoryFileSystem::Fault{FileOperation::Test, EIO, 1},
                              platform::MemoryFileSystem::Fault{FileOperation::Open, EACCES, 1},
                              platform::MemoryFileSystem::Fault{FileOperation::Read, EIO, 1}}) {
        SCOPED_TRACE(static_cast<int>(fault.operation));
        files = {};
        putFile(stored);
        files.faults = {fault};
        game.state.highScoreTable = before;
        EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::Unreadable);
        EXPECT_EQ(game.state.highScoreTable, before);
        EXPECT_EQ(*file(), stored);
        expectQuietAndClosed();
    }
}

TEST_F(LoadHighScores, AReadOnlyFileLoadsAndAFailedCloseKeepsWhatWasRead) {
    const game::HighScoreTable saved = game.state.highScoreTable;
    putFile(imageBytes());
    files.files.begin()->second.writable = false;
    files.faults = {{FileOperation::Close, EIO, 1}};
    game.state.highScoreTable = {};
    EXPECT_EQ(highscores::loadHighScores(game), LoadOutcome::FromFile);
    EXPECT_EQ(game.state.highScoreTable, saved);
    expectQuietAndClosed();
}

} // namespace
