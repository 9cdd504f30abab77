/*
 * Runs the real game against a private X server and judges it by its window's pixels and by the
 * files it leaves. SetUp builds the server, the client and two scratch directories; startGame then
 * launches the binary and fills window, which the captures and key presses dereference. Play goes
 * in pairs: press sends keys, waitForPicture polls captures until a predicate accepts one, and the
 * text, dice and sheet readers work on that picture. The list helpers check or prepare the top-ten
 * list on the screen and on disk. Failures inside helpers are gtest failures, so a caller has to
 * check for them before it goes on.
 */
#include "tests/e2e/game_window.h"

#include "game/main_sequence.h"
#include "highscores/high_score_file.h"
#include "screen/cp437.h"
#include "screen/dice_images.h"
#include "screen/score_sheet.h"
#include "state/state.h"
#include "tests/support/golden.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

namespace e2e {

using namespace screen::literals;
using testing_support::readText;

namespace {
// One character is one byte in code page 437, ä included, so size() of these texts is also the
// number of text columns they cover. The readers below depend on that.
constexpr std::string_view CongratulationText = "Pääsit top10-listalle. Onnittelut"_cp437;
constexpr std::string_view NamePromptText = "Anna nimesi (max 12 merkkiä): "_cp437;
constexpr std::string_view ListHeadingText = "Tämän hetkinen top-10 on:"_cp437;
} // namespace

// The extern declarations in the header give these constants external linkage. They are built
// during static initialization, so a static initializer in another source file must not read them.
const std::string Congratulation(CongratulationText);
const std::string NamePrompt(NamePromptText);
const std::string ListHeading(ListHeadingText);
// Ten characters and two blanks make the full 12 of a stored name, so it compares equal to a saved
// field without trimming.
const std::string DefaultName("Ei tulosta  ");

std::string listLine(const Entry& entry) {
    // DefaultName with 0 gives "Ei tulosta", five blanks, "0" and a blank, 17 characters. The
    // closing blank matters in comparisons: an expected 25 does not match a 250 on the screen.
    return entry.name + "   " + std::to_string(entry.score) + " ";
}

std::string caption(const Picture& picture) {
    // Seven columns from text row 2, column 28: exactly the length of "Heitto1".
    return readText(picture.pixels, 2, 28, 7);
}

std::array<int, game::DiceCount> facesShown(const Picture& picture) {
    std::array<int, game::DiceCount> faces{};
    for (int position = 1; position <= game::DiceCount; ++position) {
        // The whole square at the die's place is compared with the art of each face in turn. Only
        // an exact match sets a face, so a half-drawn or covered die leaves its 0.
        const std::string shown = testing_support::regionArt(
            picture.pixels, screen::dieTopLeft(position), screen::ImageSize, screen::ImageSize);
        for (int face = 1; face <= game::DieFaces; ++face) {
            if (shown == testing_support::bitmapArt(face)) {
                faces[static_cast<std::size_t>(position - 1)] = face;
            }
        }
    }
    return faces;
}

// The square must equal the mark's image exactly; a partly drawn mark counts as not shown.
bool holdMarkShown(const Picture& picture, int position) {
    return testing_support::regionArt(picture.pixels, screen::holdMarkTopLeft(position),
                                      screen::ImageSize, screen::ImageSize) ==
           testing_support::bitmapArt(screen::HoldMarkImageIndex);
}

// Each label ends with the opening parenthesis, so a reader appends the score and ")" to get the
// whole line. The lines stand in the order of CategoryKeys, and the sheet row is given with each
// because it is not computed from the line's place.
const std::array<MenuLine, 15> FullMenu{{
    {"1) Ykköset ("_cp437, game::ScoreRow::Ones},
    {"2) Kakkoset ("_cp437, 2},
    {"3) Kolmoset ("_cp437, 3},
    {"4) Neloset ("_cp437, 4},
    {"5) Viitoset ("_cp437, 5},
    {"6) Kuutoset ("_cp437, game::ScoreRow::Sixes},
    {"7) Pari ("_cp437, game::ScoreRow::Pair},
    {"8) Kaksi paria ("_cp437, game::ScoreRow::TwoPairs},
    {"9) Kolme samaa ("_cp437, game::ScoreRow::ThreeOfAKind},
    {"0) Neljä samaa ("_cp437, game::ScoreRow::FourOfAKind},
    {"Q) Täyskäsi ("_cp437, game::ScoreRow::FullHouse},
    {"W) Pieni suora ("_cp437, game::ScoreRow::SmallStraight},
    {"E) Iso suora ("_cp437, game::ScoreRow::LargeStraight},
    {"R) Jatsi ("_cp437, game::ScoreRow::FiveOfAKind},
    {"T) Sattuma ("_cp437, game::ScoreRow::Chance},
}};

namespace {

using Clock = std::chrono::steady_clock;

// How the menu's first line starts while the category of this key is the
// first one open.
std::string menuLabel(char key) {
    // The player types small letters and the menu shows capitals: 'q' gives "Q) ", while '1'
    // passes unchanged as "1) ". The result is three characters long, the width playFifteenTurns
    // reads.
    const char shown = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
    return std::string(1, shown) + ") ";
}

} // namespace

// A fatal failure in here makes gtest skip the test's body but still run TearDown, which therefore
// has to cope with a half-finished set-up.
void GameWindowTest::SetUp() {
    // The process id keeps test programs that run side by side apart, the test's name the tests
    // within one program. TearDown and expectNothingLeftRunning find the games by this entry.
    gameMarker = "JATSI_E2E_GAME=" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string error;
    ASSERT_TRUE(xvfb.start(error, screenSize)) << error;
    xlib = std::make_unique<XClient>(xvfb.display());
    ASSERT_TRUE(xlib->connected()) << "cannot connect to " << xvfb.display();
    // An ASSERT in a called function returns from that function only; without this wrapper SetUp
    // would carry on after a failed prepareServer.
    ASSERT_NO_FATAL_FAILURE(prepareServer());
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a modifiable
    // string, and it holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "jatsi-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    std::string data = (std::filesystem::temp_directory_path() / "jatsi-e2e-data-XXXXXX").string();
    ASSERT_NE(mkdtemp(data.data()), nullptr);
    dataHome = data;
    // A game run as another user keeps its record here too.
    ASSERT_EQ(chmod(dataHome.c_str(), 01777), 0);
}

void GameWindowTest::TearDown() {
    // The game ends before its directories are removed, so that it cannot write into them during
    // the removal.
    game.stop();
    // What a failed test leaves of its games goes with it.
    for (const pid_t left : processesCarrying(gameMarker)) {
        // SIGKILL cannot be caught or ignored. The result is not checked, since the process may
        // have ended by itself since it was listed.
        kill(left, SIGKILL);
    }
    std::error_code ignored;
    // With an error_code, a file that cannot be removed does not throw out of TearDown.
    std::filesystem::remove_all(scratch, ignored);
    std::filesystem::remove_all(dataHome, ignored);
}

void GameWindowTest::startGame() {
    // One deadline covers both loops: waiting for an old window to go and for the new one to come
    // takes 30 seconds together, not each. The first loop is needed because the search goes by
    // title, and the old window would pass for the new one.
    const auto deadline = Clock::now() + WindowTimeout;
    // The window of a game that has just ended may linger for a moment.
    while (xlib->findWindow("Jatsi")) {
        ASSERT_LT(Clock::now(), deadline) << "the window of the last game stays";
        std::this_thread::sleep_for(50ms);
    }
    // The launcher's words come first, so {"prlimit", "--fsize=100"} runs as prlimit --fsize=100,
    // the binary, the game's arguments. With sh -c, the launcher's last word becomes $0 and the
    // binary begins "$@".
    std::vector<std::string> argv = launcher;
    argv.emplace_back(JATSI_BINARY);
    argv.insert(argv.end(), gameArguments.begin(), gameArguments.end());
    std::vector<std::string> environment =
        withChanges(environmentWithDisplay(xvfb.display()),
                    {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "SDL_AUDIODRIVER=disk",
                     "SDL_DISKAUDIOFILE=/dev/null", gameMarker,
                     // The games' record and the remembered settings stay
                     // with the test's files.
                     "XDG_DATA_HOME=" + dataHome, "XDG_CONFIG_HOME=" + dataHome + "/config"});
    environment = withChanges(std::move(environment), environmentChanges);
    ASSERT_TRUE(game.start(argv, environment, scratch, errorFile(), passedFd, errorFd));
    for (;;) {
        // window stays empty until a search succeeds, so nothing may capture or press keys after a
        // failed startGame.
        window = xlib->findWindow("Jatsi");
        if (window) {
            return;
        }
        ASSERT_LT(Clock::now(), deadline) << "no window titled Jatsi appeared";
        std::this_thread::sleep_for(50ms);
    }
}

// Looks about every 50 ms until ScreenTimeout. A timeout is recorded as a nonfatal failure and
// comes back as an empty optional, so the caller decides whether to stop and must test the result
// before using it.
std::optional<Picture>
GameWindowTest::waitForPicture(const std::string& what,
                               const std::function<bool(const Picture&)>& ready, Settled settled) {
    const auto deadline = Clock::now() + ScreenTimeout;
    std::optional<Picture> candidate;
    std::optional<Picture> lastSeen;
    std::string problem = "nothing captured";
    while (Clock::now() < deadline) {
        std::optional<Picture> picture;
        if (const std::optional<Screenshot> shot = xlib->capture(*window)) {
            picture = readPicture(*shot, problem, coached);
        }
        if (picture && ready(*picture)) {
            // Settled means that two neighbouring captures both satisfy ready and have the same
            // pixels. Of the captures A, B, B the third is returned; a picture caught halfway
            // through drawing is passed over.
            if (settled == Settled::No || (candidate && candidate->pixels == picture->pixels)) {
                return picture;
            }
            candidate = picture;
        } else {
            // A failed or unsuitable capture breaks the row: A, something else, A does not count
            // as settled.
            candidate.reset();
            if (picture) {
                lastSeen = picture;
                problem = "the window shows something else";
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    std::string saved;
    if (lastSeen) {
        saved = testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".last.pbm";
        std::ofstream(saved, std::ios::binary) << testing_support::toPbm(lastSeen->pixels);
        saved = "; the last picture seen is in " + saved;
    }
    ADD_FAILURE() << "timed out waiting for " << what << ": " << problem << saved;
    return std::nullopt;
}

// One xdotool call focuses the window, waits for the focus (--sync) and then sends the keys 50 ms
// apart. Success says only that the keys were sent; the callers wait for a picture to learn what
// the game made of them.
void GameWindowTest::press(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"windowfocus", "--sync",  std::to_string(*window),
                                       "key",         "--delay", "50"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    ASSERT_TRUE(xdotool(xvfb.display(), arguments)) << "xdotool failed";
}

void GameWindowTest::pressWatching(const std::vector<std::string>& keys, int delayMilliseconds,
                                   const std::function<void(const Picture&)>& watch) {
    std::vector<std::string> arguments{"xdotool",
                                       "windowfocus",
                                       "--sync",
                                       std::to_string(*window),
                                       "key",
                                       "--delay",
                                       std::to_string(delayMilliseconds)};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    // xdotool runs as a child process here, so this one is free to capture while the keys are
    // still going out.
    ChildProcess typing;
    ASSERT_TRUE(typing.start(arguments, environmentWithDisplay(xvfb.display()), "", ""));
    // The limit grows with the typing: four keys 500 ms apart get 15 + 2 = 17 seconds.
    const auto deadline =
        Clock::now() + ScreenTimeout + std::chrono::milliseconds(delayMilliseconds) * keys.size();
    for (;;) {
        // A zero wait only asks whether the typing is over. This comes before the capture, so
        // typing that ends at once may leave watch without a picture.
        const std::optional<ExitStatus> status = typing.waitForExit(0ms);
        if (status) {
            ASSERT_TRUE(status->exited && status->code == 0) << "xdotool failed";
            return;
        }
        ASSERT_LT(Clock::now(), deadline) << "xdotool does not finish";
        std::string problem = "nothing captured";
        std::optional<Picture> picture;
        if (const std::optional<Screenshot> shot = xlib->capture(*window)) {
            picture = readPicture(*shot, problem, coached);
        }
        // Unlike waitForPicture, this does not retry: one picture that cannot be read during the
        // typing fails the test.
        ASSERT_TRUE(picture) << "while the keys were pressed: " << problem;
        watch(*picture);
    }
}

bool GameWindowTest::playFifteenTurns() {
    for (std::size_t turn = 0; turn < CategoryKeys.size(); ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        // From the second turn on, this also confirms that the game took the last turn's category
        // key.
        if (!waitForPicture(
                "the first throw",
                [](const Picture& picture) { return caption(picture) == "Heitto1"; },
                Settled::No)) {
            return false;
        }
        // Without holds, the two presses make the second and the third throw, taking the caption
        // from "Heitto1" to "Heitto3".
        press({"Return", "Return"});
        // ASSERT macros need a void function, so this one asks for the failure and reports it as
        // false.
        if (HasFatalFailure()) {
            return false;
        }
        // The keys are used up in menu order, so this turn's category heads the menu: "1) " in
        // turn 1, "Q) " in turn 11. A category wrongly left open or closed shows up here as a
        // timeout.
        const std::string label = menuLabel(CategoryKeys[turn]);
        if (!waitForPicture(
                "the category menu",
                [&label](const Picture& picture) {
                    return caption(picture) == "Heitto3" &&
                           readText(picture.pixels, 1, 1, 3) == label;
                },
                Settled::No)) {
            return false;
        }
        press({std::string(1, CategoryKeys[turn])});
        if (HasFatalFailure()) {
            return false;
        }
    }
    return true;
}

std::optional<int> GameWindowTest::playToTheNamePrompt() {
    if (!playFifteenTurns()) {
        return std::nullopt;
    }
    // The default, Settled::Yes, applies because the score is read from this very picture.
    const std::optional<Picture> prompt =
        waitForPicture("the congratulation and the name prompt", [](const Picture& picture) {
            return readText(picture.pixels, 1, 1, static_cast<int>(Congratulation.size())) ==
                       Congratulation &&
                   readText(picture.pixels, 2, 1, static_cast<int>(NamePrompt.size())) ==
                       NamePrompt;
        });
    if (!prompt) {
        return std::nullopt;
    }
    return finalScore(*prompt);
}

std::optional<int> GameWindowTest::finalScore(const Picture& picture) {
    return sheetValue(picture, game::ScoreRow::GrandTotal);
}

std::optional<int> GameWindowTest::sheetValue(const Picture& picture, int row) {
    // Sheet rows count from 1, so row 1 lies on SheetFirstTextRow itself.
    const int textRow = screen::SheetFirstTextRow + row - 1;
    // Rules run through the cells' top or bottom pixel rows, the heavy bands
    // through their last two.
    std::string digits = readText(picture.pixels, textRow, screen::SheetValueColumn + 1, 3, 1, 14);
    // "42 " becomes "42". For a blank field find_last_not_of returns npos, npos + 1 wraps to 0,
    // and the whole string is erased.
    digits.erase(digits.find_last_not_of(' ') + 1);
    // The test for empty comes first because all_of accepts an empty range and stoi would then
    // throw. A leading blank or a sign is refused as well.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        ADD_FAILURE() << "row " << row << " of the sheet reads \"" << digits << "\"";
        return std::nullopt;
    }
    return std::stoi(digits);
}

void GameWindowTest::enterName(const TypedName& name) {
    ASSERT_NO_FATAL_FAILURE(press(name.keys));
    // The prompt has 30 characters, so the echo begins in column 31.
    const auto column = static_cast<int>(NamePrompt.size()) + 1;
    // The stored name is padded to 12; only the part up to its last non-blank is compared: "Raja"
    // for a padded "Raja".
    const std::string typed = name.stored.substr(0, name.stored.find_last_not_of(' ') + 1);
    ASSERT_TRUE(waitForPicture("the typed name", [&](const Picture& picture) {
        return readText(picture.pixels, 2, column, static_cast<int>(typed.size())) == typed;
    })) << "the typed name is not echoed";
    // Return goes out only after the echo, so a lost key fails here and not later as a wrong name
    // in the list.
    ASSERT_NO_FATAL_FAILURE(press({"Return"}));
}

void GameWindowTest::expectListShown(const std::vector<Entry>& entries) {
    std::vector<Entry> expected = entries;
    // Fills the places behind the given entries with defaults; more than HighScoreCount entries
    // would be cut off.
    expected.resize(game::HighScoreCount, Entry{DefaultName, 0});
    const std::optional<Picture> list =
        waitForPicture("the top-ten list", [&](const Picture& picture) {
            return readText(picture.pixels, 1, 1, static_cast<int>(ListHeading.size())) ==
                   ListHeading;
        });
    ASSERT_TRUE(list);
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        SCOPED_TRACE("position " + std::to_string(position));
        const std::string line = listLine(expected[static_cast<std::size_t>(position - 1)]);
        // The heading takes row 1, so position 1 stands in row 2.
        EXPECT_EQ(readText(list->pixels, position + 1, 1, static_cast<int>(line.size())), line);
    }
}

void GameWindowTest::expectListSaved(const std::vector<Entry>& entries) {
    std::vector<Entry> expected = entries;
    expected.resize(game::HighScoreCount, Entry{DefaultName, 0});
    const std::string file = highScoreFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // Has to be fatal and come before the copy: the image has a fixed size, and a longer file
    // would be copied past its end.
    ASSERT_EQ(bytes.size(), highscores::HighScoreFileSize);
    highscores::HighScoreImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    const game::HighScoreTable saved = highscores::tableOfImage(alphabet, image);
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        SCOPED_TRACE("record " + std::to_string(position));
        const Entry& entry = expected[static_cast<std::size_t>(position - 1)];
        // The whole name field is compared, blanks included, so the entries passed in need their
        // padding.
        EXPECT_EQ(std::string(saved[position].name.begin(), saved[position].name.end()),
                  entry.name);
        EXPECT_EQ(saved[position].score, entry.score);
    }
}

// The counterpart of expectListSaved: the same padding and alphabet, with the table turned into
// bytes. It replaces whatever list the file held.
highscores::HighScoreImage GameWindowTest::writeList(const std::vector<Entry>& entries) {
    std::vector<Entry> written = entries;
    written.resize(game::HighScoreCount, Entry{DefaultName, 0});
    game::HighScoreTable table;
    for (int position = 1; position <= game::HighScoreCount; ++position) {
        const Entry& entry = written[static_cast<std::size_t>(position - 1)];
        table[position].name = testing_support::nameField(entry.name);
        table[position].score = entry.score;
    }
    game::CipherAlphabet alphabet;
    game::buildCipherAlphabet(alphabet);
    const highscores::HighScoreImage image = highscores::imageOfTable(alphabet, table);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the function returns.
    std::ofstream(highScoreFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    return image;
}

void GameWindowTest::expectEndedWith(int exitStatus, std::string_view expectedError) {
    const std::optional<ExitStatus> status = game.waitForExit(ExitTimeout);
    // Fatal, because the lines below dereference the status. The error output is read only after
    // the exit, when the game can add nothing to it.
    ASSERT_TRUE(status) << "the game is still running";
    EXPECT_TRUE(status->exited) << "ended by signal " << status->code;
    EXPECT_EQ(status->code, exitStatus);
    EXPECT_EQ(errorOutput(), expectedError) << "what the game printed on standard error";
    expectNothingLeftRunning();
}

void GameWindowTest::expectNothingLeftRunning() {
    std::string left;
    for (const pid_t process : processesCarrying(gameMarker)) {
        std::ifstream in("/proc/" + std::to_string(process) + "/cmdline");
        std::string command;
        // The arguments in cmdline are separated by null bytes, so this reads just the program's
        // name. It stays empty if the process has gone in the meantime.
        std::getline(in, command, '\0');
        left += " " + std::to_string(process) + " (" + command + ")";
    }
    EXPECT_EQ(left, "") << "processes of the game outlive it";
}

// A file that does not exist gives an empty string, the same as one with nothing in it.
std::string GameWindowTest::errorOutput() const {
    std::ifstream in(errorFile());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool onADie(int x, int y) {
    for (int position = 1; position <= game::DiceCount; ++position) {
        const screen::Point corner = screen::dieTopLeft(position);
        // The far edges are exclusive: corner.x + ImageSize is the first column right of the die.
        if (x >= corner.x && x < corner.x + screen::ImageSize && y >= corner.y &&
            y < corner.y + screen::ImageSize) {
            return true;
        }
    }
    return false;
}

} // namespace e2e
