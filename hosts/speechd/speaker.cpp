#include "hosts/speechd/speaker.h"

#include "hosts/posix/local_socket.h"
#include "hosts/speechd/ssip.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace hosts::speechd {

namespace {

// How long the end of the game waits for the speaker to send what is left.
constexpr auto ClosingWait = std::chrono::seconds(1);

struct Utterance {
    std::string text;
    bool interrupt = false;
};

// A value from the environment in a line of the game's: printable ASCII as
// it is, any other byte as \xNN.
std::string printable(std::string_view text) {
    std::string shown;
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7f && byte != '\\' && byte != '"') {
            shown += byte;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
            shown += escaped;
        }
    }
    return shown;
}

std::string duration(std::chrono::milliseconds wait) {
    return wait.count() % 1000 == 0 ? std::to_string(wait.count() / 1000) + " s"
                                    : std::to_string(wait.count()) + " ms";
}

// What came of sending a command and reading its reply.
enum class Exchange { Answered, TimedOut, Closed, Failed, Malformed, TooLong };

// One connection to the service, one command and its reply at a time.
class Session {
public:
    Session(std::unique_ptr<posix::LocalConnection> opened, std::chrono::milliseconds wait)
        : connection(std::move(opened)), answerWait(wait) {}

    // Sends bytes, then reads the whole reply into code, all within the
    // answer's wait; error holds the system's reason for Failed.
    Exchange exchange(std::string_view bytes, int& code, std::string& error) {
        const auto deadline = std::chrono::steady_clock::now() + answerWait;
        using Outcome = posix::LocalConnection::Outcome;
        Outcome outcome = connection->send(bytes, deadline, error);
        while (outcome == Outcome::Done) {
            switch (reader.next(code)) {
            case ssip::ReplyReader::Status::Complete:
                return Exchange::Answered;
            case ssip::ReplyReader::Status::Malformed:
                return Exchange::Malformed;
            case ssip::ReplyReader::Status::TooLong:
                return Exchange::TooLong;
            case ssip::ReplyReader::Status::NeedMore:
                break;
            }
            std::size_t count = 0;
            outcome = connection->receive(reader.space(), deadline, count, error);
            reader.received(count);
        }
        switch (outcome) {
        case Outcome::TimedOut:
            return Exchange::TimedOut;
        case Outcome::Closed:
            return Exchange::Closed;
        case Outcome::Done:
        case Outcome::Failed:
            break;
        }
        return Exchange::Failed;
    }

    // The end of the conversation, not waited for.
    void quit() {
        std::string ignored;
        connection->send("QUIT\r\n", std::chrono::steady_clock::now() + ClosingWait, ignored);
    }

private:
    std::unique_ptr<posix::LocalConnection> connection;
    std::chrono::milliseconds answerWait;
    ssip::ReplyReader reader;
};

bool done(int code) {
    return code >= 100 && code < 300;
}

// Why a service that went wrong while the connection was being set up is no
// service at all.
std::string startTrouble(Exchange exchange, const ServiceAddress& address,
                         std::chrono::milliseconds wait, const std::string& error) {
    const std::string& path = address.socketPath;
    switch (exchange) {
    case Exchange::TimedOut:
        return path + " did not answer within " + duration(wait);
    case Exchange::Closed:
        return path + " closed the connection";
    case Exchange::Malformed:
        return path + " answered outside the speech protocol";
    case Exchange::TooLong:
        return path + " sent a line longer than " + std::to_string(ssip::MaxReplyLine) + " bytes";
    case Exchange::Answered:
    case Exchange::Failed:
        break;
    }
    return "the connection to " + path + " failed: " + error;
}

// What went wrong during the game.
std::string trouble(Exchange exchange, std::chrono::milliseconds wait, const std::string& error) {
    switch (exchange) {
    case Exchange::TimedOut:
        return "the speech service stopped answering (nothing within " + duration(wait) + ")";
    case Exchange::Closed:
        return "the connection to the speech service was lost";
    case Exchange::Malformed:
        return "the speech service answered outside its protocol";
    case Exchange::TooLong:
        return "the speech service sent a line longer than " + std::to_string(ssip::MaxReplyLine) +
               " bytes";
    case Exchange::Answered:
    case Exchange::Failed:
        break;
    }
    return "the connection to the speech service failed (" + error + ")";
}

} // namespace

ServiceAddress serviceAddress(const std::function<const char*(const char*)>& variable) {
    const auto value = [&](const char* name) -> std::string_view {
        const char* found = variable(name);
        return found != nullptr ? found : "";
    };
    ServiceAddress address;
    address.user = value("USER").empty() ? value("LOGNAME") : value("USER");
    const std::string_view given = value("SPEECHD_ADDRESS");
    constexpr std::string_view UnixSocket = "unix_socket";
    if (!given.empty() && given != UnixSocket) {
        if (given.starts_with(UnixSocket) && given.size() > UnixSocket.size() + 1 &&
            given[UnixSocket.size()] == ':') {
            address.socketPath = given.substr(UnixSocket.size() + 1);
        } else if (given.starts_with("inet_socket")) {
            address.problem = "SPEECHD_ADDRESS \"" + printable(given) +
                              "\" is a network address: the game speaks only over a Unix socket";
        } else {
            address.problem =
                "SPEECHD_ADDRESS \"" + printable(given) + "\" is not a speech service's address";
        }
        return address;
    }
    std::string folder;
    if (!value("XDG_RUNTIME_DIR").empty()) {
        folder = value("XDG_RUNTIME_DIR");
    } else if (!value("XDG_CACHE_HOME").empty()) {
        folder = value("XDG_CACHE_HOME");
    } else if (!value("HOME").empty()) {
        folder = std::string(value("HOME")) + "/.cache";
    } else {
        address.problem = "neither XDG_RUNTIME_DIR nor HOME tells where its socket is";
        return address;
    }
    address.socketPath = folder + "/speech-dispatcher/speechd.sock";
    return address;
}

