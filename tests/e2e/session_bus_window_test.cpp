// The game leaves nothing running behind it, whether or not a D-Bus session
// bus runs: where one runs, the game uses it; where none does, nothing starts
// one on its behalf (libdbus would, for the X display, with dbus-x11).
#include "tests/e2e/game_window.h"
#include "tests/e2e/x_session.h"
#include "tests/support/test_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::Picture;
using testing_support::readText;

// Runs the game once for each way a session bus can be present, absent or named by an empty
// variable, and checks that it joins a bus that runs and still exits with status 0. The parameter
// drives everything: SetUp turns it into environment changes and, where busRuns says so, a private
// dbus-daemon. The daemon's socket must exist before the test body starts the game. While the game
// waits at its first hold choice, busClients asks the daemon itself who is connected, and the
// game's pid must be among them.
enum class SessionBus {
    None,                  // $XDG_RUNTIME_DIR holds no bus, and no variable names one
    NamedByTheVariable,    // DBUS_SESSION_BUS_ADDRESS
    InTheRuntimeDirectory, // $XDG_RUNTIME_DIR/bus, which libdbus looks for itself
    // DBUS_SESSION_BUS_ADDRESS set but empty, which names no bus: without one
    // and with one in $XDG_RUNTIME_DIR.
    NoneAndAnEmptyVariable,
    InTheRuntimeDirectoryAndAnEmptyVariable,
};

// Lists the cases without a bus, so a new enumerator counts as running until it is added here.
bool busRuns(SessionBus bus) {
    return bus != SessionBus::None && bus != SessionBus::NoneAndAnEmptyVariable;
}

// What a command prints on standard output.
std::string outputOf(const std::string& command) {
    std::string output;
    // The deleter runs pclose on every return, which also waits for the command to end; unique_ptr
    // skips it when popen gave null. The exit status is dropped, so a failed command looks like
    // one that printed nothing.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    for (std::size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        output.append(buffer, got);
    }
    return output;
}

class SessionBusWindow : public e2e::GameWindowTest,
                         public testing::WithParamInterface<SessionBus> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameWindowTest::SetUp());
        runtime = scratch + "/runtime";
        ASSERT_TRUE(std::filesystem::create_directory(runtime));
        // The mode create_directory gives depends on the umask; a runtime directory is to be open
        // to its owner alone.
        ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
        address = "unix:path=" + runtime + "/bus";
        switch (GetParam()) {
        // These two cases share one environment and differ only in whether the daemon is started
        // below.
        case SessionBus::None:
        case SessionBus::InTheRuntimeDirectory:
            environmentChanges = {"XDG_RUNTIME_DIR=" + runtime};
            break;
        case SessionBus::NamedByTheVariable:
            environmentChanges = {"DBUS_SESSION_BUS_ADDRESS=" + address};
            break;
        case SessionBus::NoneAndAnEmptyVariable:
        case SessionBus::InTheRuntimeDirectoryAndAnEmptyVariable:
            environmentChanges = {"XDG_RUNTIME_DIR=" + runtime, "DBUS_SESSION_BUS_ADDRESS="};
            break;
        }
        if (!busRuns(GetParam())) {
            return;
        }
        // With --nofork the daemon stays the very process that was started, so the bus member
        // keeps hold of it.
        ASSERT_TRUE(bus.start({"dbus-daemon", "--session", "--nofork", "--address=" + address},
                              e2e::environmentWithDisplay(""), "", ""))
            << "dbus-daemon did not start (is the dbus-daemon package installed?)";
        const auto deadline = std::chrono::steady_clock::now() + e2e::WindowTimeout;
        // The start returns before the daemon listens. A game started sooner could find no socket
        // and fail the test for no fault of its own.
        while (!std::filesystem::exists(runtime + "/bus")) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the bus never listened";
            std::this_thread::sleep_for(20ms);
        }
    }

    // The processes connected to the test's bus, as the bus knows them.
    std::vector<pid_t> busClients() {
        const std::string ask = "dbus-send --bus=" + address +
                                " --dest=org.freedesktop.DBus --print-reply"
                                " /org/freedesktop/DBus org.freedesktop.DBus.";
        std::vector<pid_t> clients;
        std::istringstream names(outputOf(ask + "ListNames"));
        for (std::string word; names >> word;) {
            // Unique names begin with a colon and are printed in quotes; well-known names are
            // skipped, as their owners have a unique name too.
            if (!word.starts_with("\":")) {
                continue;
            }
            // Strips the quotes: "\":1.5\"" has 6 characters, so substr(1, 4) leaves :1.5.
            const std::string name = word.substr(1, word.size() - 2);
            // The list also holds the dbus-send that asked for it, which has gone by now. The
            // error for such a name is discarded, and its empty reply adds no client.
            std::istringstream reply(
                outputOf(ask + "GetConnectionUnixProcessID string:" + name + " 2>/dev/null"));
            for (std::string part; reply >> part;) {
                // The reply prints the id as "uint32 1234": the second read moves part on to the
                // number.
                if (part == "uint32" && reply >> part) {
                    clients.push_back(static_cast<pid_t>(std::stol(part)));
                }
            }
        }
        return clients;
    }

    std::string runtime;
    std::string address;
    e2e::ChildProcess bus;
};

TEST_P(SessionBusWindow, TheGameLeavesNothingRunning) {
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(waitForPicture("the first hold choice", [](const Picture& picture) {
        return e2e::caption(picture) == "Heitto1";
    }));
    // Must come before the keys that end the game, since a process that has exited is no longer on
    // the bus.
    if (busRuns(GetParam())) {
        const std::vector<pid_t> clients = busClients();
        EXPECT_NE(std::find(clients.begin(), clients.end(), game.pid()), clients.end())
            << "the game is not on the session bus that runs";
    }
    ASSERT_NO_FATAL_FAILURE(press({"Return", "Return"}));
    ASSERT_TRUE(waitForPicture("the category menu", [](const Picture& picture) {
        // The caption alone names the throw; the "1) " in the first row shows that the menu is up
        // and ready for Escape.
        return e2e::caption(picture) == "Heitto3" && readText(picture.pixels, 1, 1, 3) == "1) ";
    }));
    ASSERT_NO_FATAL_FAILURE(press({"Escape"}));
    expectEndedWith(0);
}

INSTANTIATE_TEST_SUITE_P(EveryBus, SessionBusWindow,
                         testing::Values(SessionBus::None, SessionBus::NamedByTheVariable,
                                         SessionBus::InTheRuntimeDirectory,
                                         SessionBus::NoneAndAnEmptyVariable,
                                         SessionBus::InTheRuntimeDirectoryAndAnEmptyVariable),
                         [](const testing::TestParamInfo<SessionBus>& bus) -> std::string {
                             // GoogleTest needs these names unique and made of letters, digits or
                             // underscores.
                             switch (bus.param) {
                             case SessionBus::None:
                                 return "None";
                             case SessionBus::NamedByTheVariable:
                                 return "NamedByTheVariable";
                             case SessionBus::InTheRuntimeDirectory:
                                 return "InTheRuntimeDirectory";
                             case SessionBus::NoneAndAnEmptyVariable:
                                 return "NoneAndAnEmptyVariable";
                             case SessionBus::InTheRuntimeDirectoryAndAnEmptyVariable:
                                 return "InTheRuntimeDirectoryAndAnEmptyVariable";
                             }
                             return "Unknown";
                         });

} // namespace
