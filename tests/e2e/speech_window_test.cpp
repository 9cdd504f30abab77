// jatsi --speak in a real window, heard through a speech-dispatcher of the
// test's own: its own socket, configuration and logs in the scratch
// directory, and an output module that writes each text it is given to a
// file instead of speaking it. The daemon ends with the test, always. And
// services of the test's own that go wrong, which silence only the speech.
#include "hosts/sdl/advice_strip.h"
#include "tests/e2e/game_window.h"
#include "tests/support/ssip_stand_in.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: the daemon and its module start slowly on a busy machine.
constexpr auto SpeechTimeout = 30s;

// The output module ends each text it was given with this byte, which no
// text of the game holds.
constexpr char TextEnd = '\036';

// The time of day in hundredths of a second, as the window host reads it
// when the game seeds its dice.
long hundredthsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 100L +
           now.tv_nsec / 10'000'000L;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One scripted step of a game: the keys as xdotool names them, the same
// keys as a key script of the headless host, and how many texts they make
// the game say.
struct Step {
    std::vector<std::string> keys;
    std::string script;
    std::size_t said;
};

// A whole game whose keys do not depend on the dice: every turn holds and
// lets go, throws three times and enters the next category in menu order;
// then a name typed with a correction, and the key that ends the game.
std::vector<Step> wholeGame() {
    std::vector<Step> steps;
    for (const char category : CategoryKeys) {
        steps.push_back({{"1"}, "1", 1});
        steps.push_back({{"3"}, "3", 1});
        steps.push_back({{"1"}, "1", 1});
        steps.push_back({{"Return"}, "<Enter>", 1});
        steps.push_back({{"5"}, "5", 1});
        steps.push_back({{"Return"}, "<Enter>", 1});
        steps.push_back({{std::string(1, category)}, std::string(1, category), 1});
    }
    for (const char letter : std::string_view("ilo")) {
        steps.push_back({{std::string(1, letter)}, std::string(1, letter), 1});
    }
    steps.push_back({{"BackSpace"}, "<Backspace>", 1});
    steps.push_back({{"a"}, "a", 1});
    steps.push_back({{"Return"}, "<Enter>", 1});
    steps.push_back({{"space"}, "<Space>", 0});
    return steps;
}

class SpeechWindow : public GameWindowTest {
protected:
    void TearDown() override {
        stopSpeechService();
        GameWindowTest::TearDown();
    }

