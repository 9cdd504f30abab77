// Games whose top-ten file fails at one operation of the phase that ends
// them: every operation the phase reaches, at every call number it is reached
// at, with the errors a real system gives. The game must end as a clean game
// does, show nothing a clean game would not, leave no file open, leave the
// file either as it was or holding exactly the new list, and say on the
// terminal, in one line, when what it shows was not saved as it should be.
#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "tests/support/test_game.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using highscores::HighScoreFileName;
using hosts::headless::FileOperation;
using Bytes = std::vector<std::uint8_t>;
using Fault = hosts::headless::MemoryFileSystem::Fault;

// Fifteen turns that each take the first open category, for a total above 0.
constexpr std::string_view FifteenTurns =
    "<Enter> <Enter> 1  <Enter> <Enter> 1 2  <Enter> <Enter> 3  <Enter> <Enter> 4 "
    "<Enter> <Enter> 5  <Enter> <Enter> 6    <Enter> <Enter> 7  <Enter> <Enter> 8 "
    "<Enter> <Enter> 9  <Enter> <Enter> 0    <Enter> <Enter> q  <Enter> <Enter> W "
    "<Enter> <Enter> e  <Enter> <Enter> R    <Enter> <Enter> T";
// The player enters any list whose tenth score is 0: a name, then the key
// that ends the game. Where the player does not enter the list, "N" ends it.
constexpr std::string_view LastPhase = "Nimi <Enter> <Shift>";

enum class OldFile { Absent, RealSave, Short15, Long300 };

const char* oldFileName(OldFile old) {
    switch (old) {
    case OldFile::Absent:
        return "Absent";
    case OldFile::RealSave:
        return "RealSave";
    case OldFile::Short15:
        return "Short15";
    case OldFile::Long300:
        return "Long300";
    }
    return "?";
}

const char* operationName(FileOperation operation) {
    switch (operation) {
    case FileOperation::Test:
        return "Test";
    case FileOperation::Open:
        return "Open";
    case FileOperation::Read:
        return "Read";
    case FileOperation::Write:
        return "Write";
    case FileOperation::Truncate:
        return "Truncate";
    case FileOperation::Flush:
        return "Flush";
    case FileOperation::Close:
        return "Close";
    case FileOperation::Create:
        return "Create";
    case FileOperation::Lock:
        return "Lock";
    }
    return "?";
}

const char* errorName(int error) {
    switch (error) {
    case ENOSPC:
        return "ENOSPC";
    case EACCES:
        return "EACCES";
    case EISDIR:
        return "EISDIR";
    case EIO:
        return "EIO";
    case EROFS:
        return "EROFS";
    case EWOULDBLOCK:
        return "EWOULDBLOCK";
    default:
        return "E?";
    }
}

struct RunResult {
    std::optional<int> status;
    bool exhausted = false;
    int openFiles = 0;
    platform::Framebuffer shown{};
    std::optional<Bytes> file;
    std::map<FileOperation, int> calls;
    std::vector<std::string> problems;
    int lockedWrites = 0;
    int unlockedWrites = 0;
};

// The game as its fifteenth turn leaves it. Every run below goes on from
// there with the top-ten phase and the end, exactly as a whole game does; the
// turns, which never touch the file, are played once.
struct AfterTurns {
    game::GameState state;
    screen::Display display;
};
const AfterTurns& afterFifteenTurns() {
    static const AfterTurns played = [] {
        const auto test = std::make_unique<testing_support::TestGame>();
        test->host.addScript(FifteenTurns);
        game::startGame(test->game);
        for (std::int16_t turn = 1; turn <= game::TurnCount; ++turn) {
            game::playGameTurn(test->game, turn);
        }
        EXPECT_TRUE(test->host.script.empty());
        EXPECT_TRUE(test->host.fileSystem.calls.empty());
        EXPECT_GT(test->game.state.rowScore[game::ScoreRow::GrandTotal], 0);
        return AfterTurns{test->game.state, test->game.display};
    }();
    return played;
}

RunResult playToTheEnd(std::optional<Bytes> old, std::vector<Fault> faults,
                       std::optional<std::size_t> writeLimit) {
    const auto test = std::make_unique<testing_support::TestGame>();
    hosts::headless::HeadlessHost& host = test->host;
    host.displayOpen = true;
    test->game.state = afterFifteenTurns().state;
    test->game.display = afterFifteenTurns().display;
    if (old) {
        host.fileSystem.files[std::string(HighScoreFileName)].bytes = *old;
    }
    host.fileSystem.faults = std::move(faults);
    host.fileSystem.writeLimit = writeLimit;
    host.addScript(LastPhase);
    RunResult result;
    try {
        game::finishGame(test->game);
    } catch (const hosts::headless::HostExit& exit) {
        result.status = exit.status;
    } catch (const hosts::headless::ScriptExhausted&) {
        result.exhausted = true;
    }
    result.openFiles = host.openFileCount();
    result.calls = host.fileSystem.calls;
    result.problems = host.problems;
    result.lockedWrites = host.fileSystem.lockedWrites;
    result.unlockedWrites = host.fileSystem.unlockedWrites;
    if (host.lastPresented) {
        result.shown = *host.lastPresented;
    }
    if (const auto file = host.fileSystem.files.find(HighScoreFileName);
        file != host.fileSystem.files.end()) {
        result.file = file->second.bytes;
    }
    return result;
}

