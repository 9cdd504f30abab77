// The voice of --speak: speech-dispatcher, spoken to in its own protocol
// (SSIP) over its Unix socket, on a thread of the speaker's own, so that a
// speech service that is slow, stuck or gone never holds up the game. Every
// line the service sends is read into a buffer of fixed size and every
// answer is waited for a bounded time: a service that answers nonsense,
// without end or not at all silences the speaker, never the game.
//
// The speaker never starts a speech service (no autospawn): it uses the one
// the player runs, at the address speech-dispatcher's own clients find
// (SPEECHD_ADDRESS, or the socket under XDG_RUNTIME_DIR). Without one, or
// once it has gone away or stopped making sense, it says so in one line and
// stays silent.
#pragma once

#include "hosts/speechd/voice.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hosts::speechd {

// Where the speech service listens, and who asks.
struct ServiceAddress {
    // The path of its Unix socket; empty where problem says why there is none.
    std::string socketPath;
    std::string problem;
    // The user's name, as the client's name tells the service.
    std::string user;
};

// The address as speech-dispatcher resolves it from the environment
// (variable reads one, null where it is not set): SPEECHD_ADDRESS
// "unix_socket:PATH" (or "unix_socket" alone for the usual place), else
// XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock, where XDG_RUNTIME_DIR falls
// back to the user's cache folder (XDG_CACHE_HOME, else HOME/.cache).
ServiceAddress serviceAddress(const std::function<const char*(const char*)>& variable);

// How long the speaker waits for each answer of the service: it answers
// within milliseconds, even one that was just started for the connection.
constexpr std::chrono::milliseconds AnswerWait{10'000};

class Speaker : public Voice {
public:
    // Starts connecting, to the service the environment names, in Finnish
    // and plain UTF-8 text, and returns at once. With a rate (-100 to 100,
    // as the service counts it) the speech goes at that rate; without one,
    // at the rate the player set in the service.
    explicit Speaker(std::optional<int> rate = std::nullopt);
    Speaker(ServiceAddress address, std::chrono::milliseconds answerWait,
            std::optional<int> rate = std::nullopt);
    // Sends what waits, for at most about a second, and closes the
    // connection; a service that does not answer is left to itself.
    ~Speaker() override;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void say(std::string_view utf8, bool interrupt) override;

    // Once in the speaker's life, when it fell silent: one line, for
    // whoever started the game, on why nothing is said. The host passes it
    // on from its own thread, at a moment when its standard error is its
    // own.
    std::optional<std::string> takeReport();

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

} // namespace hosts::speechd
