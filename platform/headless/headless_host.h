// A host without a window, for tests and tools: keystrokes come from a script,
// the clock is fixed, presents are recorded, and nothing ever sleeps.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Thrown by exitProcess so a test can run a whole game to its end.
struct HostExit {
    int status;
};

// Thrown when the game waits for a key press the script no longer holds,
// instead of letting a waiting loop spin for ever.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// One scripted press: a keystroke, a press that gives no keystroke (a
// modifier alone), a pointer press (a click or a tap) at a framebuffer
// pixel, or the window being closed.
struct ScriptedPress {
    enum class Kind { Keystroke, ModifierOnly, Pointer, CloseWindow };
    Kind kind = Kind::Keystroke;
    Keystroke keystroke{};
    int x = 0;
    int y = 0;
};

enum class FileOperation { Test, Open, Create, Lock, Read, Write, Truncate, Flush, Close };

// A file system in memory for the one file the game keeps, with the failures
// a real one gives, injected operation by operation.
struct MemoryFileSystem {
    struct File {
        std::vector<std::uint8_t> bytes;
        bool readable = true;
        bool writable = true;
    };
    // Makes the n-th call (from 1) of an operation fail with this error, or
    // every call of it (EveryCall), as a file system that refuses it does.
    struct Fault {
        static constexpr int EveryCall = 0;
        FileOperation operation = FileOperation::Open;
        FileError error = 0;
        int call = 1;
    };

    std::map<std::string, File, std::less<>> files;
    // Names that are directories: never ordinary files, never opened.
    std::set<std::string, std::less<>> directories;
    // Names that are symbolic links another user planted: never followed.
    std::set<std::string, std::less<>> foreignLinks;
    // Whether new files may be created in the directory.
    bool directoryWritable = true;
    std::vector<Fault> faults;
    // When set, each write moves at most this many bytes.
    std::optional<std::size_t> writeLimit;
    std::map<FileOperation, int> calls;
    // Runs at each call (counted from 1) before it does anything: a test's
    // stand-in for another game that changes the directory meanwhile.
    std::function<void(FileOperation operation, int call)> onCall;

    // The error injected for this call of the operation, counting the call.
    FileError nextFault(FileOperation operation);
};

class HeadlessHost : public Host {
public:
    bool openDisplay() override;
    void closeDisplay() override;
    std::optional<Keystroke> nextKeystroke() override;
    void waitForEvent() override;
    void waitForKeyPress() override;
    void offerInput(const InputOffer& offer) override { offers.push_back(offer); }
    void describe(std::string_view utf8) override { descriptions.emplace_back(utf8); }
    void present(const Framebuffer& pixels) override;
    void soundBell() override { ++bellCount; }
    float secondsSinceMidnight() override { return clockSeconds; }
    void reportWithoutDisplay(std::string_view report) override;
    void reportProblem(std::string_view line) override { problems.emplace_back(line); }
    FilePresence testFile(std::string_view name) override;
    OpenedFile openFile(std::string_view name) override;
    FileError createFile(std::string_view name, std::span<const std::uint8_t> bytes) override;
    FileError lockFile(int handle) override;
    FileTransfer readFile(int handle, std::uint64_t offset, std::span<std::uint8_t> into) override;
    FileTransfer writeFile(int handle, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) override;
    FileError truncateFile(int handle, std::uint64_t size) override;
    FileError flushFile(int handle) override;
    FileError closeFile(int handle) override;
    [[noreturn]] void exitProcess(int status) override;

    // Appends presses written as tokens: a plain character stands for itself,
    // and <Enter>, <Esc>, <Tab>, <Backspace>, <Shift>, <Close>, <Ctrl+C>,
    // <F1>..<F12>, <Home>, <End>, <Up>, <Down>, <Left>, <Right>, <PgUp>,
    // <PgDn>, <Insert>, <Delete> and <0xNN> (one byte) name the others;
    // <Click X,Y> is a pointer press at that pixel of the framebuffer.
    // Blanks and newlines between tokens are ignored; <Space> is a blank.
    void addScript(std::string_view tokens);

    // Typed before the game looked: waiting in the queue already.
    std::deque<Keystroke> typedAhead;
    std::deque<ScriptedPress> script;
    // What the game offered at each wait, oldest first; a pointer press
    // means what the last one says.
    std::vector<InputOffer> offers;
    // What the game said, oldest first.
    std::vector<std::string> descriptions;

    bool displayAvailable = true;
    bool displayOpen = false;
    int displayOpenCount = 0;
    float clockSeconds = 45296.17F;
    int bellCount = 0;
    int presentCount = 0;
    std::optional<Framebuffer> lastPresented;
    std::string reportShown;
    // The lines given to reportProblem, oldest first.
    std::vector<std::string> problems;
    // Whether a handle holds the lock; writes are counted by whether they did.
    int lockedWrites = 0;
    int unlockedWrites = 0;
    std::optional<int> exitStatus;
    MemoryFileSystem fileSystem;
    // Handles opened and not yet closed.
    int openFileCount() const { return static_cast<int>(openFiles.size()); }

private:
    struct OpenFile {
        std::string name;
        bool readable = false;
        bool writable = false;
        bool locked = false;
    };

    // Takes the next press of the script; false for a pointer press that
    // is no key press at this wait.
    bool deliverNextPress();
    // The open file of a handle, or nullptr for a handle that is not open.
    OpenFile* openFileOf(int handle);

    std::map<int, OpenFile> openFiles;
    int nextHandle = 3;
};

// The text of a key script file for addScript, without its comment lines
// (those starting with '#'); nothing when the file cannot be read.
std::optional<std::string> readKeyScript(const std::string& path);

} // namespace platform
