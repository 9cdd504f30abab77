// Thousands of whole games on random clocks with random key presses drawn
// from every key the keyboard gives. Every game must end, with the status its
// way out gives, and the score sheet must keep its rules after every turn.
// One master seed drives everything: every run plays the same games, and a
// group stops after its first failing game, so running the test again
// replays it.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "platform/scan_codes.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::ScoreRow;
using hosts::headless::ScriptedPress;

constexpr std::uint64_t MasterSeed = 0x4A61747369C0FFEEULL;

// SplitMix64: small, and the same on every machine and standard library.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
};

// Presenting copies the whole frame; these games are judged on their state.
struct QuietHost : hosts::headless::HeadlessHost {
    void present(const platform::Framebuffer&) override { ++presentCount; }
};

struct PropertyGame {
    QuietHost host;
    game::Game game{host};
};

ScriptedPress keystroke(std::uint8_t character, std::uint8_t scanCode = 0) {
    return {ScriptedPress::Kind::Keystroke, {character, scanCode}};
}

bool isCharacter(const ScriptedPress& press, std::uint8_t character) {
    return press.kind == ScriptedPress::Kind::Keystroke && press.keystroke.character == character &&
           press.keystroke.scanCode == 0;
}

// Every press the keyboard can give: each character code 1..255, each key
// that gives a scan code instead, and Shift alone.
std::vector<ScriptedPress> everyKey(bool withEscape) {
    namespace keys = platform::keys;
    std::vector<ScriptedPress> presses;
    for (int code = 1; code <= 255; ++code) {
        if (withEscape || code != keys::Escape) {
            presses.push_back(keystroke(static_cast<std::uint8_t>(code)));
        }
    }
    for (int scan = keys::ScanF1; scan <= keys::ScanF10; ++scan) {
        presses.push_back(keystroke(0, static_cast<std::uint8_t>(scan)));
    }
    for (const std::uint8_t scan :
         {keys::ScanF11, keys::ScanF12, keys::ScanHome, keys::ScanUp, keys::ScanPageUp,
          keys::ScanLeft, keys::ScanRight, keys::ScanEnd, keys::ScanDown, keys::ScanPageDown,
          keys::ScanInsert, keys::ScanDelete}) {
        presses.push_back(keystroke(0, scan));
    }
    presses.push_back({ScriptedPress::Kind::ModifierOnly, {}});
    return presses;
}

// The keys that move a game on, so that most games get through all fifteen
// turns: the holds, Enter (three times as likely) and the category keys.
std::vector<ScriptedPress> keysThatPlay() {
    std::vector<ScriptedPress> presses;
    for (const char c : std::string_view("1234567890qwertQWERT")) {
        presses.push_back(keystroke(static_cast<std::uint8_t>(c)));
    }
    for (int i = 0; i < 3; ++i) {
        presses.push_back(keystroke(platform::keys::Enter));
    }
    return presses;
}

struct Group {
    const char* name;
    bool withEscape;
    int games;
    std::uint64_t salt;
};

// One game's script: mostly long enough to finish, sometimes short enough to
// run out. Two presses in five come from every key; besides, about one in
// 3000 closes the window, one in 200 is Control+C (which ends a name entry)
// and, where the group has it, one in 400 is Escape.
std::vector<ScriptedPress> randomScript(Random& random, const Group& group) {
    static const std::vector<ScriptedPress> allKeys[2] = {everyKey(false), everyKey(true)};
    static const std::vector<ScriptedPress> play = keysThatPlay();
    const std::vector<ScriptedPress>& any = allKeys[group.withEscape ? 1 : 0];
    const std::size_t length = random.below(10) == 0 ? random.below(400) : 4000;
    std::vector<ScriptedPress> script;
    script.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        if (random.below(3000) == 0) {
            script.push_back({ScriptedPress::Kind::CloseWindow, {}});
        } else if (random.below(200) == 0) {
            script.push_back(keystroke(platform::keys::ControlC));
        } else if (group.withEscape && random.below(400) == 0) {
            script.push_back(keystroke(platform::keys::Escape));
        } else if (random.below(5) < 2) {
            script.push_back(any[random.below(any.size())]);
        } else {
            script.push_back(play[random.below(play.size())]);
        }
    }
    return script;
}

using Rows = std::array<std::int16_t, ScoreRow::Count>;

int usedCount(const Rows& used) {
    return static_cast<int>(std::count(used.begin(), used.end(), 1));
}

