// The record of a game: what the observer keeps of a game played through the
// game's own waits, its line as the file holds it, and the file read back
// whatever a crash or another program left in it.
#include "game/main_sequence.h"
#include "record/game_record.h"
#include "record/recorder.h"
#include "tests/record/playing_host.h"
#include "tests/record/sample_records.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using record::GameRecord;

// One whole game on the headless host with the record on: a random player,
// then the top ten's keys.
struct RecordedRun {
    // The order of these members matters, as they are built from top to bottom: the host takes the
    // policy, the game takes the host, and the recorder's callback fills the list declared before
    // it.
    player::RandomPolicy policy;
    record_test::PlayingHost host{policy};
    game::Game game{host};
    std::vector<GameRecord> kept;
    // The callback holds this object's address, so a RecordedRun must stay where it was built and
    // not be copied or moved.
    record::GameRecorder recorder{[this](GameRecord& done) { kept.push_back(done); }};

    explicit RecordedRun(std::uint64_t seed, std::string_view script = "Matti<Enter>x")
        : policy(seed) {
        // The clock, the watched state, the keys and the recorder must all be in place before
        // play() starts the game.
        host.clockSeconds = player::clockOfGame(seed);
        host.watch(game.state);
        host.addScript(script);
        game.recorder = &recorder;
    }
    // Runs the game to its end. HostExit is how the headless host leaves, so it is swallowed here;
    // any other exception goes on and fails the test.
    void play() {
        try {
            game::runGame(game);
        } catch (const hosts::headless::HostExit&) {
        }
    }
};

// Checks the recorder against a second witness: the host keeps its own list of the turns it
// played, and the two must agree on each throw, hold and row.
TEST(Recorder, KeepsEachThrowHoldAndRowOfAPlayedGame) {
    RecordedRun run(5);
    run.play();
    ASSERT_EQ(run.kept.size(), 1U);
    const GameRecord& kept = run.kept.front();
    // Both sizes are asserted because the loop below indexes the two lists up to 15.
    ASSERT_EQ(kept.turns.size(), 15U);
    ASSERT_EQ(run.host.turns.size(), 15U);
    for (std::size_t t = 0; t < 15; ++t) {
        SCOPED_TRACE(testing::Message() << "turn " << t + 1);
        const strategy::TurnRecord& played = run.host.turns[t];
        const record::RecordedTurn& turn = kept.turns[t];
        EXPECT_EQ(turn.throws, played.throws);
        EXPECT_EQ(turn.holds, played.holds);
        // The host knows the choice as a category and the record as a row of the score sheet, so
        // the category is converted before they are compared.
        EXPECT_EQ(turn.row, strategy::categoryRow(played.category));
        // Points are checked against the final score sheet. That works because a row is filled
        // once and keeps its points to the end of the game.
        EXPECT_EQ(turn.points, run.game.state.rowScore[turn.row]);
    }
    EXPECT_EQ(kept.score, run.game.state.rowScore[game::ScoreRow::GrandTotal]);
    EXPECT_EQ(kept.bonus, run.game.state.rowScore[game::ScoreRow::Bonus]);
    // The name is the one the key script types at the top ten.
    EXPECT_EQ(kept.name, std::optional<std::string>("Matti"));
    EXPECT_FALSE(kept.coached);
    EXPECT_FALSE(kept.escaped);
    EXPECT_TRUE(kept.complete());
    // Its line reads back as the same game.
    const record::ReadLine read = record::readLine(record::recordLine(kept));
    ASSERT_EQ(read.kind, record::LineKind::Game);
    EXPECT_EQ(read.game, kept);
}

TEST(Recorder, MarksAGameThatEscapeEnded) {
    // Nothing held twice, and Escape at the first menu.
    hosts::headless::HeadlessHost host;
    host.clockSeconds = player::clockOfGame(3);
    // The two Enters accept the hold choices with nothing held, so all five dice are thrown again
    // each time. Escape then comes at the choice of a row.
    host.addScript("<Enter><Enter><Esc>");
    game::Game played(host);
    std::vector<GameRecord> kept;
    record::GameRecorder recorder([&](GameRecord& done) { kept.push_back(done); });
    played.recorder = &recorder;
    EXPECT_THROW(game::runGame(played), hosts::headless::HostExit);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_TRUE(kept[0].escaped);
    EXPECT_FALSE(kept[0].complete());
    // Escape ends the game before a name is asked for, so the name is absent, which is not the
    // same as an empty one.
    EXPECT_FALSE(kept[0].name.has_value());
    ASSERT_EQ(kept[0].turns.size(), 1U);
    // The first throw and the two after the holds make three. With row 0 this means a turn thrown
    // to its end but never scored.
    EXPECT_EQ(kept[0].turns[0].throwsSeen, 3);
    EXPECT_EQ(kept[0].turns[0].row, 0);
    const record::ReadLine read = record::readLine(record::recordLine(kept[0]));
    ASSERT_EQ(read.kind, record::LineKind::Game);
    // The unfinished turn and the absent name must survive being written and read back.
    EXPECT_EQ(read.game, kept[0]);
}