    // The private daemon, answering on its socket.
    void startSpeechService() {
        const std::string home = scratch + "/speech";
        for (const char* folder : {"/config/modules", "/run", "/logs"}) {
            std::filesystem::create_directories(home + folder);
        }
        spokenFile = home + "/spoken";
        socket = home + "/run/speechd.sock";
        std::ofstream(home + "/config/speechd.conf")
            << "CommunicationMethod \"unix_socket\"\n"
               "LogLevel 3\n"
               // The module's audio is never used: it writes the text down.
               "AudioOutputMethod \"libao\"\n"
               "AddModule \"file\" \"sd_generic\" \"file.conf\"\n"
               "DefaultModule \"file\"\n"
               "DefaultLanguage \"fi\"\n";
        // A text goes to the file whole, quoted for the shell: the module
        // splits a text only after one of its delimiters, here a character
        // that the game never says.
        std::ofstream(home + "/config/modules/file.conf")
            << "GenericExecuteSynth \"printf '%s\\\\036' \\'$DATA\\' >> " << spokenFile << "\"\n"
            << "GenericDelimiters \"|\"\n"
               "GenericMaxChunkLength 1000000\n"
               "GenericLanguage \"fi\" \"fi\" \"utf-8\"\n"
               "AddVoice \"fi\" \"MALE1\" \"fi\"\n";
        speechMarker = "JATSI_E2E_SPEECH=" + std::to_string(getpid()) + "-" + scratch;
        const std::vector<std::string> environment =
            withChanges(environmentWithDisplay(""),
                        {"XDG_RUNTIME_DIR=" + home + "/run", "XDG_CONFIG_HOME=" + home + "/config",
                         "SPEECHD_ADDRESS", speechMarker});
        ASSERT_TRUE(daemon.start({"speech-dispatcher", "--run-single", "--timeout", "0",
                                  "--config-dir", home + "/config", "--socket-path", socket,
                                  "--pid-file", home + "/run/pid", "--log-dir", home + "/logs"},
                                 environment, home, home + "/logs/stderr.txt"))
            << "speech-dispatcher could not be started";
        const auto deadline = Clock::now() + SpeechTimeout;
        while (!std::filesystem::exists(socket)) {
            ASSERT_LT(Clock::now(), deadline)
                << "speech-dispatcher made no socket: " << readWhole(home + "/logs/stderr.txt")
                << readWhole(home + "/logs/speech-dispatcher.log");
            std::this_thread::sleep_for(20ms);
        }
        gameArguments = {"--speak"};
        environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + socket};
    }

    // The daemon and its module, killed as a crash would end them.
    void stopSpeechService() {
        daemon.stop();
        if (!speechMarker.empty()) {
            for (const pid_t left : processesCarrying(speechMarker)) {
                kill(left, SIGKILL);
            }
        }
    }

    // The texts the module wrote down so far, in order.
    std::vector<std::string> spoken() const {
        std::vector<std::string> texts;
        std::istringstream in(readWhole(spokenFile));
        std::string text;
        while (std::getline(in, text, TextEnd)) {
            texts.push_back(text);
        }
        return texts;
    }

    // Waits until at least count texts are written down.
    bool waitForSpoken(std::size_t count) {
        const auto deadline = Clock::now() + SpeechTimeout;
        while (spoken().size() < count) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    ChildProcess daemon;
    std::string speechMarker;
    std::string socket;
    std::string spokenFile;
};

TEST_F(SpeechWindow, SaysEveryDescriptionOfAWholeGame) {
    ASSERT_NO_FATAL_FAILURE(startSpeechService());
    const long startedAt = hundredthsSinceMidnight();
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForSpoken(1)) << "nothing was said at the first hold choice";
    const long firstSaid = hundredthsSinceMidnight();

    // Each key only once the words of the last are out: a key that came
    // sooner would begin a new wait and rightly cut them off.
    std::string script;
    std::size_t said = 1;
    for (const Step& step : wholeGame()) {
        ASSERT_NO_FATAL_FAILURE(press(step.keys));
        said += step.said;
        ASSERT_TRUE(waitForSpoken(said)) << "after " << step.keys.front() << ", the texts said are "
                                         << spoken().size() << " of " << said;
        script += step.script + " ";
    }
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
    const std::vector<std::string> heard = spoken();

    // The dice came from the clock when the game started: the same game on
    // the headless host, for each time of day it can have read, describes
    // itself exactly as the speech service was told.
    ASSERT_LE(startedAt, firstSaid) << "the test ran across midnight";
    std::optional<std::vector<std::string>> nearest;
    for (long hundredths = startedAt; hundredths <= firstSaid; ++hundredths) {
        const testing_support::ScriptedRun run = testing_support::runScripted(
            script, static_cast<float>(static_cast<double>(hundredths) / 100.0));
        const std::vector<std::string>& described = run.test->host.descriptions;
        if (described == heard) {
            EXPECT_EQ(run.status, 0);
            return;
        }
        if (!described.empty() && described.front() == heard.front()) {
            nearest = described;
        }
    }
    ASSERT_TRUE(nearest) << "no game from the clock starts with \"" << heard.front() << "\"";
    const auto [wrong, right] =
        std::mismatch(heard.begin(), heard.end(), nearest->begin(), nearest->end());
    ADD_FAILURE() << "what was said is not what the game described: text "
                  << (wrong - heard.begin() + 1) << " of " << heard.size() << " said is \""
                  << (wrong != heard.end() ? *wrong : "") << "\", of " << nearest->size()
                  << " described \"" << (right != nearest->end() ? *right : "") << "\"";
}

