// The speaker against a speech service of the test's own on a Unix socket:
// what it sends a service that behaves, and that a service that answers
// nonsense, without end, not at all or hangs up only silences the speaker,
// with one line about it.
#include "hosts/speechd/speaker.h"
#include "tests/support/ssip_stand_in.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using hosts::speechd::Speaker;
using testing_support::StandInAnswer;
using testing_support::StandInService;
using namespace std::chrono_literals;

// Short, so that a service that never answers is given up on quickly.
constexpr auto AnswerWait = 250ms;

std::unique_ptr<Speaker> speakerFor(const StandInService& service) {
    return std::make_unique<Speaker>(
        hosts::speechd::ServiceAddress{service.socketPath(), "", "tester"}, AnswerWait);
}

// The speaker's one line, once it has fallen silent.
std::optional<std::string> waitForReport(Speaker& speaker) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::optional<std::string> line = speaker.takeReport()) {
            return line;
        }
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

std::size_t textsReceived(const StandInService& service) {
    return service.texts().size();
}

TEST(Speaker, SendsItsSettingsThenEachTextInOrder) {
    StandInService service;
    {
        const auto speaker = speakerFor(service);
        speaker->say("Heitto1: 1, 2, 2, 6, 6.", true);
        speaker->say("Noppa 3 pidetty: 2.", false);
        speaker->say("Valitse rivi. 1: Ykköset 0.", false);
        ASSERT_TRUE(service.waitFor([](const StandInService& s) { return textsReceived(s) == 3; }));
        EXPECT_EQ(speaker->takeReport(), std::nullopt);
    }
    ASSERT_TRUE(service.waitFor([](const StandInService& s) { return s.clientGone(); }));
    const std::vector<std::string> commands = service.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "SET SELF CLIENT_NAME tester:jatsi:game");
    const std::vector<std::string> after(commands.begin() + 1, commands.end());
    EXPECT_EQ(after, (std::vector<std::string>{"SET SELF LANGUAGE fi", "SET SELF SSML_MODE off",
                                               "SET SELF PRIORITY message", "CANCEL SELF", "SPEAK",
                                               "SPEAK", "SPEAK", "QUIT"}));
    EXPECT_EQ(service.texts(),
              (std::vector<std::string>{"Heitto1: 1, 2, 2, 6, 6.", "Noppa 3 pidetty: 2.",
                                        "Valitse rivi. 1: Ykköset 0."}));
    // The text itself, as the service reads it off the connection.
    EXPECT_NE(service.received().find("SPEAK\r\nNoppa 3 pidetty: 2.\r\n.\r\n"), std::string::npos);
}

// A rate asked for is set with the others, before the first text; a service
// that refuses it speaks on at its own rate.
TEST(Speaker, SetsTheRateAskedFor) {
    struct Case {
        const char* what;
        bool refused;
    };
    for (const Case c : {Case{"taken", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.what);
        // The rate is the fifth command, after the name and three settings.
        StandInService service(c.refused
                                   ? StandInService::atCommand(5, {StandInAnswer::Kind::Send,
                                                                   "513 ERR INVALID PARAMETER\r\n"})
                                   : [](const std::string& command, int) {
                                         return StandInService::wellBehaved(command);
                                     });
        {
            Speaker speaker(hosts::speechd::ServiceAddress{service.socketPath(), "", "tester"},
                            AnswerWait, -35);
            speaker.say("Heitto1: 1, 2, 2, 6, 6.", true);
            ASSERT_TRUE(
                service.waitFor([](const StandInService& s) { return textsReceived(s) == 1; }));
            EXPECT_EQ(speaker.takeReport(), std::nullopt);
        }
        const std::vector<std::string> commands = service.commands();
        ASSERT_GE(commands.size(), 6U);
        EXPECT_EQ(commands[3], "SET SELF PRIORITY message");
        EXPECT_EQ(commands[4], "SET SELF RATE -35");
        EXPECT_EQ(commands[5], "CANCEL SELF");
    }
}

// A text of several lines goes as SSIP data: every line ends in CRLF, and a
// line that begins with a dot gets a second one, so that no line of a text
// ends it early.
TEST(Speaker, SendsEveryTextAsWellFormedData) {
    struct Case {
        std::string text;
        std::string heard;
    };
    const std::vector<Case> cases = {
        {"Paras valinta: pidä 6, 6.\nodotettu loppusumma 201,3", ""},
        {".", ""},
        {"alku\n.\nloppu", ""},
        {"..kaksi\n.yksi", ""},
        {"rivi\r\ntoinen\rkolmas", "rivi\ntoinen\nkolmas"},
        {"loppuun rivinvaihto\n", "loppuun rivinvaihto"},
    };
    StandInService service;
    const auto speaker = speakerFor(service);
    for (const Case& sent : cases) {
        speaker->say(sent.text, false);
    }
    ASSERT_TRUE(service.waitFor([&](const StandInService& s) {
        return textsReceived(s) >= cases.size();
    })) << "texts received whole: "
        << service.texts().size();
    const std::vector<std::string> texts = service.texts();
    ASSERT_EQ(texts.size(), cases.size());
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const Case& sent = cases[at];
        EXPECT_EQ(texts[at], sent.heard.empty() ? sent.text : sent.heard) << "text " << at + 1;
    }
    const std::string bytes = service.received();
    for (std::size_t at = bytes.find('\n'); at != std::string::npos;
         at = bytes.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "a line without CR before byte " << at;
    }
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
    EXPECT_EQ(speaker->takeReport(), std::nullopt);
}