Bytes patterned(std::size_t size, std::uint8_t start) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(start + 7 * i);
    }
    return bytes;
}

// The old files, built once: a list a clean game saved, its first 15 bytes,
// and the same list followed by 100 bytes of something else.
std::optional<Bytes> oldBytes(OldFile old) {
    static const Bytes realSave = *playToTheEnd(std::nullopt, {}, {}).file;
    switch (old) {
    case OldFile::Absent:
        return std::nullopt;
    case OldFile::RealSave:
        return realSave;
    case OldFile::Short15:
        return Bytes(realSave.begin(), realSave.begin() + 15);
    case OldFile::Long300: {
        Bytes bytes = realSave;
        const Bytes tail = patterned(100, 0x21);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    }
    }
    return std::nullopt;
}

// A clean game with an old file, played once for all the cases that need it.
const RunResult& cleanGame(OldFile old, std::optional<std::size_t> writeLimit) {
    static std::map<std::pair<OldFile, std::size_t>, RunResult> played;
    const auto key = std::make_pair(old, writeLimit.value_or(0));
    auto found = played.find(key);
    if (found == played.end()) {
        found = played.emplace(key, playToTheEnd(oldBytes(old), {}, writeLimit)).first;
    }
    return found->second;
}

struct FaultCase {
    OldFile old;
    std::vector<Fault> faults;
    std::optional<std::size_t> writeLimit;
    // The fault is met once the name is typed, when the list is read again
    // under the lock and saved: the player is told about it.
    bool reported = false;
    // The list cannot be read again, or not under the lock: it is shown but
    // not written over.
    bool rereadFails = false;
    // Undoing the failed write fails as well: the file cannot be put back.
    bool undoFails = false;
};

std::string caseName(const FaultCase& c) {
    std::string name = oldFileName(c.old);
    for (const Fault& fault : c.faults) {
        name += std::string("_") + operationName(fault.operation) + std::to_string(fault.call) +
                "_" + errorName(fault.error);
    }
    if (c.writeLimit) {
        name += "_ShortWrites";
    }
    return name;
}

// Where each operation is reached in a clean whole game, call by call. The
// list is loaded when the phase begins (an existing file is tested, opened,
// read and closed) and once more when it is saved: tested, opened, locked and
// read again, and the read keeps the old bytes for the undo; an absent file
// is tested twice and then created whole. A 15-byte file takes a second read
// to find its end. Writes move 64 bytes at most in the short-write runs.
enum class Phase { Load, Reread, Save };
struct Reached {
    FileOperation operation;
    int call;
    Phase phase;
};
std::vector<Reached> reachedCalls(OldFile old, bool shortWrites) {
    using enum FileOperation;
    if (old == OldFile::Absent) {
        return {{Test, 1, Phase::Load}, {Test, 2, Phase::Reread}, {Create, 1, Phase::Save}};
    }
    std::vector<Reached> reached;
    const int readsEach = old == OldFile::Short15 ? 2 : 1;
    int reads = 0;
    for (const Phase phase : {Phase::Load, Phase::Reread}) {
        const int call = phase == Phase::Load ? 1 : 2;
        reached.push_back({Test, call, phase});
        reached.push_back({Open, call, phase});
        if (phase == Phase::Reread) {
            // Without the lock the list is still saved, and the player told.
            reached.push_back({Lock, 1, Phase::Save});
        }
        for (int read = 1; read <= readsEach; ++read) {
            reached.push_back({Read, ++reads, phase});
        }
    }
    // A close that fails after a good read keeps what was read.
    reached.insert(reached.begin() + 2 + readsEach, {Close, 1, Phase::Load});
    const int writes = shortWrites ? 4 : 1;
    for (int call = 1; call <= writes; ++call) {
        reached.push_back({Write, call, Phase::Save});
    }
    reached.push_back({Flush, 1, Phase::Save});
    reached.push_back({Close, 2, Phase::Save});
    return reached;
}

std::vector<FaultCase> allCases() {
    std::vector<FaultCase> cases;
    const OldFile olds[] = {OldFile::Absent, OldFile::RealSave, OldFile::Short15, OldFile::Long300};
    for (const OldFile old : olds) {
        for (const Reached& at : reachedCalls(old, false)) {
            for (const int error : {ENOSPC, EACCES, EISDIR, EIO, EROFS}) {
                cases.push_back({old,
                                 {{at.operation, error, at.call}},
                                 {},
                                 at.phase != Phase::Load,
                                 at.phase == Phase::Reread});
            }
        }
        // Short writes: a fault between two parts of the image needs the undo.
        for (const Reached& at : reachedCalls(old, true)) {
            if (at.operation == FileOperation::Write) {
                for (const int error : {ENOSPC, EIO}) {
                    cases.push_back({old, {{at.operation, error, at.call}}, 64, true});
                }
            }
        }
    }
    // The undo's own step: cutting a short file back.
    for (const int error : {EIO, EROFS}) {
        cases.push_back({OldFile::Short15,
                         {{FileOperation::Write, ENOSPC, 2}, {FileOperation::Truncate, error, 1}},
                         64,
                         true,
                         false,
                         true});
    }
    // Another game keeps the lock: the list is read and shown as it stands,
    // and the file keeps its old bytes.
    for (const OldFile old : {OldFile::RealSave, OldFile::Short15, OldFile::Long300}) {
        cases.push_back({old, {{FileOperation::Lock, EWOULDBLOCK, 1}}, {}, true, true});
    }
    return cases;
}

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << caseName(c);
}