TEST_F(SpeechWindow, PlaysOnSilentlyWhenTheSpeechServiceGoes) {
    ASSERT_NO_FATAL_FAILURE(startSpeechService());
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForSpoken(1)) << "nothing was said at the first hold choice";
    stopSpeechService();

    const std::optional<int> score = playToTheNamePrompt();
    ASSERT_TRUE(score);
    ASSERT_NO_FATAL_FAILURE(enterName({{"a"}, "a           "}));
    ASSERT_NO_FATAL_FAILURE(expectListShown({{"a           ", *score}}));
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    expectEndedWith(0, "jatsi: --speak: the connection to the speech service was lost; playing "
                       "on without speech\n");
}

// A service that stops answering (stopped, as a hung one would be) holds
// nothing up: the game plays on and ends at once, saying nothing about it
// or, where the game lasted longer than the speaker waits for an answer,
// that the service stopped answering.
TEST_F(SpeechWindow, AStuckSpeechServiceNeverHoldsTheGameUp) {
    ASSERT_NO_FATAL_FAILURE(startSpeechService());
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForSpoken(1)) << "nothing was said at the first hold choice";
    ASSERT_EQ(kill(daemon.pid(), SIGSTOP), 0);

    ASSERT_NO_FATAL_FAILURE(press({"1", "2", "Return", "3", "Return"}));
    ASSERT_TRUE(waitForPicture(
        "the category menu",
        [](const Picture& picture) {
            return caption(picture) == "Heitto3" &&
                   testing_support::readText(picture.pixels, 1, 1, 3) == "1) ";
        },
        Settled::No));
    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    const std::optional<ExitStatus> status = game.waitForExit(ExitTimeout);
    ASSERT_TRUE(status) << "the game is still running";
    EXPECT_TRUE(status->exited && status->code == 0);
    const std::string said = errorOutput();
    EXPECT_TRUE(said.empty() || said == "jatsi: --speak: the speech service stopped answering "
                                        "(nothing within 10 s); playing on without speech\n")
        << said;
    expectNothingLeftRunning();
}

// No speech service at all: the same whole game, and one line about it.
TEST_F(SpeechWindow, PlaysAWholeGameWithoutASpeechService) {
    const std::string nowhere = scratch + "/no-speechd.sock";
    gameArguments = {"--speak"};
    environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + nowhere};
    ASSERT_NO_FATAL_FAILURE(startGame());
    const std::optional<int> score = playToTheNamePrompt();
    ASSERT_TRUE(score);
    ASSERT_NO_FATAL_FAILURE(enterName({{"a"}, "a           "}));
    ASSERT_NO_FATAL_FAILURE(expectListShown({{"a           ", *score}}));
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    const std::optional<ExitStatus> status = game.waitForExit(ExitTimeout);
    ASSERT_TRUE(status) << "the game is still running";
    EXPECT_TRUE(status->exited && status->code == 0);
    EXPECT_EQ(errorOutput(), "jatsi: --speak: no speech service (cannot connect to " + nowhere +
                                 ": No such file or directory); playing on without speech\n");
    expectNothingLeftRunning();
}

// A service that answers nonsense, a line without end or nothing at all
// (stopped before the game started, as a hung one would be): the speaker
// hangs up on it, and the whole game plays on to its end with one line.
struct ServiceTrouble {
    const char* name;
    testing_support::StandInService::Answering answering;
    std::string said;
};

class SpeechServiceTrouble : public GameWindowTest,
                             public testing::WithParamInterface<ServiceTrouble> {};

TEST_P(SpeechServiceTrouble, SilencesOnlyTheSpeech) {
    testing_support::StandInService service(GetParam().answering);
    gameArguments = {"--speak"};
    environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + service.socketPath()};
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(service.waitFor([](const auto& stood) { return stood.clientGone(); }, 60s))
        << "the game is still connected to the speech service";
    const std::optional<int> score = playToTheNamePrompt();
    ASSERT_TRUE(score);
    ASSERT_NO_FATAL_FAILURE(enterName({{"a"}, "a           "}));
    ASSERT_NO_FATAL_FAILURE(expectListShown({{"a           ", *score}}));
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    std::string said = GetParam().said;
    if (const std::size_t at = said.find("SOCKET"); at != std::string::npos) {
        said.replace(at, 6, service.socketPath());
    }
    expectEndedWith(0, "jatsi: --speak: " + said + "; playing on without speech\n");
}

