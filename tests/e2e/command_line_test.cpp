// The binary's command line, run as a shell runs it, with no display at all:
// whatever it answers, it answers before it would open a window.
#include "tests/e2e/x_session.h"
#include "tests/record/sample_records.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

using e2e::Usage;

struct Ended {
    e2e::ExitStatus status;
    std::string output;
    std::string error;
};

class CommandLine : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jatsi-command-line-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }

    static std::string readWhole(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The game with these arguments, its standard output into outputTo
    // (a file of the test's when empty).
    std::optional<Ended> run(const std::vector<std::string>& arguments, std::string outputTo = "") {
        const bool captured = outputTo.empty();
        if (captured) {
            outputTo = scratch + "/stdout";
        }
        std::vector<std::string> argv{"sh", "-c",     "out=$1; shift; exec \"$@\" >\"$out\"",
                                      "sh", outputTo, JATSI_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const std::string errorFile = scratch + "/stderr";
        e2e::ChildProcess game;
        // The games' record stays with the test's files; the coach's table
        // is the one beside the binary in the build tree.
        const std::vector<std::string> environment =
            e2e::withChanges(e2e::environmentWithDisplay(""),
                             {"XDG_DATA_HOME=" + scratch + "/data", "JATSI_DATA_DIR"});
        if (!game.start(argv, environment, scratch, errorFile)) {
            ADD_FAILURE() << "the game could not be started";
            return std::nullopt;
        }
        const std::optional<e2e::ExitStatus> status = game.waitForExit(30s);
        if (!status) {
            ADD_FAILURE() << "the game is still running";
            return std::nullopt;
        }
        return Ended{*status, captured ? readWhole(outputTo) : "", readWhole(errorFile)};
    }

    std::string scratch;
};

// Any argument that is not an option of the game, wherever it stands, is
// refused with the usage and status 2, and nothing else happens: an option
// that would end the game at once, given before it or after, changes nothing.
// What the argument holds is said escaped, so that a terminal never gets a
// byte of it that it would act on.
TEST_F(CommandLine, AnyWrongArgumentIsRefusedWithTheUsageWhateverTheOrder) {
    struct Case {
        std::vector<std::string> arguments;
        std::string said; // the line before the usage
    };
    const Case cases[] = {
        {{"--coahc"}, "jatsi: unknown option '--coahc'"},
        {{"-h", "--bogus"}, "jatsi: unknown option '--bogus'"},
        {{"--help", "--bogus"}, "jatsi: unknown option '--bogus'"},
        {{"--bogus", "--help"}, "jatsi: unknown option '--bogus'"},
        {{"--version", "-x"}, "jatsi: unknown option '-x'"},
        {{"--coach", "--speak", "--coach=yes"},
         "jatsi: --coach= takes always, ask or tutor, not 'yes'"},
        {{"--coach="}, "jatsi: --coach= takes always, ask or tutor, not ''"},
        {{"extra"}, "jatsi: unexpected argument 'extra' (the game takes only options)"},
        {{"--help", "vornakip.dat"},
         "jatsi: unexpected argument 'vornakip.dat' (the game takes only options)"},
        {{"-"}, "jatsi: unexpected argument '-' (the game takes only options)"},
        {{""}, "jatsi: unexpected argument '' (the game takes only options)"},
        // Escape and the bell, the controls of a terminal.
        {{"--\x1b]0;owned\x07\x1b[2J"}, R"(jatsi: unknown option '--\x1b]0;owned\x07\x1b[2J')"},
        {{"--a\tb\nc\rd\x7f"}, R"(jatsi: unknown option '--a\tb\nc\rd\x7f')"},
        // A C1 control in UTF-8 (CSI, U+009B) and the bytes of a letter
        // beyond ASCII: no byte above 0x7e reaches the terminal.
        {{"--\xc2\x9b"
          "2J\xc3\xa4"},
         R"(jatsi: unknown option '--\xc2\x9b2J\xc3\xa4')"},
        // The escapes themselves stay unambiguous.
        {{"it's\\x1b"}, R"(jatsi: unexpected argument 'it\'s\\x1b' (the game takes only options))"},
        // A rate outside speech-dispatcher's -100 to 100, or no whole number.
        {{"--speak-rate", "101"},
         "jatsi: --speak-rate takes a whole number from -100 to 100, not '101'"},
        {{"--speak-rate=-101"},
         "jatsi: --speak-rate takes a whole number from -100 to 100, not '-101'"},
        {{"--speak-rate", "1000000000000"},
         "jatsi: --speak-rate takes a whole number from -100 to 100, not '1000000000000'"},
        {{"--speak-rate", "5x"},
         "jatsi: --speak-rate takes a whole number from -100 to 100, not '5x'"},
        {{"--speak-rate="}, "jatsi: --speak-rate takes a whole number from -100 to 100, not ''"},
        {{"--speak-rate", "-"},
         "jatsi: --speak-rate takes a whole number from -100 to 100, not '-'"},
        {{"--speak-rate", "1.5"},
         "jatsi: --speak-rate takes a whole number from -100 to 100, not '1.5'"},
        {{"--help", "--speak-rate"}, "jatsi: --speak-rate takes a whole number from -100 to 100"},
        // The rate is the next argument whatever it is; what follows is judged on its own.
        {{"--speak-rate", "-100", "extra"},
         "jatsi: unexpected argument 'extra' (the game takes only options)"},
        {{"--speak-rate=100", "--bogus"}, "jatsi: unknown option '--bogus'"},
        // The file of an export or an import is the next argument, and there must be one.
        {{"--export"}, "jatsi: --export takes the name of a file"},
        {{"--import", ""}, "jatsi: --import takes the name of a file"},
        {{"--import", "games.jsonl", "games.jsonl"},
         "jatsi: unexpected argument 'games.jsonl' (the game takes only options)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const std::optional<Ended> done = run(c.arguments);
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->status.exited) << "ended by signal " << done->status.code;
        EXPECT_EQ(done->status.code, 2);
        EXPECT_EQ(done->error, c.said + "\n" + std::string(Usage));
        EXPECT_EQ(done->output, "");
    }
}

TEST_F(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const std::string version = "jatsi " JATSI_VERSION "\n";
    const Case cases[] = {
        {{"--help"}, std::string(Usage)},
        {{"-h"}, std::string(Usage)},
        {{"--coach", "--help"}, std::string(Usage)},
        {{"--version"}, version},
        {{"--speak", "--version"}, version},
        {{"--speak-rate", "-100", "--version"}, version},
        {{"--speak-rate=+100", "--help"}, std::string(Usage)},
        {{"--speak-rate", "0", "--help"}, std::string(Usage)},
        // The first of the two is the answer.
        {{"--version", "--help"}, version},
        {{"--help", "--version"}, std::string(Usage)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const std::optional<Ended> done = run(c.arguments);
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->status.exited && done->status.code == 0)
            << done->status.exited << " " << done->status.code;
        EXPECT_EQ(done->output, c.output);
        EXPECT_EQ(done->error, "");
    }
}

// An answer that cannot be written is a failure, said on standard error,
// never a success.
TEST_F(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatus1) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const std::optional<Ended> done = run({option}, "/dev/full");
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->status.exited) << "ended by signal " << done->status.code;
        EXPECT_EQ(done->status.code, 1);
        EXPECT_EQ(done->error, "jatsi: standard output: No space left on device\n");
    }
}

