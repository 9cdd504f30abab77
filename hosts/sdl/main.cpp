// Jatsi in a window: the SDL host and one game, run to its end.
//
//   jatsi            the game
//   jatsi --coach    the game with the coach ("Opas"), whose advice shows in a
//                    strip beside or below the game's screen
//   jatsi --speak    the game's descriptions, and the coach's advice, said
//                    aloud by the speech service
//   jatsi --speak-rate N    the same at rate N (-100 to 100)
//   jatsi --review [N], jatsi --stats
//                    the review of a recorded game, the record's statistics
//   jatsi --export FILE, jatsi --import FILE
//                    the record written to a new file, a file's games added
//   jatsi --help, jatsi --version
#include "coach/coach.h"
#include "game/main_sequence.h"
#include "hosts/posix/record_store.h"
#include "hosts/posix/terminal.h"
#include "hosts/sdl/coach_mode.h"
#include "hosts/sdl/coach_table.h"
#include "hosts/sdl/command_line.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/table_coach.h"
#include "record/recorder.h"
#include "record/review.h"
#include "record/statistics.h"
#include "state/game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A wrong command line is said on standard error with the usage.
constexpr int UsageStatus = 2;
// The game could not start, or its answer could not be written.
constexpr int FailureStatus = 1;

// The answer to --help or --version, all of it on standard output or a
// line on standard error that says why not.
int answer(std::string_view text) {
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) {
        const int error = errno;
        std::fprintf(stderr, "jatsi: standard output: %s\n", std::strerror(error));
        return FailureStatus;
    }
    return 0;
}

// The record as --review and --stats read it, with a line on standard
// error for what it leaves out; none when it cannot be read.
std::optional<std::vector<record::GameRecord>> recordedGames() {
    const std::string path = hosts::posix::recordPath();
    hosts::posix::ReadRecords read = hosts::posix::readRecords(path);
    if (!read.problem.empty()) {
        std::fprintf(stderr, "jatsi: %s\n", read.problem.c_str());
        return std::nullopt;
    }
    const int left = read.file.newer + read.file.damaged;
    if (left > 0) {
        std::fprintf(stderr, "jatsi: %d lines of %s left out (%d of a newer version, %d damaged)\n",
                     left, path.c_str(), read.file.newer, read.file.damaged);
    }
    return std::move(read.file.games);
}

int review(int back) {
    const std::optional<std::vector<record::GameRecord>> games = recordedGames();
    if (!games) {
        return FailureStatus;
    }
    if (static_cast<std::size_t>(back) > games->size()) {
        std::fprintf(stderr, "jatsi: the record holds %zu games: there is no game %d back\n",
                     games->size(), back);
        return FailureStatus;
    }
    const record::GameRecord& game = (*games)[games->size() - static_cast<std::size_t>(back)];
    std::string problem;
    const std::unique_ptr<strategy::ValueTable> table = hosts::sdl::loadWholeCoachTable(problem);
    if (table == nullptr) {
        std::fprintf(stderr, "jatsi: %s; the review needs the coach's table\n", problem.c_str());
        return FailureStatus;
    }
    return answer(record::reviewText(game, record::reviewOf(*table, game)));
}

int statistics() {
    const std::optional<std::vector<record::GameRecord>> games = recordedGames();
    if (!games) {
        return FailureStatus;
    }
    // Without the table the statistics leave out the luck and the loss.
    std::string problem;
    const std::unique_ptr<strategy::ValueTable> table = hosts::sdl::loadWholeCoachTable(problem);
    return answer(record::statisticsText(record::statisticsOf(*games, table.get())));
}

// A line that holds a file's name, made safe for a terminal as escaped
// makes an argument, but with its quotes as they are (it stands in none).
std::string shownLine(std::string_view line) {
    std::string shown;
    for (const char character : line) {
        shown += character == '\'' ? std::string(1, character)
                                   : hosts::sdl::escaped(std::string_view(&character, 1));
    }
    return shown;
}

int exportRecord(const std::string& target) {
    const std::string path = hosts::posix::recordPath();
    const hosts::posix::Exported exported = hosts::posix::exportRecords(path, target);
    if (!exported.problem.empty()) {
        std::fprintf(stderr, "jatsi: %s\n", shownLine(exported.problem).c_str());
        return FailureStatus;
    }
    if (exported.left > 0) {
        std::fprintf(stderr, "jatsi: %d lines of %s left out (of a newer version or damaged)\n",
                     exported.left, shownLine(path).c_str());
    }
    return answer(std::to_string(exported.games) + " games written to " + shownLine(target) + "\n");
}

int importRecord(const std::string& source) {
    const hosts::posix::Imported imported =
        hosts::posix::importRecords(hosts::posix::recordPath(), source);
    if (!imported.problem.empty()) {
        std::fprintf(stderr, "jatsi: %s; the record is as it was\n",
                     shownLine(imported.problem).c_str());
        return FailureStatus;
    }
    return answer(std::to_string(imported.added) + " games added to the record, " +
                  std::to_string(imported.already) + " already there\n");
}