// The rules of the sheet and the dice between two turns.
void expectSheetRules(const game::GameState& state, const Rows& usedBefore, const Rows& scoreBefore,
                      int turn) {
    SCOPED_TRACE("after turn " + std::to_string(turn));
    EXPECT_EQ(state.turnNumber, turn);
    for (int position = 1; position <= game::DiceCount; ++position) {
        EXPECT_GE(state.dice[position], 1);
        EXPECT_LE(state.dice[position], 6);
        EXPECT_EQ(state.held[position], 0) << "die " << position;
    }
    EXPECT_TRUE(std::is_sorted(state.dice.items.begin(), state.dice.items.end()));

    int upper = 0;
    int grand = 0;
    for (int row = 1; row <= ScoreRow::Count; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const std::int16_t score = state.rowScore[row];
        EXPECT_GE(score, 0);
        EXPECT_LE(score, 374);
        if (state.rowUsed[row] == 0) {
            EXPECT_EQ(score, 0) << "an open row holds a value";
        }
        const auto index = static_cast<std::size_t>(row - 1);
        EXPECT_GE(state.rowUsed[row], usedBefore[index]) << "a filled row opened again";
        const bool total =
            row == ScoreRow::UpperTotal || row == ScoreRow::Bonus || row == ScoreRow::GrandTotal;
        if (total) {
            EXPECT_EQ(state.rowUsed[row], 1);
        } else if (usedBefore[index] == 1) {
            EXPECT_EQ(score, scoreBefore[index]) << "a filled category changed";
        }
        if (row <= ScoreRow::Sixes) {
            upper += score;
        }
        if (row >= ScoreRow::UpperTotal && row <= ScoreRow::Chance) {
            grand += score;
        }
    }
    EXPECT_EQ(state.rowScore[ScoreRow::UpperTotal], upper);
    // The upper total never falls, so the bonus, once there, stays.
    EXPECT_EQ(state.rowScore[ScoreRow::Bonus], upper >= 63 ? 50 : 0);
    EXPECT_GE(state.rowScore[ScoreRow::Bonus], scoreBefore[ScoreRow::Bonus - 1]);
    EXPECT_EQ(state.rowScore[ScoreRow::GrandTotal], grand);
    EXPECT_EQ(usedCount(state.rowUsed.items), usedCount(usedBefore) + 1)
        << "not exactly one more row filled";
}

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> listFile(const hosts::headless::MemoryFileSystem& files) {
    const auto file = files.files.find(highscores::HighScoreFileName);
    if (file == files.files.end()) {
        return std::nullopt;
    }
    return file->second.bytes;
}

game::HighScoreTable tableOf(const game::CipherAlphabet& alphabet,
                             const std::optional<Bytes>& file) {
    game::HighScoreTable table;
    if (!file) {
        for (game::HighScoreEntry& entry : table.items) {
            entry = {testing_support::nameField("Ei tulosta"), 0};
        }
        return table;
    }
    highscores::HighScoreImage image{};
    std::copy_n(file->begin(), std::min(file->size(), image.size()), image.begin());
    return highscores::tableOfImage(alphabet, image);
}

// The list a saved game leaves: a total above the tenth score takes the
// place below every entry with a score at least as high, and the old tenth
// entry drops out. Only the new entry's name is unknown here.
void expectListAfter(const game::HighScoreTable& before, const game::HighScoreTable& after,
                     std::int16_t total) {
    std::vector<std::optional<game::HighScoreEntry>> expected(before.items.begin(),
                                                              before.items.end());
    if (total > before[game::HighScoreCount].score) {
        expected.pop_back();
        const auto place = std::find_if(expected.begin(), expected.end(),
                                        [total](const auto& e) { return e->score < total; });
        expected.insert(place, std::nullopt);
    }
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        SCOPED_TRACE("list position " + std::to_string(position));
        const auto& want = expected[static_cast<std::size_t>(position - 1)];
        if (want) {
            EXPECT_TRUE(after[position] == *want);
        } else {
            EXPECT_EQ(after[position].score, total);
        }
    }
}

void PrintTo(const Group& group, std::ostream* out) {
    *out << group.name;
}

class WholeGames : public testing::TestWithParam<Group> {};

