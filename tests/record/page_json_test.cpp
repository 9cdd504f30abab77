// The record as the web page shows it: the review, the statistics, an
// import and an export as JSON, the same texts the desktop prints.
#include "game/main_sequence.h"
#include "record/exchange.h"
#include "record/json.h"
#include "record/page_json.h"
#include "record/recorder.h"
#include "record/review.h"
#include "tests/record/playing_host.h"
#include "tests/record/sample_records.h"
#include "value_table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using record::GameRecord;
using record::JsonValue;
using strategy_test::builtTable;

// A random player's game, as the record keeps it.
GameRecord playedGame(std::uint64_t seed) {
    // The policy must outlive the host built on it, so it is declared first and lasts until the
    // function returns.
    player::RandomPolicy policy(seed);
    record_test::PlayingHost host(policy);
    game::Game played(host);
    // The clock is set from the seed before the game starts, so one seed gives one whole game,
    // throws included.
    host.clockSeconds = player::clockOfGame(seed);
    host.watch(played.state);
    // The policy answers only the holds and the rows. These keys serve the other waits: the name
    // typed for the top ten, and one key for the last wait.
    host.addScript("Matti<Enter>x");
    std::vector<GameRecord> kept;
    record::GameRecorder recorder([&](GameRecord& done) { kept.push_back(done); });
    played.recorder = &recorder;
    // The headless host leaves the game by throwing, so HostExit is the normal end here and a
    // return would be the failure.
    EXPECT_THROW(game::runGame(played), hosts::headless::HostExit);
    // An ASSERT needs a function that returns void, so the count is only expected, and the return
    // below copes with an empty list.
    EXPECT_EQ(kept.size(), 1U);
    return kept.empty() ? GameRecord{} : kept.front();
}

// Parses what the page would get. Text that isn't JSON fails the test with the text shown, then an
// empty value goes back so that the caller can go on.
JsonValue parsed(const std::string& json) {
    const std::optional<JsonValue> value = record::parseJson(json);
    EXPECT_TRUE(value.has_value()) << json;
    return value.value_or(JsonValue{});
}

// Looks a member up by name and fails the test when it is missing. A member that is present but
// empty passes, and the tests use that: an empty "best" or "mark" carries a meaning of its own.
std::string textOf(const JsonValue& object, std::string_view name) {
    const JsonValue* member = object.find(name);
    EXPECT_NE(member, nullptr) << name;
    return member != nullptr ? member->text : "";
}

// A missing member fails the test. One that isn't a whole number within a million either way comes
// back as -1, which no count or turn compared here equals.
int numberOf(const JsonValue& object, std::string_view name) {
    const JsonValue* member = object.find(name);
    EXPECT_NE(member, nullptr) << name;
    return member != nullptr ? member->wholeNumber(-1'000'000, 1'000'000).value_or(-1) : -1;
}

// The bytes of a record holding these games. They end with a line break, which the tests rely on
// when they append another line straight after them.
std::string records(const std::vector<GameRecord>& games) {
    return record::recordBytes(games);
}

