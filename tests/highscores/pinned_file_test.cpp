// A top-ten file written once by this game's own save and committed, so that
// a change of the file format cannot pass unnoticed: of the name key or the
// score coefficients (the build settings JATSI_NAME_KEY, JATSI_SCORE_A ...
// JATSI_SCORE_F), of the cipher or the scrambling, of the record layout. A
// build with other settings writes other files, and fails here on purpose.
//
// To write the file again after a deliberate change of the format:
//   JATSI_WRITE_PINNED_LIST=1 build/ci/tests/highscores_tests --gtest_filter='Pinned*'
#include "highscores/high_score_file.h"
#include "screen/cp437.h"
#include "tests/support/test_game.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using highscores::HighScoreFileName;
using Bytes = std::vector<std::uint8_t>;
using namespace screen::literals;

const std::string PinnedFile = std::string(TEST_DATA_DIR) + "/lists/vornakip.dat";

struct PinnedEntry {
    std::string_view name;
    double score;
};

// The list the file holds, best first: the top score, a name of twelve
// characters, a tie (the older entry above), short names that the field
// pads with blanks, code page 437 letters in either case, and two entries
// of the default list.
const PinnedEntry PinnedList[game::HighScoreCount] = {
    {"Äijä Pöllö"_cp437, 374}, {"Pekka Hämälä"_cp437, 281}, {"Öljy-Öhman"_cp437, 250},
    {"Säämäki"_cp437, 250},    {"Tiina"_cp437, 233},        {"Mö"_cp437, 219},
    {"Väinö"_cp437, 198},      {"Ville"_cp437, 176},        {"Ei tulosta", 0},
    {"Ei tulosta", 0},
};

game::HighScoreTable pinnedTable() {
    game::HighScoreTable table;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        const PinnedEntry& entry = PinnedList[position - 1];
        table[position] = {testing_support::nameField(entry.name), entry.score};
    }
    return table;
}

Bytes readPinnedFile() {
    std::ifstream in(PinnedFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PinnedHighScoreFile : testing::Test {
    std::unique_ptr<testing_support::TestGame> test = testing_support::makeTestGame();
    game::Game& game = test->game;
    hosts::headless::MemoryFileSystem& files = test->host.fileSystem;
    const Bytes pinned = readPinnedFile();

    const Bytes* savedFile() const {
        const auto found = files.files.find(HighScoreFileName);
        return found == files.files.end() ? nullptr : &found->second.bytes;
    }
};

TEST_F(PinnedHighScoreFile, LoadsToItsList) {
    ASSERT_EQ(pinned.size(), highscores::HighScoreFileSize) << PinnedFile;
    files.files[std::string(HighScoreFileName)].bytes = pinned;
    ASSERT_EQ(highscores::loadHighScores(game), highscores::LoadOutcome::FromFile);
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        SCOPED_TRACE(position);
        const game::HighScoreEntry& entry = game.state.highScoreTable[position];
        EXPECT_EQ(testing_support::fieldText(entry.name),
                  testing_support::padded(PinnedList[position - 1].name));
        EXPECT_EQ(entry.score, PinnedList[position - 1].score);
    }
    // Saved back in place, the list leaves the file as it was.
    EXPECT_EQ(highscores::saveHighScores(game), highscores::SaveOutcome::Saved);
    EXPECT_EQ(*savedFile(), pinned);
}

TEST_F(PinnedHighScoreFile, SavingItsListWritesItsBytes) {
    game.state.highScoreTable = pinnedTable();
    EXPECT_EQ(highscores::saveHighScores(game), highscores::SaveOutcome::Saved);
    ASSERT_NE(savedFile(), nullptr);
    if (std::getenv("JATSI_WRITE_PINNED_LIST") != nullptr) {
        std::ofstream(PinnedFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(savedFile()->data()),
                   static_cast<std::streamsize>(savedFile()->size()));
        GTEST_SKIP() << "wrote " << PinnedFile;
    }
    EXPECT_EQ(*savedFile(), pinned)
        << "the save no longer writes the committed " << PinnedFile
        << ": the name key, the score coefficients or the scrambling changed";
}

} // namespace