class FileFaultInWholeGame : public testing::TestWithParam<FaultCase> {};

TEST_P(FileFaultInWholeGame, EndsAsACleanGameAndKeepsTheFileWhole) {
    const FaultCase& c = GetParam();
    const std::optional<Bytes> old = oldBytes(c.old);
    const RunResult faulted = playToTheEnd(old, c.faults, c.writeLimit);

    // Every fault of the case was reached: a fault the game never meets
    // would prove nothing.
    for (const Fault& fault : c.faults) {
        const auto calls = faulted.calls.find(fault.operation);
        EXPECT_GE(calls == faulted.calls.end() ? 0 : calls->second, fault.call)
            << operationName(fault.operation) << " call " << fault.call << " never reached";
    }
    EXPECT_EQ(faulted.status, 0);
    EXPECT_FALSE(faulted.exhausted);
    EXPECT_EQ(faulted.openFiles, 0);
    EXPECT_EQ(faulted.problems.size(), c.reported ? 1U : 0U)
        << "one line on the terminal exactly when the save went wrong";
    const bool lockFails = c.faults.front().operation == FileOperation::Lock;
    EXPECT_EQ(faulted.unlockedWrites, lockFails ? faulted.lockedWrites + faulted.unlockedWrites : 0)
        << "every write is made under the lock";

    // The clean game with the same old file shows the same: a load that
    // gives up is made good by the second one, and a second one that gives
    // up shows the list as the first one read it. (The player who was asked
    // for a name because the first load failed keeps it out of a list that
    // turns out too good for it.)
    const RunResult& clean = cleanGame(c.old, c.writeLimit);
    ASSERT_EQ(clean.status, 0);
    EXPECT_TRUE(clean.problems.empty());
    EXPECT_TRUE(faulted.shown == clean.shown) << "the final screen differs from a clean game's";

    // The new list: the 200 bytes a clean save with the same old file writes,
    // then whatever followed them in the old file.
    const RunResult& sameOld = clean;
    ASSERT_TRUE(sameOld.file.has_value());
    ASSERT_GE(sameOld.file->size(), 200U);
    Bytes newFile(sameOld.file->begin(), sameOld.file->begin() + 200);
    if (old && old->size() > 200) {
        newFile.insert(newFile.end(), old->begin() + 200, old->end());
    }

    if (c.undoFails) {
        // What a failed undo cannot take back stays, and nothing else: an old
        // file has its old bytes back where the undo reached, followed by
        // the part of the new list it could not cut off; a new file holds
        // the part of the new list that was written.
        ASSERT_TRUE(faulted.file.has_value());
        const auto kept = static_cast<std::ptrdiff_t>(old ? old->size() : 0);
        ASSERT_GE(faulted.file->size(), static_cast<std::size_t>(kept));
        ASSERT_LE(faulted.file->size(), newFile.size());
        EXPECT_TRUE(std::equal(faulted.file->begin(), faulted.file->begin() + kept,
                               old ? old->begin() : faulted.file->begin()));
        EXPECT_TRUE(
            std::equal(faulted.file->begin() + kept, faulted.file->end(), newFile.begin() + kept));
        return;
    }
    EXPECT_TRUE(faulted.file == old || faulted.file == newFile)
        << "the file holds neither its old bytes nor exactly the new list";
    if (c.rereadFails) {
        EXPECT_EQ(faulted.file, old) << "a list that could not be read was written over";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperationAndCall, FileFaultInWholeGame, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<FaultCase>& c) {
                             return caseName(c.param);
                         });

// The table above names every call a clean game makes; one it did not name
// would go untested.
TEST(FileFaultInWholeGame, TheTableNamesEveryCallACleanGameMakes) {
    for (const OldFile old :
         {OldFile::Absent, OldFile::RealSave, OldFile::Short15, OldFile::Long300}) {
        for (const bool shortWrites : {false, true}) {
            SCOPED_TRACE(std::string(oldFileName(old)) + (shortWrites ? " short writes" : ""));
            std::map<FileOperation, int> named;
            for (const Reached& at : reachedCalls(old, shortWrites)) {
                named[at.operation] = std::max(named[at.operation], at.call);
            }
            const RunResult& clean =
                cleanGame(old, shortWrites ? std::optional<std::size_t>(64) : std::nullopt);
            EXPECT_EQ(clean.calls, named);
        }
    }
}

} // namespace