// "0.1.0", the version of this build.
std::string versionOfGame() {
    std::string version = hosts::sdl::versionLine();
    version.erase(0, version.find(' ') + 1);
    version.erase(version.find_last_not_of('\n') + 1);
    return version;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything else opens a file or a connection that could take the
    // number of one the caller closed.
    if (!hosts::posix::openStandardDescriptors()) {
        hosts::posix::writeToStandardError(
            "jatsi: a closed standard input, output or error could not be opened on /dev/null\n");
        return FailureStatus;
    }
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const hosts::sdl::CommandLine line = hosts::sdl::readCommandLine(arguments);
    switch (line.answer) {
    case hosts::sdl::CommandLine::Answer::Refusal:
        std::fprintf(stderr, "jatsi: %s\n%s", line.refusal.c_str(), hosts::sdl::Usage.data());
        return UsageStatus;
    case hosts::sdl::CommandLine::Answer::Help:
        return answer(hosts::sdl::Usage);
    case hosts::sdl::CommandLine::Answer::Version:
        return answer(hosts::sdl::versionLine());
    case hosts::sdl::CommandLine::Answer::Review:
        return review(line.reviewBack);
    case hosts::sdl::CommandLine::Answer::Statistics:
        return statistics();
    case hosts::sdl::CommandLine::Answer::Export:
        return exportRecord(line.exchangeFile);
    case hosts::sdl::CommandLine::Answer::Import:
        return importRecord(line.exchangeFile);
    case hosts::sdl::CommandLine::Answer::Game:
        break;
    }
    // The table's file is mapped and its directory checked before the window
    // opens, its blocks decoded as the coach reads them; a game without it
    // plays on as a game without the coach.
    const auto withoutTheCoach = [](const std::string& problem) {
        std::fprintf(stderr, "jatsi: %s; the game goes on without the coach\n", problem.c_str());
    };
    std::unique_ptr<strategy::ValueTable> table;
    std::string tablePath;
    if (line.coach) {
        std::string problem;
        table = hosts::sdl::loadCoachTable(problem, &tablePath);
        if (!table) {
            withoutTheCoach(problem);
        }
    }
    // The mode asked for is kept for the next time; without one, the one kept.
    std::optional<coach::Mode> coachMode = line.coachMode;
    if (line.coach) {
        const std::string modeFile = hosts::sdl::coachModePath();
        if (coachMode) {
            const std::string problem = hosts::sdl::rememberCoachMode(modeFile, *coachMode);
            if (!problem.empty()) {
                std::fprintf(stderr, "jatsi: %s\n", problem.c_str());
            }
        } else {
            coachMode = hosts::sdl::rememberedCoachMode(modeFile);
        }
    }
    // The host comes first: it takes over the signals before any thread starts.
    hosts::sdl::SdlHost host(table != nullptr);
    if (line.speak) {
        host.speak(line.speakRate);
    }
    // The game holds the whole display model, too large for the stack.
    const auto game = std::make_unique<game::Game>(host);
    host.hearAgainFrom(*game);
    std::unique_ptr<hosts::sdl::TableCoach> adviser;
    if (table) {
        const coach::Mode mode = coachMode.value_or(coach::Mode::Always);
        adviser = std::make_unique<hosts::sdl::TableCoach>(std::move(table), tablePath,
                                                           withoutTheCoach, mode);
        game->adviser = adviser.get();
        // H is the coach's only in its Ask mode; a coach stopped by its
        // table has nothing to tell.
        host.askFor([&host, &game, &checked = *adviser] {
            if (checked.mode() != coach::Mode::Ask) {
                return false;
            }
            coach::Coach* const coach = checked.coach();
            if (coach == nullptr) {
                return true;
            }
            if (const std::optional<game::CoachAdvice> advice = coach->asked()) {
                const std::string spoken = game::adviceAsked(*game, *advice);
                host.adviseAsked({advice->text, advice->keys, spoken});
            }
            return true;
        });
        // The mode chosen in the strip's menu holds from the next wait, and
        // is kept for the next --coach as --coach=MODE keeps it.
        std::vector<std::string> titles;
        int current = 0;
        for (const coach::Mode each : coach::Modes) {
            if (each == mode) {
                current = static_cast<int>(titles.size());
            }
            titles.emplace_back(coach::modeTitle(each));
        }
        host.offerCoachModes(std::move(titles), current, [&host, &checked = *adviser](int chosen) {
            const coach::Mode picked = coach::Modes[static_cast<std::size_t>(chosen)];
            checked.setMode(picked);
            const std::string problem =
                hosts::sdl::rememberCoachMode(hosts::sdl::coachModePath(), picked);
            if (!problem.empty()) {
                host.reportProblem(problem);
            }
        });
    }
    // Each game is kept as it ends; a record that cannot be kept is said in
    // one line, and the game goes on as it would.
    const std::string recordFile = hosts::posix::recordPath();
    record::GameRecorder recorder([&](record::GameRecord& kept) {
        kept.gameVersion = versionOfGame();
        kept.ended = hosts::posix::localTimeNow();
        const std::string problem = hosts::posix::keepRecord(recordFile, kept);
        if (!problem.empty()) {
            host.reportProblem(problem);
        }
        // With the coach, the last list is followed by the game's whole
        // review, as --review prints it: it goes to the strip at the list's
        // wait, in place of the coach's shorter one.
        const strategy::ValueTable* const values = adviser ? adviser->table() : nullptr;
        if (values != nullptr && kept.complete()) {
            const record::Review reviewed = record::reviewOf(*values, kept);
            game->review = record::afterListText(kept, reviewed);
            // A voice hears the coach's short form of it, and the whole
            // review on the key to hear the advice again.
            if (game->reviewSpoken.empty()) {
                game->reviewSpoken = coach::spokenReviewText(kept.score, reviewed.account);
            }
        }
    });
    game->recorder = &recorder;
    game::runGame(*game);
}