// The format as docs/record.md shows it: a line written by hand reads as
// this game, and the game writes exactly this line.
TEST(RecordLine, IsTheDocumentedFormat) {
    std::string line =
        R"({"format":"jatsi-game","version":1,"game":"0.1.0","ended":"2025-06-14T18:03:22+03:00",)"
        R"("name":"Äijä \"A\"","score":87,"bonus":0,"coached":true,"escaped":false,"turns":[)";
    std::string turns;
    // Each turn takes the next row of the menu order, so each row is used once, as the reader
    // requires of a finished game.
    for (int t = 0; t < 15; ++t) {
        const int row = record_test::MenuRows[static_cast<std::size_t>(t)];
        turns +=
            std::string(t > 0 ? "," : "") +
            R"({"throws":[[1,1,2,5,6],[1,1,1,3,4],[1,1,1,1,2]],"holds":[[1,2],[1,2,3]],"row":)" +
            std::to_string(row) + R"(,"points":)" + std::to_string(row == 1 ? 4 : 0) + "}";
    }
    line += turns + "]}";
    const record::ReadLine read = record::readLine(line);
    ASSERT_EQ(read.kind, record::LineKind::Game);
    const GameRecord& game = read.game;
    EXPECT_EQ(game.name, std::optional<std::string>("Äijä \"A\""));
    EXPECT_EQ(game.ended, "2025-06-14T18:03:22+03:00");
    EXPECT_EQ(game.score, 87);
    EXPECT_TRUE(game.coached);
    // The line numbers the held dice from 1 and the game keeps them as bits from the lowest: dice
    // 1 and 2 become 0b00011, and dice 1, 2 and 3 become 0b00111.
    EXPECT_EQ(game.turns[0].holds[0], 0b00011);
    EXPECT_EQ(game.turns[0].holds[1], 0b00111);
    // The last throw, 1 1 1 1 2, holds four ones, so row 1 scores 4.
    EXPECT_EQ(game.turns[0].points, 4);
    // Writing must give back the same bytes, so the order of the members, the spacing and the
    // escaped quotes are all fixed by this line.
    EXPECT_EQ(record::recordLine(game), line);
}