// What an export and an import say, on which stream and with which status:
// each says what it did in one line on standard output; a refusal is one
// line on standard error and status 1.
TEST_F(CommandLine, ExportAndImportSayWhatTheyDid) {
    const std::string record = scratch + "/data/jatsi/games.jsonl";
    std::filesystem::create_directories(scratch + "/data/jatsi");
    std::ofstream(record) << record::recordLine(record_test::sampleGame(111)) << "\n"
                          << record::recordLine(record_test::sampleGame(222)) << "\n";
    std::ofstream(scratch + "/other.jsonl")
        << record::recordLine(record_test::sampleGame(222)) << "\n"
        << record::recordLine(record_test::sampleGame(333)) << "\n";
    std::ofstream(scratch + "/notes.txt") << "it's mine\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
        std::string error;
    };
    const Case cases[] = {
        {{"--export", "carried.jsonl"}, 0, "2 games written to carried.jsonl\n", ""},
        {{"--export", "carried.jsonl"},
         1,
         "",
         "jatsi: carried.jsonl is there already; the export writes only a new file\n"},
        {{"--import", "other.jsonl"}, 0, "1 games added to the record, 1 already there\n", ""},
        {{"--import", "carried.jsonl"}, 0, "0 games added to the record, 2 already there\n", ""},
        {{"--import", "notes.txt"},
         1,
         "",
         "jatsi: notes.txt is not imported: it is not a record of Jatsi's games; the record is "
         "as it was\n"},
        {{"--import", "missing\x1b[2J"},
         1,
         "",
         "jatsi: cannot read missing\\x1b[2J: No such file or directory; the record is as it "
         "was\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const std::optional<Ended> done = run(c.arguments);
        ASSERT_TRUE(done);
        EXPECT_TRUE(done->status.exited && done->status.code == c.status)
            << done->status.exited << " " << done->status.code;
        EXPECT_EQ(done->output, c.output);
        EXPECT_EQ(done->error, c.error);
    }
    std::ostringstream expected;
    for (const int score : {111, 222, 333}) {
        expected << record::recordLine(record_test::sampleGame(score)) << "\n";
    }
    EXPECT_EQ(readWhole(record), expected.str());
}

// A game Escape ended in its seventh turn: --review reviews the choices
// made before, and --stats counts it apart from the finished games.
TEST_F(CommandLine, ReviewsAGameEscapeEndedUpToItsLastChoice) {
    record::GameRecord escaped = record_test::sampleGame(20);
    escaped.turns.resize(7);
    escaped.turns.back().row = 0;
    escaped.turns.back().points = 0;
    escaped.escaped = true;
    escaped.name.reset();
    std::filesystem::create_directories(scratch + "/data/jatsi");
    std::ofstream(scratch + "/data/jatsi/games.jsonl") << record::recordLine(escaped) << "\n";

    const std::optional<Ended> review = run({"--review"});
    ASSERT_TRUE(review);
    EXPECT_TRUE(review->status.exited && review->status.code == 0) << review->error;
    EXPECT_EQ(review->error, "");
    EXPECT_TRUE(review->output.starts_with("Arvio pelistä 14.6.2025 klo 18.03, ilman opasta.\n"
                                           "Peli keskeytettiin vuorossa 7: arvio kattaa 20 "
                                           "päätöstä.\n"))
        << review->output;
    EXPECT_NE(review->output.find("\nArvosana: ei arvosanaa, peli jäi kesken.\n"),
              std::string::npos)
        << review->output;

    const std::optional<Ended> statistics = run({"--stats"});
    ASSERT_TRUE(statistics);
    EXPECT_TRUE(statistics->status.exited && statistics->status.code == 0) << statistics->error;
    EXPECT_NE(statistics->output.find("Keskeytettyjä pelejä: 1\n"), std::string::npos)
        << statistics->output;
}

} // namespace