using Answer = testing_support::StandInAnswer;
using testing_support::StandInService;

class HearAgainWindow : public GameWindowTest {};

// With --speak and --coach: the advice reaches the service as one line, and
// each key to hear again is said at once, in place of what is being said,
// and leaves the wait as it was.
TEST_F(HearAgainWindow, SaysTheKeysToHearAgainAndTheAdviceInOneLine) {
    StandInService service;
    gameArguments = {"--speak", "--coach"};
    coached = true;
    environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + service.socketPath(), "JATSI_DATA_DIR"};
    ASSERT_NO_FATAL_FAILURE(startGame());
    const auto saidAt = [&](std::size_t count) {
        return service.waitFor([count](const auto& stood) { return stood.texts().size() >= count; },
                               SpeechTimeout);
    };
    // The first wait's description, then the advice, then once the mode
    // and the coach's keys.
    ASSERT_TRUE(saidAt(3)) << "said: " << service.texts().size();
    const std::vector<std::string> first = service.texts();
    ASSERT_TRUE(first[0].starts_with("Heitto1: ")) << first[0];
    EXPECT_TRUE(first[1].find(" (odotettu loppusumma ") != std::string::npos) << first[1];
    EXPECT_TRUE(first[1].find(". Toiseksi paras: ") != std::string::npos) << first[1];
    EXPECT_EQ(first[1].find('\n'), std::string::npos) << first[1];
    EXPECT_EQ(first[2], "Opas: Aina. F9 toistaa oppaan neuvon, F10 vaihtaa oppaan tapaa.");
    const std::string dice = first[0].substr(0, first[0].find('.') + 1);
    // The chance is the dice's sum, after the caption "Heitto1: ".
    int chance = 0;
    for (const char c : dice.substr(9)) {
        chance += c >= '1' && c <= '6' ? c - '0' : 0;
    }

    struct Key {
        const char* key;
        std::string said;
    };
    const Key keys[] = {
        {"F3", dice},
        {"F2", first[0]},
        {"F4", ""},
        {"F8", "Yhteensä 0. Välisumma 0. Bonukseen puuttuu 63."},
    };
    std::size_t count = first.size();
    for (const Key& key : keys) {
        SCOPED_TRACE(key.key);
        const std::size_t cancels = std::ranges::count(service.commands(), "CANCEL SELF");
        ASSERT_NO_FATAL_FAILURE(press({key.key}));
        ASSERT_TRUE(saidAt(++count));
        const std::string said = service.texts().at(count - 1);
        if (key.said.empty()) {
            EXPECT_TRUE(said.starts_with("Avoimet rivit: Ykköset ")) << said;
            EXPECT_TRUE(said.ends_with(", Sattuma " + std::to_string(chance) + ".")) << said;
        } else {
            EXPECT_EQ(said, key.said);
        }
        EXPECT_EQ(std::ranges::count(service.commands(), "CANCEL SELF"), cancels + 1)
            << "said in place of what was being said";
    }
    // The wait stands: the first die's key holds it, the coach says what
    // that hold is worth (the lowest die, never the best), and F3 says so.
    ASSERT_NO_FATAL_FAILURE(press({"1"}));
    count += 2;
    ASSERT_TRUE(saidAt(count));
    EXPECT_EQ(service.texts().at(count - 2), "Noppa 1 pidetty: " + dice.substr(9, 1) + ".");
    const std::string worth = service.texts().at(count - 1);
    EXPECT_TRUE(worth.starts_with("Valitsemasi pito: ")) << worth;
    EXPECT_TRUE(worth.ends_with(" huonompi kuin paras).")) << worth;
    ASSERT_NO_FATAL_FAILURE(press({"F3"}));
    ASSERT_TRUE(saidAt(++count));
    EXPECT_EQ(service.texts().at(count - 1),
              "Heitto1: " + dice.substr(9, 1) + " pidetty" + dice.substr(10));
    // Escape ends the game at the menu.
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return", "Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

