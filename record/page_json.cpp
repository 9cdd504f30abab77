/*
 * Makes the JSON answers, worded in Finnish, for the review of a game, the statistics of a record,
 * an import and an export. Each function reads the bytes it is given, lets the record code work
 * out the result and writes it through a Writer, which places the commas. Nothing is kept between
 * calls and no file is touched: an import gives back the lines to append and an export the bytes
 * to save, and the caller does the rest.
 */
#include "record/page_json.h"

#include "coach/texts.h"
#include "record/exchange.h"
#include "record/json.h"
#include "record/review.h"
#include "record/statistics.h"
#include "strategy/decimals.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace record {

namespace {

// A JSON object written member by member.
class Writer {
public:
    // Writes no comma itself, so inside an array item must be used, and inside an object object;
    // both put the comma first.
    Writer& open() {
        text_ += '{';
        first_ = true;
        return *this;
    }
    // Whatever encloses the closed object now holds at least that one, so the next thing written
    // needs a comma. This is why one flag serves every depth of nesting.
    Writer& close() {
        text_ += '}';
        first_ = false;
        return *this;
    }
    Writer& openArray(std::string_view name) {
        key(name);
        text_ += '[';
        first_ = true;
        return *this;
    }
    Writer& closeArray() {
        text_ += ']';
        first_ = false;
        return *this;
    }
    // An object as the next item of an array.
    Writer& item() {
        comma();
        return open();
    }
    Writer& member(std::string_view name, std::string_view value) {
        key(name);
        text_ += jsonString(value);
        return *this;
    }
    Writer& member(std::string_view name, int value) {
        key(name);
        text_ += std::to_string(value);
        return *this;
    }
    Writer& member(std::string_view name, double value) {
        key(name);
        // JSON has no spelling for infinity or NaN, so 0.0 is written in their place.
        text_ += strategy::fixedDecimals(std::isfinite(value) ? value : 0.0, 3);
        return *this;
    }
    Writer& text(std::string_view value) {
        comma();
        text_ += jsonString(value);
        return *this;
    }
    Writer& object(std::string_view name) {
        key(name);
        return open();
    }
    // Moves the text out, so it is the last call on a Writer.
    std::string done() { return std::move(text_); }

private:
    // Called before each name and each bare array item. A value after its name must not call it,
    // or a comma would follow the colon.
    void comma() {
        if (!first_) {
            text_ += ',';
        }
        first_ = false;
    }
    void key(std::string_view name) {
        comma();
        text_ += jsonString(name);
        text_ += ':';
    }
    std::string text_;
    bool first_ = true;
};

// "Vuoro 5, heitto 3", as the printed review names a throw.
std::string whenOf(int turn, int throwNumber) {
    return "Vuoro " + std::to_string(turn) + ", heitto " + std::to_string(throwNumber);
}

// Closes both the array and the object it opens, so the writer is back in the caller's object and
// the next member can follow.
void throwsOf(Writer& writer, std::string_view name, std::string_view title,
              const std::vector<ShownThrow>& throws) {
    writer.object(name).member("title", title).openArray("throws");
    for (const ShownThrow& shown : throws) {
        writer.item()
            .member("turn", shown.turn)
            .member("throw", shown.throwNumber)
            .member("when", whenOf(shown.turn, shown.throwNumber))
            .member("dice", shown.dice)
            .member("amount", shown.amount)
            .close();
    }
    writer.closeArray().close();
}

std::string noReview(std::string_view heading, std::string_view why) {
    // The temporary Writer lasts until the end of the statement, and done returns a string of its
    // own.
    return Writer().open().member("heading", heading).member("none", why).close().done();
}

// The number of games in Finnish: "1 peli", "2 peliä".
std::string gamesText(int count) {
    // Zero takes the same form as the numbers above one: 0 peliä.
    return std::to_string(count) + (count == 1 ? " peli" : " peliä");
}

} // namespace

std::string reviewJson(const strategy::ValueTable* table, std::string_view line) {
    const ReadLine read = readLine(line);
    // The line is judged before the table, so an unreadable game gets its explanation even when
    // there is no table.
    if (read.kind != LineKind::Game) {
        return noReview("Arvio",
                        read.kind == LineKind::Newer
                            ? "Peli on arkiston uudemmasta versiosta: tämä sivu ei lue sitä."
                            : "Pelin tiedot ovat vajaat: siitä ei voi tehdä arviota.");
    }
    const GameRecord& game = read.game;
    if (table == nullptr) {
        // An empty text, which is no JSON: the caller must test for it before parsing the answer.
        return {};
    }
    const ShownReview shown = shownReview(game, reviewOf(*table, game));
    Writer writer;
    writer.open().member("heading", shown.heading).openArray("account");
    for (const std::string& accountLine : shown.account) {
        // Empty lines are left out, so the account array may be shorter than shown.account.
        if (!accountLine.empty()) {
            writer.text(accountLine);
        }
    }
    writer.closeArray()
        .member("adjusted", shown.adjusted)
        .member("perDecision", shown.perDecision)
        .member("rating", shown.rating);
    throwsOf(writer, "luckiest", LuckiestTitle, shown.luckiest);
    throwsOf(writer, "unluckiest", UnluckiestTitle, shown.unluckiest);
    writer.object("decisions").member("title", DecisionsTitle).openArray("rows");
    for (const ShownDecision& decision : shown.decisions) {
        writer.item()
            .member("turn", decision.turn)
            .member("throw", decision.throwNumber)
            .member("when", whenOf(decision.turn, decision.throwNumber))
            .member("dice", decision.dice)
            .member("done", decision.done)
            .member("best", decision.best)
            .member("lost", decision.lost)
            .member("mark", decision.mark)
            .close();
    }
    // Closed in the reverse order of opening: the rows, the decisions, then the whole object.
    return writer.closeArray().close().close().done();
}