struct Speaker::Shared {
    // Runs on the speaker's thread until the speaker is gone or silent.
    void run();
    // Connects and makes the settings; null, fallen silent, where it could not.
    std::unique_ptr<Session> connect();
    // Says one text (or only cancels); false, fallen silent, where it could not.
    bool speak(Session& session, const Utterance& utterance);
    // The speech service is out of reach: one line, and nothing more is said.
    void fall(const std::string& reason);

    ServiceAddress address;
    std::chrono::milliseconds answerWait{};
    std::optional<int> rate;

    std::mutex mutex;
    std::optional<std::string> report;
    std::condition_variable changed;
    std::deque<Utterance> waiting;
    bool closing = false;
    bool silent = false;
    bool finished = false;
};

void Speaker::Shared::fall(const std::string& reason) {
    const std::lock_guard lock(mutex);
    silent = true;
    waiting.clear();
    report = "--speak: " + reason + "; playing on without speech";
}

std::unique_ptr<Session> Speaker::Shared::connect() {
    if (!address.problem.empty()) {
        fall("no speech service (" + address.problem + ")");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<posix::LocalConnection> connection =
        posix::LocalConnection::open(address.socketPath, error);
    if (connection == nullptr) {
        fall("no speech service (cannot connect to " + address.socketPath + ": " + error + ")");
        return nullptr;
    }
    auto session = std::make_unique<Session>(std::move(connection), answerWait);
    // Of the service's priorities, "message" is the one that queues up in
    // order and is never dropped for another message: only the cancel of a
    // new wait cuts it short. A setting the service refuses leaves its own:
    // a service without a Finnish voice speaks in the voice it has.
    std::vector<std::string> settings{
        "SET SELF CLIENT_NAME " + ssip::clientName(address.user) + ":jatsi:game",
        "SET SELF LANGUAGE fi",
        "SET SELF SSML_MODE off",
        "SET SELF PRIORITY message",
    };
    if (rate) {
        settings.push_back("SET SELF RATE " + std::to_string(*rate));
    }
    for (const std::string& setting : settings) {
        int code = 0;
        if (const Exchange exchange = session->exchange(setting + "\r\n", code, error);
            exchange != Exchange::Answered) {
            fall("no speech service (" + startTrouble(exchange, address, answerWait, error) + ")");
            return nullptr;
        }
    }
    return session;
}

bool Speaker::Shared::speak(Session& session, const Utterance& utterance) {
    std::string error;
    int code = 0;
    const auto refused = [&](const char* what) {
        fall("the speech service refused " + std::string(what) + " (" + std::to_string(code) + ")");
        return false;
    };
    if (utterance.interrupt) {
        if (const Exchange exchange = session.exchange("CANCEL SELF\r\n", code, error);
            exchange != Exchange::Answered) {
            fall(trouble(exchange, answerWait, error));
            return false;
        }
        if (!done(code)) {
            return refused("to stop speaking");
        }
    }
    if (utterance.text.empty()) {
        return true;
    }
    for (const std::string& part : {std::string("SPEAK\r\n"), ssip::speakData(utterance.text)}) {
        if (const Exchange exchange = session.exchange(part, code, error);
            exchange != Exchange::Answered) {
            fall(trouble(exchange, answerWait, error));
            return false;
        }
        if (!done(code)) {
            return refused("a text");
        }
    }
    return true;
}

void Speaker::Shared::run() {
    if (const std::unique_ptr<Session> session = connect()) {
        for (;;) {
            Utterance utterance;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !waiting.empty() || closing; });
                if (waiting.empty()) {
                    break;
                }
                utterance = std::move(waiting.front());
                waiting.pop_front();
            }
            if (!speak(*session, utterance)) {
                break;
            }
        }
        bool saidAll = false;
        {
            const std::lock_guard lock(mutex);
            saidAll = !silent;
        }
        if (saidAll) {
            session->quit();
        }
    }
    const std::lock_guard lock(mutex);
    finished = true;
    changed.notify_all();
}

Speaker::Speaker(std::optional<int> rate)
    : Speaker(serviceAddress([](const char* name) { return std::getenv(name); }), AnswerWait,
              rate) {}

Speaker::Speaker(ServiceAddress address, std::chrono::milliseconds answerWait,
                 std::optional<int> rate)
    : shared(std::make_shared<Shared>()) {
    shared->address = std::move(address);
    shared->answerWait = answerWait;
    shared->rate = rate;
    // The thread keeps the shared part alive: a speaker stuck on a service
    // that is slow to answer is let go at the end, not waited for.
    try {
        std::thread([state = shared] { state->run(); }).detach();
    } catch (const std::system_error& error) {
        shared->fall("no thread to speak on (" + std::string(error.what()) + ")");
        shared->finished = true;
    }
}

Speaker::~Speaker() {
    std::unique_lock lock(shared->mutex);
    shared->closing = true;
    shared->changed.notify_all();
    shared->changed.wait_for(lock, ClosingWait, [this] { return shared->finished; });
}

void Speaker::say(std::string_view utf8, bool interrupt) {
    const std::lock_guard lock(shared->mutex);
    if (shared->silent || shared->closing) {
        return;
    }
    if (interrupt) {
        // All of it would be cut off unsaid.
        shared->waiting.clear();
    }
    shared->waiting.push_back({std::string(utf8), interrupt});
    shared->changed.notify_all();
}

std::optional<std::string> Speaker::takeReport() {
    const std::lock_guard lock(shared->mutex);
    return std::exchange(shared->report, std::nullopt);
}

} // namespace hosts::speechd
