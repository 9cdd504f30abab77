/*
 * Runs a scripted speech server on its own thread. The constructor binds and listens before that
 * thread starts, so a client can connect as soon as the object exists. serve takes one connection,
 * and handle cuts its bytes into lines, records them and sends what the answering function
 * returns. The records are guarded by the mutex, and each change raises generation and wakes
 * waitFor. The destructor writes to a pipe that each poll also watches, which lets the thread end
 * before the descriptors are closed.
 */
#include "tests/support/ssip_stand_in.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace testing_support {

namespace {

// Only the line is folded to upper case, so word must be given in upper case. The match has to end
// at a space or the line's end: "SPEAK" takes "speak" but not "SPEAKING".
bool startsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size()) {
        return false;
    }
    for (std::size_t at = 0; at < word.size(); ++at) {
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(line[at])));
        if (upper != word[at]) {
            return false;
        }
    }
    return line.size() == word.size() || line[word.size()] == ' ';
}

// Waits until fd is ready for events or the stop pipe is written to.
bool readyUnlessStopped(int fd, short events, int stop) {
    std::array<pollfd, 2> watched{{{fd, events, 0}, {stop, POLLIN, 0}}};
    for (;;) {
        const int ready = poll(watched.data(), watched.size(), -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A stop wins when both are ready. A hang-up or error on fd also gives true, and the recv
        // or send that follows then reports it.
        return ready > 0 && watched[1].revents == 0;
    }
}

} // namespace

StandInService::StandInService()
    : StandInService([](const std::string& command, int) { return wellBehaved(command); }) {}

StandInService::StandInService(Answering how) : answering(std::move(how)) {
    std::string pattern = "/tmp/jatsi-ssip-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable string; a new folder for each service
    // keeps their sockets apart.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder for the stand-in service");
    }
    folder = pattern;
    path = folder + "/speechd.sock";
    std::array<int, 2> stop{};
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Leaves the last byte of the zeroed address alone, so the path stays null-terminated.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (listener < 0 || pipe2(stop.data(), O_CLOEXEC) != 0 ||
        bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0) {
        throw std::runtime_error("the stand-in service cannot listen");
    }
    stopRead = stop[0];
    stopWrite = stop[1];
    // Started last, because serve reads listener and stopRead as soon as it runs.
    thread = std::thread([this] { serve(); });
}

StandInService::~StandInService() {
    // The byte is never read back, so the pipe stays readable and any later poll sees the stop
    // too. The descriptors are closed only after the join, when the thread can no longer use them.
    const char byte = 0;
    (void)!write(stopWrite, &byte, 1);
    thread.join();
    close(listener);
    close(stopRead);
    close(stopWrite);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

StandInAnswer StandInService::wellBehaved(const std::string& command) {
    const auto reply = [](std::string text) {
        return StandInAnswer{StandInAnswer::Kind::Send, std::move(text)};
    };
    if (startsWithWord(command, "SET SELF CLIENT_NAME")) {
        return reply("208 OK CLIENT NAME SET\r\n");
    }
    if (startsWithWord(command, "SET SELF LANGUAGE")) {
        return reply("201 OK LANGUAGE SET\r\n");
    }
    if (startsWithWord(command, "SET SELF SSML_MODE")) {
        return reply("219 OK SSML MODE SET\r\n");
    }
    if (startsWithWord(command, "SET SELF PRIORITY")) {
        return reply("202 OK PRIORITY SET\r\n");
    }
    if (startsWithWord(command, "SPEAK")) {
        return reply("230 OK RECEIVING DATA\r\n");
    }
    if (command == ".") {
        // One reply of two lines: the hyphen after the code says that more follows, the space
        // marks the last line.
        return reply("225-17\r\n225 OK MESSAGE QUEUED\r\n");
    }
    if (startsWithWord(command, "CANCEL SELF")) {
        return reply("210 OK CANCELED\r\n");
    }
    if (startsWithWord(command, "QUIT")) {
        return reply("231 HAPPY HACKING\r\n");
    }
    return reply("500 ERR INVALID COMMAND\r\n");
}

StandInService::Answering StandInService::atCommand(int at, StandInAnswer answer) {
    // The "." that ends a text is numbered as a command, but the lines of the text are not: if
    // SPEAK is number 5, its "." is number 6. The captures are copies because the function
    // outlives this call.
    return [=](const std::string& command, int number) {
        return number == at ? answer : wellBehaved(command);
    };
}

StandInService::Answering StandInService::atText(int at, StandInAnswer answer) {
    // The count is shared so that copies of the returned function go on with the same one.
    auto texts = std::make_shared<int>(0);
    return [=](const std::string& command, int) {
        // The left side is tested first, so only a "." raises the count.
        return command == "." && ++*texts == at ? answer : wellBehaved(command);
    };
}

void StandInService::serve() {
    if (!readyUnlessStopped(listener, POLLIN, stopRead)) {
        return;
    }
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
        return;
    }
    handle(connection);
    // However handle ends, the connection is closed here; a Close answer relies on it.
    close(connection);
}