// The coach's mode menu by ear: F10 says its title, the mode in force and
// its keys, each move the mode under the cursor, Enter the mode chosen,
// Escape that it closed; each at once, in place of what is being said. F9
// says the coach's advice again: the wait's, with the toggle's line once a
// hold is toggled, and that there is none where the coach says nothing.
TEST_F(HearAgainWindow, TheModeMenuAndTheAdviceAgainByEar) {
    StandInService service;
    gameArguments = {"--speak", "--coach"};
    coached = true;
    environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + service.socketPath(), "JATSI_DATA_DIR"};
    ASSERT_NO_FATAL_FAILURE(startGame());
    const auto saidAt = [&](std::size_t count) {
        return service.waitFor([count](const auto& stood) { return stood.texts().size() >= count; },
                               SpeechTimeout);
    };
    ASSERT_TRUE(saidAt(3)) << "said: " << service.texts().size();
    const std::string advice = service.texts().at(1);
    std::size_t count = 3;
    struct Key {
        const char* key;
        std::string said;
    };
    const auto hear = [&](const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            SCOPED_TRACE(key.key);
            const std::size_t cancels = std::ranges::count(service.commands(), "CANCEL SELF");
            ASSERT_NO_FATAL_FAILURE(press({key.key}));
            ASSERT_TRUE(saidAt(++count));
            EXPECT_EQ(service.texts().at(count - 1), key.said);
            EXPECT_EQ(std::ranges::count(service.commands(), "CANCEL SELF"), cancels + 1)
                << "said in place of what was being said";
        }
    };
    const std::string opened = "Oppaan tapa: Aina, valittuna. Nuolet valitsevat, Enter "
                               "hyväksyy, Esc sulkee.";
    ASSERT_NO_FATAL_FAILURE(hear({
        {"F9", advice},
        {"F10", opened},
        {"Down", "Pyydettäessä."},
        {"End", "Opettaja."},
        {"Down", "Opettaja."},
        {"Home", "Aina, valittuna."},
        {"Escape", "Valikko suljettu. Opas: Aina."},
        {"F10", opened},
        {"Down", "Pyydettäessä."},
        {"Return", "Opas: Pyydettäessä."},
    }));
    std::ifstream kept(dataHome + "/config/jatsi/coach");
    std::string mode;
    std::getline(kept, mode);
    EXPECT_EQ(mode, "ask");
    // The menu's keys held no die and threw nothing: the first die's key
    // holds it now, and the coach (still Always at this wait) says what
    // that hold is worth, which F9 then says with the advice.
    ASSERT_NO_FATAL_FAILURE(press({"1"}));
    count += 2;
    ASSERT_TRUE(saidAt(count));
    EXPECT_TRUE(service.texts().at(count - 2).starts_with("Noppa 1 pidetty: "))
        << service.texts().at(count - 2);
    const std::string worth = service.texts().at(count - 1);
    EXPECT_TRUE(worth.starts_with("Valitsemasi pito")) << worth;
    ASSERT_NO_FATAL_FAILURE(hear({{"F9", advice + " " + worth}}));
    // The next wait asks for nothing and is told none.
    ASSERT_NO_FATAL_FAILURE(press({"Return"}));
    ASSERT_TRUE(saidAt(++count));
    EXPECT_TRUE(service.texts().at(count - 1).starts_with("Heitto2: "))
        << service.texts().at(count - 1);
    ASSERT_NO_FATAL_FAILURE(hear({{"F9", "Ei oppaan neuvoa."}}));
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Escape"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