// Rebuilds the desktop's printed review from the JSON members alone and compares the two as one
// string. A line that is missing, added, reworded or out of order on either side fails it.
TEST(PageJson, TheReviewHoldsWhatTheDesktopPrintsLineByLine) {
    const GameRecord game = playedGame(21);
    ASSERT_TRUE(game.complete());
    const std::string printed = record::reviewText(game, record::reviewOf(builtTable(), game));
    const JsonValue review = parsed(record::reviewJson(&builtTable(), record::recordLine(game)));
    // "none" carries the reason when there is no review, so a reviewed game must not have it.
    EXPECT_EQ(review.find("none"), nullptr);

    // Every line the page shows is one of the printed review's, in its order.
    std::vector<std::string> shown{textOf(review, "heading")};
    for (const JsonValue& line : review.find("account")->items) {
        shown.push_back(line.text);
    }
    shown.push_back(textOf(review, "adjusted"));
    shown.push_back(textOf(review, "perDecision"));
    // The page gets the bare rating. The label and the full stop belong to the printed line and
    // are put back here, as are the colons after the titles below.
    shown.push_back("Arvosana: " + textOf(review, "rating") + ".");
    for (const std::string_view list : {"luckiest", "unluckiest"}) {
        const JsonValue& throws = *review.find(list);
        shown.push_back(textOf(throws, "title") + ":");
        const std::vector<JsonValue>& rows = throws.find("throws")->items;
        EXPECT_EQ(rows.size(), 3U);
        for (const JsonValue& row : rows) {
            // The text "when" must agree with the numbers beside it: turn 4 and throw 2 read
            // "Vuoro 4, heitto 2".
            EXPECT_EQ(textOf(row, "when"), "Vuoro " + std::to_string(numberOf(row, "turn")) +
                                               ", heitto " +
                                               std::to_string(numberOf(row, "throw")));
            shown.push_back("  " + textOf(row, "when") + ": " + textOf(row, "dice") + " (" +
                            textOf(row, "amount") + ")");
        }
    }
    const JsonValue& decisions = *review.find("decisions");
    shown.push_back(textOf(decisions, "title") + ":");
    const std::vector<JsonValue>& rows = decisions.find("rows")->items;
    // A whole game has 15 turns with three choices each, two holds and a row, which makes 45.
    ASSERT_EQ(rows.size(), 45U);
    int marked = 0;
    int best = 0;
    for (const JsonValue& row : rows) {
        std::string line =
            "  " + textOf(row, "when") + ": " + textOf(row, "dice") + ": " + textOf(row, "done");
        // An empty "best" means that the choice made was the best one. Nothing was lost then, so
        // "lost" must be empty too, and the printed line ends in "(paras)" in place of a better
        // choice.
        if (textOf(row, "best").empty()) {
            EXPECT_EQ(textOf(row, "lost"), "");
            line += " (paras)";
            ++best;
        } else {
            line += "; paras: " + textOf(row, "best") + " (" + textOf(row, "lost") + ")";
        }
        // The mark is optional and comes last on the printed line, after the better choice and its
        // cost.
        if (!textOf(row, "mark").empty()) {
            line += " " + textOf(row, "mark");
            ++marked;
        }
        shown.push_back(line);
    }
    // A random player both errs and hits the best now and then.
    EXPECT_GT(marked, 0);
    EXPECT_GT(best, 0);
    std::string joined;
    for (const std::string& line : shown) {
        joined += line + "\n";
    }
    EXPECT_EQ(joined, printed);
}

// A game Escape ended in its fourth turn is reviewed as far as it went, as
// the desktop prints it; like any review it needs the table.
TEST(PageJson, AGameEscapeEndedIsReviewedUpToItsLastChoice) {
    // Cuts a whole sample game down to what Escape would leave: no name, four turns, and row 0 in
    // the fourth because no row was chosen there.
    GameRecord escaped = record_test::sampleGame(120);
    escaped.escaped = true;
    escaped.name.reset();
    escaped.turns.resize(4);
    escaped.turns[3].row = 0;
    escaped.turns[3].points = 0;
    escaped.score = 90;
    const std::string line = record::recordLine(escaped);
    // Without the table the answer is an empty string, not JSON, so it is compared directly and
    // never parsed.
    EXPECT_EQ(record::reviewJson(nullptr, line), "");
    const JsonValue review = parsed(record::reviewJson(&builtTable(), line));
    EXPECT_EQ(review.find("none"), nullptr);
    const std::vector<JsonValue>& account = review.find("account")->items;
    ASSERT_FALSE(account.empty());
    // Three whole turns give 3 x 3 = 9 choices, and the fourth adds its two holds but no row: 11,
    // the same count as the decision rows below.
    EXPECT_EQ(account.front().text, "Peli keskeytettiin vuorossa 4: arvio kattaa 11 päätöstä.");
    EXPECT_EQ(textOf(review, "rating"), "ei arvosanaa, peli jäi kesken");
    EXPECT_EQ(review.find("decisions")->find("rows")->items.size(), 11U);
    const std::string printed =
        record::reviewText(escaped, record::reviewOf(builtTable(), escaped));
    std::size_t at = 0;
    for (const JsonValue& shown : account) {
        // Each search starts from the place of the match before it, so the account's lines must
        // stand in the printed review in the same order. The line break added to the text makes
        // the match run to the end of a printed line.
        at = printed.find(shown.text + "\n", at);
        // A failed search must stop the test, since the next one would start from npos.
        ASSERT_NE(at, std::string::npos) << shown.text << "\n---\n" << printed;
    }
    EXPECT_NE(printed.find(textOf(review, "adjusted") + "\n"), std::string::npos) << printed;
}

