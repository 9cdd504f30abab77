// The fixture of the real-window tests: a private X server, the game started
// in a scratch directory, real key presses, and the window's picture waited
// for until it shows what a test expects.
#pragma once

#include "highscores/high_score_file.h"
#include "state/state.h"
#include "tests/e2e/x_session.h"

#include <array>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Generous: a sanitizer build on a busy machine starts slowly.
constexpr auto WindowTimeout = 30s;
constexpr auto ScreenTimeout = 15s;
constexpr auto ExitTimeout = 10s;

// The texts of the game's end, code page 437.
extern const std::string Congratulation;
extern const std::string NamePrompt;
extern const std::string ListHeading;
extern const std::string DefaultName;

// Whether a framebuffer pixel lies on one of the five dice, whose faces
// come from the clock.
bool onADie(int x, int y);

// One category a turn, each key once, in menu order: chance ("t") comes
// last, and the sum of five dice makes sure the game ends above the default
// entries' 0.
constexpr std::string_view CategoryKeys = "1234567890qwert";

// A name as the player types it, key by key, and as the game stores it.
struct TypedName {
    std::vector<std::string> keys;
    std::string stored; // code page 437, padded to 12 characters
};

struct Entry {
    std::string name;
    int score;
};

// A list line: the name in columns 1-12, two blanks, the sign place in
// column 15, the digits and one blank.
std::string listLine(const Entry& entry);

// The throw caption, "Heitto1" to "Heitto3".
std::string caption(const Picture& picture);
// The face each die shows from the left, 0 where its place shows no face.
std::array<int, game::DiceCount> facesShown(const Picture& picture);
// Whether the hold mark shows above the die at this position from the left.
bool holdMarkShown(const Picture& picture, int position);

// A line of the category menu: its label and the sheet row it fills.
struct MenuLine {
    std::string_view label; // code page 437
    int row;
};
// The category menu with every category open, top to bottom.
extern const std::array<MenuLine, 15> FullMenu;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a fixture sets up on the server once the test's client is
    // connected (Xvfb resets its keyboard when its last client leaves).
    virtual void prepareServer() {}

    // Starts the game in the scratch directory and waits for its window.
    // A launcher, when set, runs the game (its words come before the binary).
    void startGame();
    std::vector<std::string> launcher;
    // The game's own arguments ("--coach", "--speak").
    std::vector<std::string> gameArguments;
    // Whether the window has the coach's strip beside or below the game's
    // picture: what the pictures are read with.
    bool coached = false;
    // How the game's environment differs from this process's, after the
    // fixture's own changes (withChanges): no session bus, the way a bare X
    // server or an ssh login has none, and a sound device that plays into
    // /dev/null, so that every machine has one and no test is heard.
    std::vector<std::string> environmentChanges;
    // A descriptor the game gets as its descriptor 3, or -1.
    int passedFd = -1;
    // A descriptor the game gets as its standard error in place of
    // errorFile(), or -1.
    int errorFd = -1;

    enum class Settled { No, Yes };
    // The picture once it satisfies ready and, when the test reads it (Yes),
    // two captures in a row agree. A picture that only tells the game is
    // ready for the next key needs no second capture.
    std::optional<Picture> waitForPicture(const std::string& what,
                                          const std::function<bool(const Picture&)>& ready,
                                          Settled settled = Settled::Yes);

    // Real key presses, in order, into the focused game window.
    void press(const std::vector<std::string>& keys);
    // The same, delayMilliseconds apart, while watch sees every picture the
    // window shows until the last key has been sent.
    void pressWatching(const std::vector<std::string>& keys, int delayMilliseconds,
                       const std::function<void(const Picture&)>& watch);

    // Fifteen turns without holds, one category each, from the first throw
    // of the first turn; false when a turn did not go as it should.
    bool playFifteenTurns();
    // The same, then the congratulation and the name prompt; returns the
    // final score as the sheet shows it.
    std::optional<int> playToTheNamePrompt();
    // The grand total from the score sheet, which stays on the right.
    static std::optional<int> finalScore(const Picture& picture);
    // The value the sheet shows in one of its rows (game::ScoreRow).
    static std::optional<int> sheetValue(const Picture& picture, int row);
    // Types the name, waits for its echo after the prompt and ends the line.
    void enterName(const TypedName& name);
    // The top-ten list on the screen: these entries first, then the
    // defaults with 0.
    void expectListShown(const std::vector<Entry>& entries);
    // The same list in the list file, all of its 200 bytes.
    void expectListSaved(const std::vector<Entry>& entries);
    // Puts a list into the list file: these entries first, then the
    // defaults with 0. Returns the file's bytes.
    highscores::HighScoreImage writeList(const std::vector<Entry>& entries);

    // The game ends by itself with this status and prints only
    // expectedError, and nothing it started outlives it.
    void expectEndedWith(int exitStatus, std::string_view expectedError = "");
    // No process that a game of this test started is still running.
    void expectNothingLeftRunning();

    std::string errorFile() const { return scratch + "/stderr.txt"; }
    std::string errorOutput() const;
    std::string highScoreFile() const { return scratch + "/vornakip.dat"; }

    // The size of the X server's screen, set before SetUp.
    std::string screenSize = "1280x1024x24";
    XvfbServer xvfb;
    std::unique_ptr<XClient> xlib;
    ChildProcess game;
    std::string scratch;
    // The games' record goes here ($XDG_DATA_HOME), outside the scratch
    // directory, where any user may write: the record's own file is
    // dataHome + "/jatsi/games.jsonl".
    std::string dataHome;
    std::optional<unsigned long> window;

private:
    // Every game of the test carries this entry in its environment, and so
    // does whatever a game starts.
    std::string gameMarker;
};

} // namespace e2e
