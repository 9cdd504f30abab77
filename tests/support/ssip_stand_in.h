// A speech service of a test's own: it listens on a Unix socket in a
// temporary folder, takes one client, records every byte the client sends
// and answers each command as the test tells it to, well or badly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// What the service does after one command of its client.
struct StandInAnswer {
    enum class Kind {
        // Sends bytes (a reply, right or wrong) and goes on.
        Send,
        // Closes the connection at once.
        Close,
        // Answers nothing more, but goes on reading and recording.
        Silence,
        // Sends bytes, then one line that never ends, for as long as the
        // client takes it.
        Endless,
    };
    Kind kind = Kind::Send;
    std::string bytes;
};

class StandInService {
public:
    // A command line as it came, without its CRLF, or "." for the end of a
    // text; number counts them from 1.
    using Answering = std::function<StandInAnswer(const std::string& command, int number)>;

    // Listening at once, answering as a speech service does.
    StandInService();
    explicit StandInService(Answering answering);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // The right reply to a command, as speech-dispatcher gives it.
    static StandInAnswer wellBehaved(const std::string& command);
    // Well-behaved but for the command numbered at, answered so.
    static Answering atCommand(int at, StandInAnswer answer);
    // Well-behaved but for the end of the text numbered at, answered so.
    static Answering atText(int at, StandInAnswer answer);

    const std::string& socketPath() const { return path; }

    // Every byte the client sent so far.
    std::string received() const;
    // The texts received whole, as the client meant them: lines joined
    // with "\n", the extra dot of a line that begins with one taken off.
    std::vector<std::string> texts() const;
    // The command lines received so far, without their CRLF.
    std::vector<std::string> commands() const;
    // Whether the client has closed its end (or the endless line failed to
    // go on because the client had gone).
    bool clientGone() const;

    // Waits, up to limit, for the condition on the service's state.
    bool waitFor(const std::function<bool(const StandInService&)>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

private:
    void serve();
    void handle(int connection);
    void sendEndless(int connection);

    Answering answering;
    std::string folder;
    std::string path;
    int listener = -1;
    int stopRead = -1;
    int stopWrite = -1;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string bytes;
    std::vector<std::string> commandLines;
    std::vector<std::string> whole;
    bool gone = false;
    // Counts the changes, for waitFor.
    std::uint64_t generation = 0;

    std::thread thread;
};

} // namespace testing_support
