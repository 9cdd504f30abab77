/*
 * Connects to a Unix stream socket and moves bytes over it, sleeping only in poll. The socket is
 * non-blocking from its creation, so send and receive first try the system call and turn to await
 * when it would block. await polls until the socket is ready or the deadline has passed, and then
 * the call is tried again. The deadline is a point in time, not a length, so retries and partial
 * transfers all draw on the same allowance.
 */
#include "hosts/posix/local_socket.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace hosts::posix {

namespace {

std::string reasonFor(int error) {
    return std::system_category().message(error);
}

// Either error means that the other end is gone, which send and receive report as Closed, not
// Failed.
bool hungUp(int error) {
    return error == EPIPE || error == ECONNRESET;
}

} // namespace

std::unique_ptr<LocalConnection> LocalConnection::open(const std::string& path,
                                                       std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the final zero that address{} supplies: where sun_path has 108
    // bytes, as on Linux, 107 is the longest. A zero byte inside would cut the path short and name
    // another socket.
    if (path.empty() || path.size() >= sizeof address.sun_path ||
        path.find('\0') != std::string::npos) {
        error = "not a path a socket can have";
        return nullptr;
    }
    path.copy(address.sun_path, path.size());
    const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (handle < 0) {
        error = reasonFor(errno);
        return nullptr;
    }
    int result = 0;
    do {
        result = ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // The reason is taken before close, which may change errno.
        error = reasonFor(errno);
        ::close(handle);
        return nullptr;
    }
    return std::unique_ptr<LocalConnection>(new LocalConnection(handle));
}

LocalConnection::~LocalConnection() {
    ::close(handle);
}

LocalConnection::Outcome LocalConnection::await(short events, Deadline deadline,
                                                std::string& error) const {
    for (;;) {
        // Rounded down, 0.3 ms left would become 0 and time out early; rounded up it is a wait of
        // 1 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return Outcome::TimedOut;
        }
        pollfd watched{handle, events, 0};
        // The cap keeps the count within an int. A longer wait goes round the loop: 150 s is
        // polled as 60, 60 and 30.
        const int ready =
            ::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) {
            error = reasonFor(errno);
            return Outcome::Failed;
        }
        // A hang-up or an error shows in the call that follows.
        if (ready > 0) {
            return Outcome::Done;
        }
    }
}

LocalConnection::Outcome LocalConnection::send(std::string_view bytes, Deadline deadline,
                                               std::string& error) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(handle, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (hungUp(errno)) {
            return Outcome::Closed;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = reasonFor(errno);
            return Outcome::Failed;
        }
        // The deadline is looked at only here, so bytes that the socket takes at once go out even
        // when it has passed.
        if (const Outcome waited = await(POLLOUT, deadline, error); waited != Outcome::Done) {
            return waited;
        }
    }
    return Outcome::Done;
}

LocalConnection::Outcome LocalConnection::receive(std::span<char> into, Deadline deadline,
                                                  std::size_t& received, std::string& error) {
    received = 0;
    for (;;) {
        const ssize_t count = ::recv(handle, into.data(), into.size(), 0);
        if (count > 0) {
            received = static_cast<std::size_t>(count);
            return Outcome::Done;
        }
        // Zero is the end of the stream, and errno is read only after a failure. into must not be
        // empty, since a recv of no bytes can return 0 as well.
        if (count == 0 || hungUp(errno)) {
            return Outcome::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error = reasonFor(errno);
            return Outcome::Failed;
        }
        if (const Outcome waited = await(POLLIN, deadline, error); waited != Outcome::Done) {
            return waited;
        }
    }
}

} // namespace hosts::posix
