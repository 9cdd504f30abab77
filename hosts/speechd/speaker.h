// The voice of --speak: speech-dispatcher, reached through libspeechd on a
// thread of the speaker's own, so that a speech service that is slow, stuck
// or gone never holds up the game.
//
// The speaker never starts a speech service (no autospawn): it uses the one
// the player runs, at the address libspeechd finds by itself
// (SPEECHD_ADDRESS, or the socket under XDG_RUNTIME_DIR). Without one, or
// once it has gone away, it says so in one line and stays silent. Writing to
// a service that has gone away must not end the game: the host ignores
// SIGPIPE.
#pragma once

#include "hosts/speechd/voice.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hosts::speechd {

class Speaker : public Voice {
public:
    // Starts connecting, in Finnish and plain UTF-8 text, and returns at once.
    Speaker();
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

    // Whether this build can speak at all (it was built with libspeechd).
    static bool available();

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

} // namespace hosts::speechd