// An interrupting text drops the texts that wait to be sent and cancels the
// one being said; a text already with the service stays said.
TEST(Speaker, AnInterruptingTextDropsWhatWaitsBeforeIt) {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    int ends = 0;
    StandInService service([&](const std::string& command, int) {
        // The answer to the first text's end is held until the test lets it
        // go: the speaker is busy with it meanwhile.
        if (command == "." && ++ends == 1) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return open; });
        }
        return StandInService::wellBehaved(command);
    });
    const auto speaker = speakerFor(service);
    speaker->say("Heitto1: 1, 2, 2, 6, 6.", true);
    ASSERT_TRUE(service.waitFor([](const StandInService& s) { return textsReceived(s) == 1; }));
    speaker->say("Noppa 1 pidetty: 1.", false);
    speaker->say("Noppa 2 pidetty: 2.", false);
    speaker->say("Heitto2: 1, 2, 3, 4, 5.", true);
    {
        const std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    ASSERT_TRUE(service.waitFor([](const StandInService& s) { return textsReceived(s) == 2; }));
    EXPECT_EQ(service.texts(),
              (std::vector<std::string>{"Heitto1: 1, 2, 2, 6, 6.", "Heitto2: 1, 2, 3, 4, 5."}));
    const std::vector<std::string> commands = service.commands();
    ASSERT_GE(commands.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 3, commands.end()),
              (std::vector<std::string>{"SPEAK", "CANCEL SELF", "SPEAK"}));
}

// The service's trouble, at the command it comes at: the texts said before
// it are with the service, the speaker falls silent with one line, sends
// nothing more and lets the game go on and end.
struct Trouble {
    const char* name;
    StandInService::Answering answering;
    // The line, with PATH for the service's socket.
    std::string report;
    std::size_t textsBefore = 0;
};

StandInAnswer send(std::string bytes) {
    return {StandInAnswer::Kind::Send, std::move(bytes)};
}

constexpr auto atCommand = &StandInService::atCommand;
constexpr auto atText = &StandInService::atText;

const std::string Silent = "; playing on without speech";

class SpeakerTrouble : public testing::TestWithParam<Trouble> {};

TEST_P(SpeakerTrouble, OnlySilencesTheSpeakerWithOneLine) {
    const Trouble& trouble = GetParam();
    StandInService service(trouble.answering);
    std::string report = trouble.report;
    if (const std::size_t at = report.find("PATH"); at != std::string::npos) {
        report.replace(at, 4, service.socketPath());
    }
    auto speaker = speakerFor(service);
    speaker->say("Heitto1: 1, 2, 2, 6, 6.", true);
    speaker->say("Noppa 3 pidetty: 2.", false);
    EXPECT_EQ(waitForReport(*speaker), report);
    EXPECT_EQ(service.texts().size(), trouble.textsBefore);
    // The speaker hung up rather than reading on or waiting for more.
    EXPECT_TRUE(service.waitFor([](const StandInService& s) { return s.clientGone(); }));
    const std::size_t sent = service.received().size();
    speaker->say("Valitse rivi.", true);
    speaker.reset();
    EXPECT_EQ(service.received().size(), sent);
}