TEST_P(WholeGames, AlwaysEndAndKeepTheSheetRulesAfterEveryTurn) {
    const Group& group = GetParam();
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    Random master{MasterSeed ^ group.salt};
    // One directory for the whole group, so later games meet fuller lists.
    hosts::headless::MemoryFileSystem files;
    int finished = 0;
    int endedInTurns = 0;
    int ranOut = 0;
    int leftInThePhase = 0;
    for (int index = 0; index < group.games && !HasFailure(); ++index) {
        const std::uint64_t seed = master.next();
        std::ostringstream replay;
        replay << "game " << index << " of group " << group.name << ", master seed 0x" << std::hex
               << MasterSeed << ", game seed 0x" << seed;
        SCOPED_TRACE(replay.str());
        Random random{seed};

        PropertyGame play;
        play.host.clockSeconds = static_cast<float>(random.below(8640000)) / 100.0F;
        const std::vector<ScriptedPress> script = randomScript(random, group);
        play.host.script.assign(script.begin(), script.end());
        files.calls.clear();
        play.host.fileSystem = files;
        const std::optional<Bytes> fileBefore = listFile(files);

        const game::GameState& state = play.game.state;
        bool inTurns = true;
        std::optional<int> status;
        try {
            game::startGame(play.game);
            for (std::int16_t turn = 1; turn <= game::TurnCount; ++turn) {
                const Rows usedBefore = state.rowUsed.items;
                const Rows scoreBefore = state.rowScore.items;
                game::playGameTurn(play.game, turn);
                expectSheetRules(state, usedBefore, scoreBefore, turn);
            }
            inTurns = false;
            game::finishGame(play.game);
        } catch (const hosts::headless::HostExit& exit) {
            status = exit.status;
        } catch (const hosts::headless::ScriptExhausted&) {
        }

        const hosts::headless::MemoryFileSystem& after = play.host.fileSystem;
        EXPECT_EQ(play.host.openFileCount(), 0);
        const std::size_t consumed = script.size() - play.host.script.size();
        if (!status) {
            // The script ran out while the game waited for a key.
            EXPECT_TRUE(play.host.script.empty());
            EXPECT_EQ(listFile(after), fileBefore);
            ++ranOut;
            continue;
        }
        ASSERT_GT(consumed, 0U);
        const ScriptedPress& last = script[consumed - 1];
        EXPECT_FALSE(play.host.displayOpen);
        const bool closed = last.kind == ScriptedPress::Kind::CloseWindow;
        if (inTurns) {
            // Only Escape in the category menu or the closed window end a
            // game before its list, and neither touches the file.
            ++endedInTurns;
            EXPECT_EQ(*status, 0);
            EXPECT_TRUE(closed || isCharacter(last, platform::keys::Escape));
            if (!group.withEscape) {
                EXPECT_TRUE(closed);
            }
            EXPECT_TRUE(after.calls.empty()) << "a game left early used the file";
            continue;
        }

        for (int row = 1; row <= ScoreRow::Count; ++row) {
            EXPECT_EQ(state.rowUsed[row], 1) << "row " << row;
        }
        // A list is saved by a write over the old one or by a new file made whole.
        const auto callsOf = [&after](hosts::headless::FileOperation operation) {
            const auto calls = after.calls.find(operation);
            return calls == after.calls.end() ? 0 : calls->second;
        };
        const bool saved = callsOf(hosts::headless::FileOperation::Write) > 0 ||
                           callsOf(hosts::headless::FileOperation::Create) > 0;
        if (!saved) {
            // Control+C in the name ends without saving; so does the window
            // closed before the list was saved.
            EXPECT_TRUE(closed || isCharacter(last, platform::keys::ControlC));
            EXPECT_EQ(*status, closed ? 0 : 130);
            EXPECT_GT(state.rowScore[ScoreRow::GrandTotal],
                      tableOf(alphabet, fileBefore)[game::HighScoreCount].score)
                << "a name was asked for a total that does not enter the list";
            EXPECT_EQ(listFile(after), fileBefore);
            ++leftInThePhase;
            continue;
        }
        // The list was saved before the final wait, which any press ends.
        ++finished;
        EXPECT_EQ(*status, 0);
        const std::optional<Bytes> fileAfter = listFile(after);
        ASSERT_TRUE(fileAfter.has_value());
        EXPECT_EQ(fileAfter->size(), 200U);
        const game::HighScoreTable listAfter = tableOf(alphabet, fileAfter);
        expectListAfter(tableOf(alphabet, fileBefore), listAfter,
                        state.rowScore[ScoreRow::GrandTotal]);
        EXPECT_TRUE(listAfter == state.highScoreTable);
        files = after;
    }
    // The script lengths and weights must keep every way out in use.
    EXPECT_GT(finished, group.games / 3);
    EXPECT_GT(endedInTurns, 0);
    EXPECT_GT(ranOut, 0);
    std::cout << group.name << ": " << finished << " games saved their list, " << endedInTurns
              << " ended during the turns, " << leftInThePhase << " in the name entry, " << ranOut
              << " ran out of keys\n";
}

// A sanitized debug build plays a game some thirty times slower than an
// optimised one, so it plays fewer of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int GamesPerGroup = 150;
#else
constexpr int GamesPerGroup = 1000;
#endif

INSTANTIATE_TEST_SUITE_P(RandomKeys, WholeGames,
                         testing::Values(Group{"WithoutEscape", false, GamesPerGroup, 1},
                                         Group{"WithEscape", true, GamesPerGroup, 2}),
                         [](const testing::TestParamInfo<Group>& group) {
                             return std::string(group.param.name);
                         });

} // namespace