// Starts from one good line and spoils one thing at a time, so each case shows which rule turned
// the line down. The unchanged line comes first to prove that the start itself reads as a game.
TEST(RecordLine, RefusesWhatPlayCannotMake) {
    const GameRecord sample = record_test::sampleGame(120);
    const std::string good = record::recordLine(sample);
    // Edits the written text, for faults that a GameRecord can't express, such as a missing
    // member. The check on the search catches a case whose text is no longer in the line.
    const auto changed = [&](std::string_view from, std::string_view to) {
        std::string line = good;
        const std::size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return line.replace(at, from.size(), to);
    };
    // Edits a copy of the game and then writes it. The writer puts down even what play cannot
    // make, so it is the reader that has to refuse it.
    const auto played = [&](auto change) {
        GameRecord game = sample;
        change(game);
        return record::recordLine(game);
    };
    struct Case {
        const char* name;
        std::string line;
        record::LineKind kind;
    };
    const Case cases[] = {
        {"as written", good, record::LineKind::Game},
        {"a newer version", changed(R"("version":1)", R"("version":2)"), record::LineKind::Newer},
        {"no version", changed(R"("version":1,)", ""), record::LineKind::Damaged},
        {"another format", changed("jatsi-game", "jatsi-list"), record::LineKind::Damaged},
        {"no score", changed(R"("score":120,)", ""), record::LineKind::Damaged},
        {"unsorted dice", played([](GameRecord& g) {
             // Throws are kept in ascending order, so the same dice in another order don't count
             // as a throw.
             g.turns[0].throws[0] = {2, 1, 3, 4, 5};
         }),
         record::LineKind::Damaged},
        {"a seven", played([](GameRecord& g) {
             g.turns[0].throws[0] = {1, 2, 3, 4, 7};
         }),
         record::LineKind::Damaged},
        // The 5 held, and the next throw shows none.
        {"a held die lost", played([](GameRecord& g) {
             // Bit 4 is the fifth and last die of the sorted throw.
             g.turns[0].holds[0] = 0b10000;
             g.turns[0].throws[1] = {1, 1, 1, 1, 1};
         }),
         record::LineKind::Damaged},
        {"a row twice", played([](GameRecord& g) { g.turns[1].row = 1; }),
         record::LineKind::Damaged},
        {"the bonus row", played([](GameRecord& g) { g.turns[1].row = 8; }),
         record::LineKind::Damaged},
        {"an unfinished turn not ended by Escape",
         played([](GameRecord& g) { g.turns[14].row = 0; }), record::LineKind::Damaged},
        {"cut short", good.substr(0, good.size() / 2), record::LineKind::Damaged},
        {"not UTF-8", changed("Matti", "Ma\xfftti"), record::LineKind::Damaged},
        {"nested too deep", std::string(40, '[') + std::string(40, ']'), record::LineKind::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the kind is compared. A higher version reads as Newer, while a missing one is
        // Damaged, since nothing then says how to read the line.
        EXPECT_EQ(record::readLine(c.line).kind, c.kind) << c.line;
    }
}

TEST(RecordFile, KeepsEveryWholeLineWhateverElseTheFileHolds) {
    const std::string one = record::recordLine(record_test::sampleGame(150)) + "\n";
    const std::string two = record::recordLine(record_test::sampleGame(200)) + "\n";
    // This line has no game members at all and still counts as newer: the format and the version
    // settle that before the rest is looked at.
    const std::string newer = R"({"format":"jatsi-game","version":7,"anything":[1]})"
                              "\n";
    // One file's bytes and what reading them should give: the scores in file order, then whether
    // it is another program's file, and how its unreadable lines are counted.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> scores;
        bool foreign;
        int newer;
        int damaged;
        bool cutShort;
    };
    // The line break decides how a partial line counts. Without one at the end of the file it sets
    // cutShort and isn't damaged; with one after it, it is a damaged line and the next is read as
    // usual. A first line cut inside the format marker still belongs to this record, but a first
    // line of another kind makes the file foreign, and then no games are taken from it, even from
    // good lines below.
    const Case cases[] = {
        {"empty", "", {}, false, 0, 0, false},
        {"two games", one + two, {150, 200}, false, 0, 0, false},
        {"the last line cut short", one + two.substr(0, 40), {150}, false, 0, 0, true},
        {"a line cut short, then a game on its own line",
         one + two.substr(0, 40) + "\n" + two,
         {150, 200},
         false,
         0,
         1,
         false},
        {"the first line cut short", one.substr(0, 15), {}, false, 0, 0, true},
        {"a first line cut within the marker",
         one.substr(0, 8) + "\n" + two,
         {200},
         false,
         0,
         1,
         false},
        {"garbage between games", one + "\x01\xff garbage\n" + two, {150, 200}, false, 0, 1, false},
        {"a newer version between games", one + newer + two, {150, 200}, false, 1, 0, false},
        {"blank lines", one + "\n\n" + two, {150, 200}, false, 0, 0, false},
        {"another program's file", "[settings]\nvolume=3\n" + one, {}, true, 0, 0, false},
        {"another program's JSON lines",
         R"({"event":"start"})"
         "\n" +
             one,
         {},
         true,
         0,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const record::RecordFile file = record::readRecordFile(c.bytes);
        // The scores stand for the games: 150 and 200 tell the two apart, so the comparison covers
        // both which were kept and their order.
        std::vector<int> scores;
        for (const GameRecord& game : file.games) {
            scores.push_back(game.score);
        }
        EXPECT_EQ(scores, c.scores);
        EXPECT_EQ(file.foreign, c.foreign);
        EXPECT_EQ(file.newer, c.newer);
        EXPECT_EQ(file.damaged, c.damaged);
        EXPECT_EQ(file.cutShort, c.cutShort);
    }
}

} // namespace