void StandInService::handle(int connection) {
    // Holds the bytes after the last newline, so a line split over two reads is put together and
    // several lines in one read are taken one by one.
    std::string pending;
    std::string text;
    bool inText = false;
    bool silent = false;
    int number = 0;
    std::array<char, 4096> buffer{};
    while (readyUnlessStopped(connection, POLLIN, stopRead)) {
        const ssize_t count = recv(connection, buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // 0 means that the client closed its end; another error is counted as its leaving too.
        if (count <= 0) {
            const std::lock_guard lock(mutex);
            gone = true;
            ++generation;
            changed.notify_all();
            return;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(count));
        {
            // The raw bytes are recorded before they are parsed, so received can show a command
            // that commands does not list yet.
            const std::lock_guard lock(mutex);
            bytes.append(buffer.data(), static_cast<std::size_t>(count));
            ++generation;
            changed.notify_all();
        }
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.ends_with('\r')) {
                line.pop_back();
            }
            if (inText && line != ".") {
                // Undoes the doubling of a leading dot: "..a" becomes ".a", and ".." becomes a "."
                // that does not end the text.
                if (line.starts_with('.')) {
                    line.erase(0, 1);
                }
                text += line;
                text += '\n';
                continue;
            }
            if (inText) {
                inText = false;
                // Newlines stand between lines only: "a" and "b" were gathered as "a\nb\n" and are
                // kept as "a\nb". An empty text stays empty.
                if (text.ends_with('\n')) {
                    text.pop_back();
                }
                const std::lock_guard lock(mutex);
                whole.push_back(std::exchange(text, {}));
                ++generation;
                changed.notify_all();
            } else {
                // Set by the command and not by its answer, so even after an error reply to SPEAK
                // the next lines are taken as text up to the ".".
                inText = startsWithWord(line, "SPEAK");
                const std::lock_guard lock(mutex);
                commandLines.push_back(line);
                ++generation;
                changed.notify_all();
            }
            // Recording is done by now; after a Silence answer the function is no longer asked and
            // number stands still.
            if (silent) {
                continue;
            }
            // Called without the mutex, whose guards ended with the blocks above.
            const StandInAnswer answer = answering(line, ++number);
            switch (answer.kind) {
            case StandInAnswer::Kind::Silence:
                silent = true;
                break;
            case StandInAnswer::Kind::Close: {
                const std::lock_guard lock(mutex);
                gone = true;
                ++generation;
                changed.notify_all();
                return;
            }
            case StandInAnswer::Kind::Send:
            case StandInAnswer::Kind::Endless:
                // MSG_NOSIGNAL turns a write to a departed client into an error instead of a
                // SIGPIPE that would end the test process. The break leaves only the switch, so
                // reading goes on.
                if (send(connection, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL) < 0) {
                    break;
                }
                if (answer.kind == StandInAnswer::Kind::Endless) {
                    sendEndless(connection);
                    return;
                }
                break;
            }
        }
    }
}

void StandInService::sendEndless(int connection) {
    const std::string more(4096, 'x');
    while (readyUnlessStopped(connection, POLLOUT, stopRead)) {
        // MSG_DONTWAIT keeps a full socket buffer from blocking the thread where the stop pipe
        // could not wake it; EAGAIN just leads back to the poll.
        if (send(connection, more.data(), more.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN && errno != EINTR) {
            const std::lock_guard lock(mutex);
            gone = true;
            ++generation;
            changed.notify_all();
            return;
        }
    }
}

std::string StandInService::received() const {
    const std::lock_guard lock(mutex);
    return bytes;
}

std::vector<std::string> StandInService::texts() const {
    const std::lock_guard lock(mutex);
    return whole;
}

std::vector<std::string> StandInService::commands() const {
    const std::lock_guard lock(mutex);
    return commandLines;
}

bool StandInService::clientGone() const {
    const std::lock_guard lock(mutex);
    return gone;
}

bool StandInService::waitFor(const std::function<bool(const StandInService&)>& condition,
                             std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // generation is noted before the condition is checked, so a change made during the check
        // ends the wait below at once instead of being missed.
        std::uint64_t seen = 0;
        {
            const std::lock_guard lock(mutex);
            seen = generation;
        }
        // Runs unlocked, since the condition calls accessors that take this same non-recursive
        // mutex.
        if (condition(*this)) {
            return true;
        }
        std::unique_lock lock(mutex);
        if (!changed.wait_until(lock, deadline, [&] { return generation != seen; })) {
            lock.unlock();
            // Time is up, but the condition gets one last check, again unlocked.
            return condition(*this);
        }
    }
}

} // namespace testing_support