INSTANTIATE_TEST_SUITE_P(
    Services, SpeakerTrouble,
    testing::Values(
        Trouble{"NonsenseAtTheStart", atCommand(1, send("Hey there\r\n")),
                "--speak: no speech service (PATH answered outside the speech protocol)" + Silent},
        Trouble{"NoAnswerFromTheStart", atCommand(1, {StandInAnswer::Kind::Silence, ""}),
                "--speak: no speech service (PATH did not answer within 250 ms)" + Silent},
        Trouble{"ALineThatNeverEndsAtTheStart",
                atCommand(1, {StandInAnswer::Kind::Endless, "208-"}),
                "--speak: no speech service (PATH sent a line longer than 4096 bytes)" + Silent},
        Trouble{"HangsUpAtTheStart", atCommand(1, {StandInAnswer::Kind::Close, ""}),
                "--speak: no speech service (PATH closed the connection)" + Silent},
        Trouble{"CodeWithoutItsSeparator", atText(1, send("225OK MESSAGE QUEUED\r\n")),
                "--speak: the speech service answered outside its protocol" + Silent, 1},
        Trouble{"NoCodeMidGame", atText(1, send("Hey there\r\n")),
                "--speak: the speech service answered outside its protocol" + Silent, 1},
        Trouble{"ALineThatNeverEnds", atText(1, {StandInAnswer::Kind::Endless, "225-"}),
                "--speak: the speech service sent a line longer than 4096 bytes" + Silent, 1},
        Trouble{"RefusesAText", atText(1, send("301 ERR INTERNAL\r\n")),
                "--speak: the speech service refused a text (301)" + Silent, 1},
        Trouble{"StopsAnsweringMidGame", atText(1, {StandInAnswer::Kind::Silence, ""}),
                "--speak: the speech service stopped answering (nothing within 250 ms)" + Silent,
                1},
        Trouble{"HangsUpMidGame", atText(2, {StandInAnswer::Kind::Close, ""}),
                "--speak: the connection to the speech service was lost" + Silent, 2}),
    [](const testing::TestParamInfo<Trouble>& tested) { return std::string(tested.param.name); });

TEST(Speaker, SaysOnceThatThereIsNoServiceAtItsAddress) {
    const std::string nowhere = "/nonexistent/jatsi/speechd.sock";
    Speaker speaker(hosts::speechd::ServiceAddress{nowhere, "", "tester"}, AnswerWait);
    speaker.say("Heitto1: 1, 2, 2, 6, 6.", true);
    EXPECT_EQ(waitForReport(speaker), "--speak: no speech service (cannot connect to " + nowhere +
                                          ": No such file or directory)" + Silent);
    speaker.say("Noppa 3 pidetty: 2.", false);
    EXPECT_EQ(speaker.takeReport(), std::nullopt);
}

// Where the speaker looks for the service, from the environment, as
// speech-dispatcher's own clients do.
TEST(ServiceAddress, IsFoundAsTheServiceItselfFindsIt) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::string socketPath;
        std::string problem;
    };
    const std::string Usual = "/speech-dispatcher/speechd.sock";
    const std::vector<Case> cases = {
        {{{"SPEECHD_ADDRESS", "unix_socket:/tmp/s/speechd.sock"}, {"XDG_RUNTIME_DIR", "/run/1"}},
         "/tmp/s/speechd.sock",
         ""},
        {{{"SPEECHD_ADDRESS", "unix_socket"}, {"XDG_RUNTIME_DIR", "/run/1"}}, "/run/1" + Usual, ""},
        {{{"XDG_RUNTIME_DIR", "/run/1"}, {"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}},
         "/run/1" + Usual,
         ""},
        {{{"SPEECHD_ADDRESS", ""},
          {"XDG_RUNTIME_DIR", ""},
          {"XDG_CACHE_HOME", "/c"},
          {"HOME", "/h"}},
         "/c" + Usual,
         ""},
        {{{"HOME", "/h"}}, "/h/.cache" + Usual, ""},
        {{}, "", "neither XDG_RUNTIME_DIR nor HOME tells where its socket is"},
        {{{"SPEECHD_ADDRESS", "inet_socket:127.0.0.1:6560"}},
         "",
         "SPEECHD_ADDRESS \"inet_socket:127.0.0.1:6560\" is a network address: the game speaks "
         "only over a Unix socket"},
        {{{"SPEECHD_ADDRESS", "unix_socket:"}, {"HOME", "/h"}},
         "",
         "SPEECHD_ADDRESS \"unix_socket:\" is not a speech service's address"},
        {{{"SPEECHD_ADDRESS", "x\n\"\x1b"}},
         "",
         "SPEECHD_ADDRESS \"x\\x0a\\x22\\x1b\" is not a speech service's address"},
    };
    for (const Case& tried : cases) {
        const hosts::speechd::ServiceAddress address =
            hosts::speechd::serviceAddress([&](const char* name) -> const char* {
                const auto found = tried.variables.find(name);
                return found != tried.variables.end() ? found->second.c_str() : nullptr;
            });
        EXPECT_EQ(address.socketPath, tried.socketPath);
        EXPECT_EQ(address.problem, tried.problem);
    }
}

TEST(ServiceAddress, NamesTheUser) {
    const auto userOf = [](std::map<std::string, std::string> variables) {
        return hosts::speechd::serviceAddress([&](const char* name) -> const char* {
                   const auto found = variables.find(name);
                   return found != variables.end() ? found->second.c_str() : nullptr;
               })
            .user;
    };
    EXPECT_EQ(userOf({{"USER", "maija"}, {"LOGNAME", "root"}}), "maija");
    EXPECT_EQ(userOf({{"LOGNAME", "root"}}), "root");
    EXPECT_EQ(userOf({}), "");
}

} // namespace
