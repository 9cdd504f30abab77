#include "hosts/speechd/speaker.h"

#include "hosts/posix/shared_library.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <libspeechd.h>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace hosts::speechd {

namespace {

// How long the end of the game waits for the speaker to send what is left.
constexpr auto ClosingWait = std::chrono::seconds(1);

struct Utterance {
    std::string text;
    bool interrupt = false;
};

// libspeechd's reason, without its "Error: " and its note on autospawn,
// on one line.
std::string reason(const char* error) {
    std::string text = error != nullptr ? error : "no reason given";
    if (text.rfind("Error: ", 0) == 0) {
        text.erase(0, 7);
    }
    if (const std::size_t autospawn = text.find(". Autospawn:"); autospawn != std::string::npos) {
        text.erase(autospawn);
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// libspeechd, loaded by the speaker's thread: a game without --speak never
// maps it, nor the libraries it brings (GLib among them).
struct SpeechLibrary {
    // Null, with the reason in error, where the library or one of its
    // functions is missing.
    static std::unique_ptr<SpeechLibrary> load(std::string& error);

    std::unique_ptr<posix::SharedLibrary> library;
    decltype(&spd_open2) open = nullptr;
    decltype(&spd_set_language) setLanguage = nullptr;
    decltype(&spd_set_data_mode) setDataMode = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_close) close = nullptr;
};

std::unique_ptr<SpeechLibrary> SpeechLibrary::load(std::string& error) {
    auto loaded = std::make_unique<SpeechLibrary>();
    loaded->library = posix::SharedLibrary::open(JATSI_SPEECHD_LIBRARY, error);
    if (loaded->library == nullptr) {
        return nullptr;
    }
    const posix::SharedLibrary& library = *loaded->library;
    loaded->open = library.function<decltype(&spd_open2)>("spd_open2", error);
    loaded->setLanguage = library.function<decltype(&spd_set_language)>("spd_set_language", error);
    loaded->setDataMode =
        library.function<decltype(&spd_set_data_mode)>("spd_set_data_mode", error);
    loaded->cancel = library.function<decltype(&spd_cancel)>("spd_cancel", error);
    loaded->say = library.function<decltype(&spd_say)>("spd_say", error);
    loaded->close = library.function<decltype(&spd_close)>("spd_close", error);
    const bool complete = loaded->open != nullptr && loaded->setLanguage != nullptr &&
                          loaded->setDataMode != nullptr && loaded->cancel != nullptr &&
                          loaded->say != nullptr && loaded->close != nullptr;
    return complete ? std::move(loaded) : nullptr;
}

} // namespace

struct Speaker::Shared {
    // Runs on the speaker's thread until the speaker is gone or silent.
    void run();
    // The speech service is out of reach: one line, and nothing more is said.
    void fall(const std::string& line);

    std::mutex mutex;
    std::optional<std::string> report;
    std::condition_variable changed;
    std::deque<Utterance> waiting;
    bool closing = false;
    bool silent = false;
    bool finished = false;
};

void Speaker::Shared::fall(const std::string& line) {
    const std::lock_guard lock(mutex);
    silent = true;
    waiting.clear();
    report = line;
}

void Speaker::Shared::run() {
    std::string missing;
    const std::unique_ptr<SpeechLibrary> spd = SpeechLibrary::load(missing);
    if (spd == nullptr) {
        fall("--speak: no speech library (" + missing + "); playing on without speech");
        const std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
        return;
    }
    char* error = nullptr;
    SPDConnection* const connection =
        spd->open("jatsi", "game", nullptr, SPD_MODE_SINGLE, nullptr, 0, &error);
    if (connection == nullptr) {
        fall("--speak: no speech service (" + reason(error) + "); playing on without speech");
        std::free(error);
    } else {
        // A service without a Finnish voice still speaks, in the voice it
        // has; a connection that is gone shows at the first text.
        spd->setLanguage(connection, "fi");
        spd->setDataMode(connection, SPD_DATA_TEXT);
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
            // Of the service's priorities, "message" is the one that queues
            // up in order and is never dropped for another message: only the
            // cancel of a new wait cuts it short.
            const bool sent = (!utterance.interrupt || spd->cancel(connection) == 0) &&
                              (utterance.text.empty() ||
                               spd->say(connection, SPD_MESSAGE, utterance.text.c_str()) >= 0);
            if (!sent) {
                fall("--speak: the connection to the speech service was lost; playing on "
                     "without speech");
                break;
            }
        }
        spd->close(connection);
    }
    const std::lock_guard lock(mutex);
    finished = true;
    changed.notify_all();
}

Speaker::Speaker() : shared(std::make_shared<Shared>()) {
    // The thread keeps the shared part alive: a speaker stuck on a service
    // that never answers is let go at the end, not waited for.
    try {
        std::thread([state = shared] { state->run(); }).detach();
    } catch (const std::system_error& error) {
        shared->fall("--speak: no thread to speak on (" + std::string(error.what()) +
                     "); playing on without speech");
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

bool Speaker::available() {
    return true;
}

} // namespace hosts::speechd