std::string statisticsJson(std::string_view bytes, const strategy::ValueTable* table) {
    const RecordFile file = readRecordFile(bytes);
    // Only the games that were read are counted. Damaged and newer lines have no part in these
    // figures, and the answer does not mention them.
    const Statistics statistics = statisticsOf(file.games, table);
    Writer writer;
    writer.open()
        .member("games", statistics.games)
        .member("coached", statistics.coached)
        .member("escaped", statistics.escaped)
        .openArray("lines");
    // The counts as statisticsText says them, a line each.
    const std::string text = countsText(statistics);
    // Every line of the text must end with a line feed, the last one too: at moves on from the one
    // found, and npos + 1 would wrap round to 0 and start the text again.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        writer.text(text.substr(at, end - at));
        at = end + 1;
    }
    writer.closeArray().openArray("figures");
    for (const auto& [name, value] : figuresOf(statistics)) {
        writer.item().member("name", name).member("value", value).close();
    }
    writer.closeArray().openArray("bars");
    for (const auto& [range, count] : barsOf(statistics)) {
        writer.item().member("range", range).member("count", count).close();
    }
    writer.closeArray().openArray("windows");
    // Both windows are needed, as the trend compares them. Otherwise the windows array is written
    // empty and trend is left out, so a reader of the answer must allow for its absence.
    if (statistics.games > 0 && statistics.last10 && statistics.last100) {
        const auto window = [&](std::string_view title, const Window& shown) {
            writer.item()
                .member("title", title)
                .member("games", shown.games)
                .member("luck", coach::pointsText(shown.luck))
                .member("loss", coach::pointsText(shown.loss))
                .close();
        };
        window("Viimeiset 10", *statistics.last10);
        window("Viimeiset 100", *statistics.last100);
        // The array is closed first because trend is a member of the whole object, not of a
        // window.
        writer.closeArray().member("trend", trendWord(*statistics.last10, *statistics.last100));
    } else {
        writer.closeArray();
    }
    writer.openArray("losses");
    for (const double loss : statistics.losses) {
        writer.item().member("value", loss).member("shown", coach::pointsText(loss)).close();
    }
    writer.closeArray();
    // The member is there only when there is no table, so its presence alone tells the two cases
    // apart.
    if (!table) {
        writer.member("noTable", NoTableLine);
    }
    return writer.close().done();
}

std::string importJson(std::string_view held, std::string_view fileBytes) {
    const ImportedFile file = importedGames(fileBytes);
    // An import is refused as a whole: the answer then holds refused alone, with no lines to
    // append, even if other lines of the file are good games.
    if (!file.problem.empty()) {
        std::string why;
        // The problem is in English and serves only as the test above; the Finnish sentence is
        // made from the kind and the line number.
        switch (file.refusal) {
        case ImportedFile::Refusal::Foreign:
            why = "tiedosto ei ole Jatsin pelien arkisto";
            break;
        case ImportedFile::Refusal::Newer:
            why = "rivi " + std::to_string(file.line) +
                  " on arkiston uudemmasta versiosta, jota tämä peli ei lue";
            break;
        case ImportedFile::Refusal::Damaged:
        // None shares the wording of Damaged, so a problem without a kind still gets a sentence.
        case ImportedFile::Refusal::None:
            why = "rivi " + std::to_string(file.line) + " ei ole kokonainen peli";
            break;
        }
        return Writer().open().member("refused", why).close().done();
    }
    // A file with nothing new is no refusal: the answer has empty lines and an added of 0.
    const NewGames found = newGames(held, file.games);
    std::string said = gamesText(found.added) + " lisätty arkistoon, " +
                       std::to_string(found.already) + " oli siellä jo.";
    return Writer()
        .open()
        .member("lines", found.lines)
        .member("added", found.added)
        .member("already", found.already)
        .member("said", said)
        .close()
        .done();
}

std::string exportJson(std::string_view bytes) {
    // The export is written anew from the games read, not copied from bytes, so damaged, newer and
    // cut short lines stay out of it. A foreign file gives 0 games.
    const RecordFile file = readRecordFile(bytes);
    const int games = static_cast<int>(file.games.size());
    // Appended, not added: GCC's -Wrestrict mistakes "..." + a temporary
    // for an overlapping copy under the packaging's optimisation.
    std::string said = "Arkistossa ";
    said += gamesText(games);
    said += '.';
    // A last line cut short is in neither count, so the sentence below does not include it.
    const int left = file.newer + file.damaged;
    if (left > 0) {
        said += ' ';
        said += std::to_string(left);
        said += " riviä jätettiin pois.";
    }
    return Writer()
        .open()
        .member("file", recordBytes(file.games))
        .member("games", games)
        .member("said", said)
        .close()
        .done();
}

} // namespace record
