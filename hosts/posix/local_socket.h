// A stream connection to a service on a Unix socket, with every wait bounded
// by a deadline: a service that is stuck, slow or gone costs the caller at
// most the time it allows. Writing to a service that has gone away is an
// answer (Closed), never a SIGPIPE.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace hosts::posix {

class LocalConnection {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    enum class Outcome {
        Done,
        // The deadline came first.
        TimedOut,
        // The other end closed the connection (or reset it).
        Closed,
        // Any other failure of the system's call; error says which.
        Failed,
    };

    // Connected to the socket at path, or null with the reason in error
    // ("No such file or directory"). Never waits: a service whose queue of
    // connections is full refuses at once.
    static std::unique_ptr<LocalConnection> open(const std::string& path, std::string& error);
    ~LocalConnection();
    LocalConnection(const LocalConnection&) = delete;
    LocalConnection& operator=(const LocalConnection&) = delete;

    // All of bytes, by the deadline.
    Outcome send(std::string_view bytes, Deadline deadline, std::string& error);
    // What has come, at least one byte and at most into.size(), by the
    // deadline; received says how many.
    Outcome receive(std::span<char> into, Deadline deadline, std::size_t& received,
                    std::string& error);

private:
    explicit LocalConnection(int opened) : handle(opened) {}
    // Done once the socket is ready for events, else why not.
    Outcome await(short events, Deadline deadline, std::string& error) const;

    int handle;
};

} // namespace hosts::posix