// After a whole coached game a voice hears the review's short form at the
// list (the score, the sum's parts, the rating and the key for the rest),
// not the whole review the strip shows; F9 says the whole of it.
TEST_F(HearAgainWindow, TheReviewIsSaidShortAndWholeOnF9) {
    StandInService service;
    gameArguments = {"--speak", "--coach"};
    coached = true;
    environmentChanges = {"SPEECHD_ADDRESS=unix_socket:" + service.socketPath(), "JATSI_DATA_DIR"};
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(playFifteenTurns());
    const std::optional<Picture> list = waitForPicture("the list", [](const Picture& picture) {
        return testing_support::readText(picture.pixels, 1, 1,
                                         static_cast<int>(ListHeading.size())) == ListHeading;
    });
    ASSERT_TRUE(list);
    const std::optional<int> score = finalScore(*list);
    ASSERT_TRUE(score);
    constexpr std::string_view Hint = "F9 toistaa koko arvion.";
    ASSERT_TRUE(service.waitFor(
        [&](const auto& stood) {
            return !stood.texts().empty() && stood.texts().back().ends_with(Hint);
        },
        SpeechTimeout))
        << "said last: " << (service.texts().empty() ? "" : service.texts().back());
    const std::vector<std::string> said = service.texts();
    const std::string& review = said.back();
    // After the list's own description.
    EXPECT_TRUE(said.at(said.size() - 2).ends_with(" Paina jotain näppäintä."))
        << said.at(said.size() - 2);
    const std::string gameOver = "Peli päättyi: " + std::to_string(*score) + " pistettä. Alku ";
    EXPECT_NE(review.find(gameOver), std::string::npos) << review;
    EXPECT_TRUE(std::regex_search(
        review, std::regex(" Alku [0-9]+,[0-9], tuuri (miinus )?[0-9]+,[0-9], "
                           "menetys [0-9]+,[0-9]\\. Arvosana: [A-Z][a-zä]+\\. F9 ")))
        << review;
    EXPECT_EQ(review.find("Arvio pelistä"), std::string::npos) << review;
    EXPECT_LT(review.size(), 400U) << review;

    const std::size_t cancels = std::ranges::count(service.commands(), "CANCEL SELF");
    ASSERT_NO_FATAL_FAILURE(press({"F9"}));
    ASSERT_TRUE(service.waitFor(
        [&](const auto& stood) { return stood.texts().size() > said.size(); }, SpeechTimeout));
    const std::string whole = service.texts().back();
    EXPECT_TRUE(whole.starts_with("Opastettu peli ei pääse top10-listalle: se on kirjattu pelien "
                                  "arkistoon. Arvio pelistä "))
        << whole;
    EXPECT_NE(whole.find("Peli päättyi: " + std::to_string(*score) + " pistettä."),
              std::string::npos)
        << whole;
    EXPECT_NE(whole.find("Päätökset (? menetys yli 1 pisteen, ?? yli 5 pisteen): "),
              std::string::npos)
        << whole;
    EXPECT_EQ(whole.find('\n'), std::string::npos);
    EXPECT_EQ(std::ranges::count(service.commands(), "CANCEL SELF"), cancels + 1);
    // F9 is no key of the last wait: a key still ends it.
    ASSERT_NO_FATAL_FAILURE(press({"space"}));
    ASSERT_NO_FATAL_FAILURE(expectEndedWith(0));
}

INSTANTIATE_TEST_SUITE_P(
    Services, SpeechServiceTrouble,
    testing::Values(ServiceTrouble{"Nonsense",
                                   StandInService::atText(1, {Answer::Kind::Send, "Hey there\r\n"}),
                                   "the speech service answered outside its protocol"},
                    ServiceTrouble{"ALineThatNeverEnds",
                                   StandInService::atText(1, {Answer::Kind::Endless, "225-"}),
                                   "the speech service sent a line longer than 4096 bytes"},
                    ServiceTrouble{"NoAnswerFromTheStart",
                                   StandInService::atCommand(1, {Answer::Kind::Silence, ""}),
                                   "no speech service (SOCKET did not answer within 10 s)"}),
    [](const testing::TestParamInfo<ServiceTrouble>& tested) {
        return std::string(tested.param.name);
    });

} // namespace
} // namespace e2e