TEST(PageJson, AGameWithoutAReviewSaysWhy) {
    std::string newer = record::recordLine(record_test::sampleGame(120));
    // The text replaced is 11 characters long, quotes and colon included, so only the version
    // digit changes and the rest stays a whole game.
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":9");
    const struct {
        std::string line;
        std::string heading;
        std::string none;
    } cases[] = {
        {newer, "Arvio", "Peli on arkiston uudemmasta versiosta: tämä sivu ei lue sitä."},
        {"{\"format\":\"jatsi-game\",\"version\":1,\"score\":", "Arvio",
         "Pelin tiedot ovat vajaat: siitä ei voi tehdä arviota."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Said so with the table or without it.
        for (const strategy::ValueTable* table :
             std::initializer_list<const strategy::ValueTable*>{&builtTable(), nullptr}) {
            // Neither line can be reviewed, and that is settled before the table matters: the same
            // reason comes back with a null table, where a whole game would give an empty string.
            const JsonValue review = parsed(record::reviewJson(table, c.line));
            EXPECT_EQ(textOf(review, "heading"), c.heading);
            EXPECT_EQ(textOf(review, "none"), c.none);
            EXPECT_EQ(review.find("decisions"), nullptr);
        }
    }
    // A whole game's review needs the table first.
    EXPECT_EQ(record::reviewJson(nullptr, record::recordLine(record_test::sampleGame(120))), "");
}

TEST(PageJson, StatisticsOfAFixedRecordAsWorkedOutByHand) {
    // The record of the statistics' own test, worked out there by hand, and a
    // line of another version left out.
    std::vector<GameRecord> games{
        record_test::sampleGame(200, 50), record_test::sampleGame(250),
        record_test::sampleGame(180),     record_test::sampleGame(300, 50, 50),
        record_test::sampleGame(250),
    };
    // The coached game still counts among the five. It only adds to the count in brackets.
    games[4].coached = true;
    std::string bytes = records(games);
    std::string newer = record::recordLine(record_test::sampleGame(120));
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":2");
    bytes += newer + "\n";

    // A null table leaves out luck and losses, while the figures that need only the scores are
    // still worked out.
    const JsonValue stats = parsed(record::statisticsJson(bytes, nullptr));
    EXPECT_EQ(numberOf(stats, "games"), 5);
    EXPECT_EQ(numberOf(stats, "coached"), 1);
    EXPECT_EQ(numberOf(stats, "escaped"), 0);
    ASSERT_EQ(stats.find("lines")->items.size(), 1U);
    EXPECT_EQ(stats.find("lines")->items[0].text, "Pelattuja pelejä: 5 (opas päällä 1)");
    std::string figures;
    for (const JsonValue& figure : stats.find("figures")->items) {
        figures += textOf(figure, "name") + "=" + textOf(figure, "value") + ";";
    }
    // The scores 200, 250, 180, 300 and 250 sum to 1180, so the mean is 236,0, and the middle one
    // in order is 250. The squared deviations sum to 8920; divided by 4, one less than the games,
    // that is 2230, whose root is 47,2. Two games of five have the bonus and one has the Jatsi.
    EXPECT_EQ(figures, "Keskiarvo=236,0;Mediaani=250,0;Paras=300;Keskihajonta=47,2;"
                       "Bonus=40,0 % peleistä;Jatsi=20,0 % peleistä;");
    std::string bars;
    for (const JsonValue& bar : stats.find("bars")->items) {
        bars += textOf(bar, "range") + "=" + std::to_string(numberOf(bar, "count")) + ";";
    }
    // Bars are 25 points wide and run from the lowest score's bar to the highest's. Those between
    // with no games stay in with a zero, so the axis has no gaps.
    EXPECT_EQ(bars, "175-199=1;200-224=1;225-249=0;250-274=2;275-299=0;300-324=1;");
    // The lists are present but empty without the table, and "noTable" says why.
    EXPECT_TRUE(stats.find("windows")->items.empty());
    EXPECT_TRUE(stats.find("losses")->items.empty());
    EXPECT_EQ(textOf(stats, "noTable"), "Tuuri ja menetys: oppaan taulukkoa ei löytynyt.");

    // With the table: the two windows, the trend and a loss for each game.
    const JsonValue judged = parsed(record::statisticsJson(bytes, &builtTable()));
    EXPECT_EQ(judged.find("noTable"), nullptr);
    // Both windows appear even when the record holds fewer games than their size: the five games
    // here stand under "Viimeiset 10" too.
    ASSERT_EQ(judged.find("windows")->items.size(), 2U);
    EXPECT_EQ(textOf(judged.find("windows")->items[0], "title"), "Viimeiset 10");
    EXPECT_EQ(numberOf(judged.find("windows")->items[1], "games"), 5);
    EXPECT_EQ(textOf(judged, "trend"), "ennallaan");
    EXPECT_EQ(judged.find("losses")->items.size(), 5U);

    // An empty record: no figures, no bars.
    const JsonValue none = parsed(record::statisticsJson("", &builtTable()));
    // An empty record is valid input and gives zero games, not an error.
    EXPECT_EQ(numberOf(none, "games"), 0);
    EXPECT_TRUE(none.find("figures")->items.empty());
    EXPECT_TRUE(none.find("bars")->items.empty());
}

TEST(PageJson, AnImportAddsOnlyNewGamesOrRefusesTheFileWithTheLine) {
    const GameRecord first = record_test::sampleGame(200);
    GameRecord second = record_test::sampleGame(210);
    second.ended = "2025-06-15T10:00:00+03:00";
    GameRecord third = record_test::sampleGame(220);
    third.ended = "2025-06-16T10:00:00+03:00";
    const std::string held = records({first});
    std::string newer = record::recordLine(third);
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":2");
    const std::string line1 = record::recordLine(first);
    const std::string line2 = record::recordLine(second);

    const struct {
        std::string file;
        std::string refused;
    } refusals[] = {
        {"name,score\nMatti,200\n", "tiedosto ei ole Jatsin pelien arkisto"},
        {line1 + "\n" + line2.substr(0, 80) + "\n", "rivi 2 ei ole kokonainen peli"},
        {line1 + "\n\n" + newer + "\n",
         "rivi 3 on arkiston uudemmasta versiosta, jota tämä peli ei lue"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.file);
        const JsonValue outcome = parsed(record::importJson(held, c.file));
        EXPECT_EQ(textOf(outcome, "refused"), c.refused);
        // A refusal offers no lines to add, not even the whole games that stood before the bad
        // line.
        EXPECT_EQ(outcome.find("lines"), nullptr);
    }

    // The game held already, and one twice in the file, go in once.
    const JsonValue outcome =
        parsed(record::importJson(held, line2 + "\n" + line1 + "\n" + line2 + "\n" + line1));
    EXPECT_EQ(outcome.find("refused"), nullptr);
    // Only the lines to append come back, each with its line break, not the whole record.
    EXPECT_EQ(textOf(outcome, "lines"), line2 + "\n");
    EXPECT_EQ(numberOf(outcome, "added"), 1);
    // Of the four games in the file, line2 is new once. Its repeat and the two copies of line1
    // make three, and the last of them counts though no line break follows it.
    EXPECT_EQ(numberOf(outcome, "already"), 3);
    EXPECT_EQ(textOf(outcome, "said"), "1 peli lisätty arkistoon, 3 oli siellä jo.");
    // With both games held, an import still succeeds: it isn't refused, it just has nothing to
    // add.
    const JsonValue nothing = parsed(record::importJson(held + line2 + "\n", line2));
    EXPECT_EQ(textOf(nothing, "lines"), "");
    EXPECT_EQ(textOf(nothing, "said"), "0 peliä lisätty arkistoon, 1 oli siellä jo.");
}

TEST(PageJson, AnExportIsTheGamesLinesAsTheGameWritesThem) {
    const GameRecord first = record_test::sampleGame(200);
    GameRecord second = record_test::sampleGame(210);
    second.ended = "2025-06-15T10:00:00+03:00";
    const std::string line1 = record::recordLine(first);
    const std::string line2 = record::recordLine(second);
    // A damaged line between them and a last line cut short are left out.
    const JsonValue exported = parsed(record::exportJson(line1 + "\n{\"format\":\"jatsi-game\"}\n" +
                                                         line2 + "\n" + line1.substr(0, 50)));
    EXPECT_EQ(textOf(exported, "file"), line1 + "\n" + line2 + "\n");
    EXPECT_EQ(numberOf(exported, "games"), 2);
    // The count of lines left out is 1, the damaged line. The cut last line is dropped without
    // being counted.
    EXPECT_EQ(textOf(exported, "said"), "Arkistossa 2 peliä. 1 riviä jätettiin pois.");
    // The export imports into an empty record whole.
    const JsonValue imported = parsed(record::importJson("", textOf(exported, "file")));
    // The lines to add match the exported file byte for byte, so an export followed by an import
    // loses nothing.
    EXPECT_EQ(textOf(imported, "lines"), textOf(exported, "file"));
}

} // namespace
